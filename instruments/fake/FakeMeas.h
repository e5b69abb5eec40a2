#pragma once

#include "instruments/core/IMeas.h"
#include "model/data/Complex.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::instruments {

// A scriptable IMeas for headless tests of the code that drives an analyzer
// (channels, sequences, document). It records every call with its arguments
// and answers from a script:
//
//   auto meas = FakeMeas::create();
//   meas->setIdentification("T441,Trekla,1234,1.0");
//   meas->setTrace("S21", points);          // MeasStd/RetMeas/MeasRaw after SetS21
//   meas->setResult("TriggerSweep", 1);      // every TriggerSweep fails
//   meas->queueResults("SetS11", {0, 1});    // first call ok, second fails, then the default
//   IMeas* instrument = meas.get();          // hand it to the code under test
//   ...
//   EXPECT_EQ(meas->callNames(), (std::vector<std::string>{"SetS11", "MeasStd"}));
//
// Answers follow the interface's contract: every operation returns 0 unless
// scripted otherwise; outputs (arrays, numbers, texts) are filled only when the
// answer is 0; an array whose size differs from the scripted points makes the
// read fail with 1 and stays untouched. Reads of a parameter without a
// scripted trace fill zeros. Reference counting is real: refCount() shows what
// the code under test still holds.
class FakeMeas final : public IMeas {
public:
    struct Call {
        std::string op;                            // operation name, e.g. "SetGate"
        std::vector<std::string> args;             // each argument as text (see below)
        std::vector<std::vector<CComplex>> arrays; // CData arguments as passed in
    };
    // Argument texts: numbers in shortest round-trip form ("1e+09", "0.5"),
    // texts as given, CData as "CData[<size>]", null pointers as "null".

    static com::ComPtr<FakeMeas> create();

    // --- script -----------------------------------------------------------
    // Result of every call of `op` (default 0).
    void setResult(std::string_view op, int result);
    // Results of the next calls of `op`, used before the setResult value.
    void queueResults(std::string_view op, std::vector<int> results);
    // Identification for Init/OpenCardInst, GetInstrumentId and GetIdString.
    void setIdentification(std::string text);
    // Trace of "S11", "S21", "S12" or "S22" read by MeasStd, RetMeas and MeasRaw.
    void setTrace(std::string_view parameter, std::vector<CComplex> points);
    // The twelve two-port error terms (ED11 .. ES22) read by UploadTwoPortCal;
    // UploadOnePortCal answers ED11, ER11, ES11.
    void setErrorTerms(std::array<std::vector<CComplex>, 12> terms);
    // Numbers written by the reading operations: "ReadStartFrequency",
    // "ReadStopFrequency", "ReadNumPoints", "GetMinFreq", "GetMaxFreq",
    // "GetMaxPoints", "FindTimeDomainPeak", "ReadPower", "ReadIFBW",
    // "GetPortCount", "CheckOkCancel", "GetMarkerMax" (value; "GetMarkerMax.position").
    void setNumber(std::string_view op, double value);
    // Texts written by "SweepMode", "GetCalSetList", "SetDisplayFormat" (the old
    // format) and "GetLearnString"/"GetLearnStr".
    void setText(std::string_view op, std::string text);
    // Runs inside the call of `op` before it answers (block, count, fail a test...).
    void setHook(std::string_view op, std::function<void()> hook);

    // --- what happened ------------------------------------------------------
    std::vector<Call> calls() const;
    std::vector<std::string> callNames() const;
    int count(std::string_view op) const;
    void clearCalls();
    std::uint32_t refCount() const;
    // The S-parameter selected last ("S11" at start) and the addresses stored.
    std::string selected() const;
    std::string cardAddress() const;
    std::string instrumentAddress() const;
    std::string cardIdentifier() const;

    // --- IUnknown / IDispatch ---------------------------------------------
    com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    com::HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    com::HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, void** typeInfo) override;
    com::HRESULT GetIDsOfNames(const com::IID& reserved, const char* const* names,
                               std::uint32_t count, std::uint32_t locale,
                               std::int32_t* dispIds) override;
    com::HRESULT Invoke(std::int32_t dispId, const com::IID& reserved, std::uint32_t locale,
                        std::uint16_t flags, void* params, void* result, void* exception,
                        std::uint32_t* argError) override;

    // --- IMeas ------------------------------------------------------------
#define MEAS_OPERATION(slot, name, params, args, answer) int name params override;
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION

private:
    FakeMeas() = default;
    ~FakeMeas() = default;

    class Recorder;
    int answer(std::string_view op);
    int readTrace(const char* op, CData* data);
    int fillTerms(int result, std::initializer_list<CData*> arrays);
    double number(std::string_view op) const;
    std::string text(std::string_view op) const;

    mutable std::recursive_mutex mutex_;
    std::uint32_t refs_ = 1;
    std::vector<Call> calls_;
    std::map<std::string, int, std::less<>> results_;
    std::map<std::string, std::vector<int>, std::less<>> queued_;
    std::map<std::string, double, std::less<>> numbers_;
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, std::function<void()>, std::less<>> hooks_;
    std::map<std::string, std::vector<CComplex>, std::less<>> traces_;
    std::array<std::vector<CComplex>, 12> terms_;
    std::string identification_;
    std::string selected_ = "S11";
    std::string card_, inst_, cardId_;
};

} // namespace velloran::instruments
