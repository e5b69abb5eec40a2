/*
 * Checks the sweep inputs in a fixed order, returning the first refusal for the caller to show,
 * and supplies small text helpers.
 */
#include "setup/line/sheet/SweepPage.h"

#include "engine/line/LineUnits.h"
#include "platform/operator/Operator.h"

namespace {
SheetMessage Setup(const char* text) {
    return {text, "Setup", velloran::op::kOk};
}
} // namespace

std::optional<SheetMessage> CSetup::CheckLeave() const {
    // Each end is scaled by its own unit before the compare: 200 MHz lies below 20 GHz although
    // 200 exceeds 20.
    const double start = startValue * GetFrequencyFactor(startUnit);
    const double stop = stopValue * GetFrequencyFactor(stopUnit);
    if (stop < start) {
        return Setup("The start frequency must be less than the stop frequency.");
    }
    if (numPoints <= 0) {
        return Setup("The number of points must be greater than zero.");
    }
    // Linear sweeps skip this check; a log sweep needs at least 11 points.
    if (sweepType == 1 && numPoints <= 10) {
        return Setup("The number of points must be greater than 10 when the log sweep is used.");
    }
    return std::nullopt;
}

std::string CSetup::UnitText(std::string text) {
    if (text.size() > 3) {
        text.resize(3);
    }
    return text;
}

SheetMessage FreeSpaceLogSweepMessage() {
    return {"'Log sweep' is not allowed with a freespace sample holder.  The setup is being "
            "changed to 'Linear sweep'.",
            "Free Space Calibration", velloran::op::kOk};
}
