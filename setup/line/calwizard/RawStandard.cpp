/*
 * Measures one standard in a fixed sequence of analyzer requests, stopping at the first that
 * fails. The readings collect in a local TwoPortData and reach the caller's arrays in a single
 * assignment at the end.
 */
#include "setup/line/calwizard/RawStandard.h"

#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <utility>

namespace velloran::calwizard {
namespace {
constexpr int kDefaultPoints = 1601;
constexpr const char* kRefused = "The standard was not measured: the analyzer did not carry out "
                                 "a request. Measure it again.";
constexpr const char* kCaption = "Measure";
} // namespace

int ReadPointCount(IMeas& meas) {
    int n = kDefaultPoints;
    // The count is reset here because a failed request may already have written to n.
    if (meas.ReadNumPoints(&n) != 0 || n < 1) {
        n = kDefaultPoints;
    }
    return n;
}

bool MeasureRawStandard(IMeas& meas, TwoPortData& into, bool gateOff) {
    const int n = ReadPointCount(meas);
    TwoPortData read;
    // The && chain stops at the first nonzero code, so a refused GateOff means no sweep is
    // triggered.
    bool ok = (!gateOff || meas.GateOff() == 0) && meas.SetS11() == 0 && meas.TriggerSweep() == 0;
    using Select = int (IMeas::*)();
    const std::pair<Select, CData*> order[] = {{&IMeas::SetS11, &read.s11},
                                               {&IMeas::SetS22, &read.s22},
                                               {&IMeas::SetS21, &read.s21},
                                               {&IMeas::SetS12, &read.s12}};
    for (const auto& [select, a] : order) {
        if (!ok) {
            break;
        }
        a->SetSize(n);
        // An array left shorter than n counts as a failed read.
        ok = (meas.*select)() == 0 && meas.MeasRaw(a) == 0 && a->GetSize() >= n;
    }
    if (!ok) {
        op::Current().MessageBox(kRefused, kCaption, op::kOk | op::kIconExclamation);
        return false;
    }
    into = std::move(read);
    return true;
}

} // namespace velloran::calwizard
