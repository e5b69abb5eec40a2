#pragma once
// The channel's side of the Define Measurement sheet: its setting groups into the sheet, and
// the collected groups back into the channel, setting the analyzer up again when the sweep,
// the ports or the gate changed.

#include "setup/line/sheet/LineSetupSettings.h"

class CLine;
class CLineSetup;

// Copies the channel's groups into the sheet and rebuilds the pages. The sheet offers the log
// sweep only on analyzers with list mode (else it takes a linear sweep), and IF bandwidth and
// power when the set-up sends them (CLine::SupportsIfbwAndPower) or no analyzer is attached.
void CopyLineToSetupSheet(const CLine& line, CLineSetup& sheet);

// Writes the groups into the channel. With the instrument-settings-changed flag set (or a
// changed waveguide correction unit) the frequency list is rebuilt, the gated calibration
// dropped and the analyzer set up and checked; the flag is cleared. Returns what the set-up
// returned (true when nothing had to be set up).
bool ApplySetupSheetToLine(CLine& line, LineSetupSettings& settings);
