/*
 * Runs the two stack measurements through the line and lets Calculate pass once both have
 * succeeded; two flags carry the results from the button handlers to that check.
 */
#include "setup/line/sheet/MeasureStack.h"

#include "engine/line/Line.h"
#include "platform/operator/Operator.h"

namespace {
namespace op = velloran::op;
constexpr const char* kCaption = "Additional Measurements Required";
constexpr const char* kNoSampleBacking =
    "A measurement of the sample/backing stack must be made before a calculation can be made.";
constexpr const char* kNoSampleBackingDielectric = "A measurement of the sample/backing/dielectric "
                                                   "stack must be made before a calculation can "
                                                   "be made.";
} // namespace

void CMeasureStack::OnSampleBacking() {
    // False asks for the stack without the dielectric. Caption and flag change only on success, so
    // a failed attempt leaves an earlier success standing.
    if (line_.MeasureStack(false)) {
        sampleBackingCaption = "*" + sampleBackingCaption + "*";
        sampleBackingMeasured = true;
    }
}

void CMeasureStack::OnSampleBackingDielectric() {
    if (line_.MeasureStack(true)) {
        sampleBackingDielectricCaption = "*" + sampleBackingDielectricCaption + "*";
        sampleBackingDielectricMeasured = true;
    }
}

bool CMeasureStack::OnCalculate() {
    if (recalculate || (sampleBackingMeasured && sampleBackingDielectricMeasured)) {
        return true;
    }
    // With both stacks missing, the sample/backing message is the one shown; the dielectric
    // message needs sample/backing to be measured already.
    op::Current().MessageBox(sampleBackingMeasured ? kNoSampleBackingDielectric : kNoSampleBacking,
                             kCaption, op::kOk);
    return false;
}
