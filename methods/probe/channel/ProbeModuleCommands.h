#pragma once
// The probe document's calibration-module commands, on its active channel: select a module,
// check for one, set it to a state and report that state's repeatability, check the
// calibration short, and switch the automatic refresh. They talk to the operator through the
// operator seam and to the analyzer through the channel's instrument.

class CProbe;

namespace velloran::probe {

enum class ModuleCheck { Thru, Load, Open, Short };

// Counts and chooses a module; with one, finds its direction and sets it to thru. The result
// of the choice.
bool SelectVexaModule(CProbe& probe);
// "Check for Module".
void CheckForModule(CProbe& probe);
// "Set to Thru State" and its sisters: the state, then its repeatability in whole dB. False
// when no module could be used.
bool CheckModuleState(CProbe& probe, ModuleCheck check);
// "Check Calibration Short": the short's repeatability and its contrast with air.
bool CheckCalibrationShort(CProbe& probe);
// "Auto Refresh On": false when no module could be used; on, it invalidates the calibration.
bool ToggleAutoRefresh(CProbe& probe);
// 20 log10 of a magnitude, truncated toward zero; a difference of exactly zero counts as
// 1e-15 (-300 dB), the resolution of the numbers compared.
int WholeDecibels(double magnitude);

} // namespace velloran::probe
