#pragma once
// The probe document's automation interface "Vovur.Document": 36 methods by dispatch
// identifier, each returning a long (0 success, 1 failure, unless a method says otherwise),
// working on the active channel. An index outside an array a method reads answers
// kInvalidArgument. Qt-free: a transport (the session bus) delivers the calls on the UI
// thread.

#include "platform/automation/core/Dispatch.h"

#include <cstdint>
#include <vector>

class CProbe;
class CVovurDoc;
class IMeas;

namespace vovur {

inline constexpr const char* kClsid = "{7F4CE382-BF50-11D2-9508-9168139D2026}";
inline constexpr const char* kDispatchIid = "{7F4CE384-BF50-11D2-9508-9168139D2026}";
inline constexpr const char* kProgId = "Vovur.Document";
// Dispatch identifiers a second start uses.
inline constexpr int kOpenSetupFile = 18;
inline constexpr int kShow = 27;

class VovurAutomation : public velloran::automation::Dispatch {
public:
    explicit VovurAutomation(CVovurDoc& document) : doc_(document) {}

    const std::vector<velloran::automation::Method>& Methods() const override;
    std::int32_t Invoke(int dispId, std::vector<velloran::automation::Value>& args,
                        std::int32_t& result) override;

private:
    std::int32_t Run(int dispId, std::vector<velloran::automation::Value>& args,
                     std::int32_t& result);
    std::int32_t DataToMemory(const std::string& name);
    std::int32_t Statistics(const std::vector<int>& codes);
    std::int32_t OpenSetupFile(const std::string& path);
    std::int32_t SaveSetupFile(const std::string& path);
    std::int32_t SetRefreshStd(int standard);
    // The reason a sweep no channel can hold is refused; null for one it can.
    static const char* SweepRefused(double start, double stop, int points, int type);
    // IF bandwidth (hertz) or source power (dBm) sent and read back.
    static std::int32_t SetAnalyzerValue(CProbe& probe, IMeas& meas, bool bandwidth, double asked);

    CVovurDoc& doc_;
};

} // namespace vovur
