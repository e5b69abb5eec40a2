#pragma once
// The document's automation interface "Dadu.Dadavivu": 25 methods by dispatch identifier, each
// returning a long (0 success, 1 failure, unless a method says otherwise), working on the
// active channel. Qt-free: a transport (the session bus) delivers the calls on the UI thread.

#include "platform/automation/core/Dispatch.h"

#include <cstdint>
#include <vector>

class CTamrixDoc;

namespace dadu {
inline constexpr const char* kClsid = "{7F4CE382-BF50-11D2-9508-9168139D2027}";
inline constexpr const char* kDispatchIid = "{7F4CE384-BF50-11D2-9508-9168139D2027}";
inline constexpr const char* kProgId = "Dadu.Dadavivu";
// Dispatch identifiers a second start uses.
inline constexpr int kOpenSetupFile = 6;
inline constexpr int kShow = 20;
} // namespace dadu

class DocumentAutomation : public velloran::automation::Dispatch {
public:
    explicit DocumentAutomation(CTamrixDoc& document) : doc_(document) {}

    const std::vector<velloran::automation::Method>& Methods() const override;
    // kInvalidArgument for GetMeasurement of a stored point beyond the channel's frequency
    // list (the values are written first).
    std::int32_t Invoke(int dispId, std::vector<velloran::automation::Value>& args,
                        std::int32_t& result) override;

private:
    CTamrixDoc& doc_;
};
