#pragma once
// The channel's side of the Define Measurement sheet: its settings into the sheet's record,
// and the collected record back into the channel, setting the analyzer up again when the
// sweep, the ports or the gate changed.

#include "setup/line/sheet/LineSetupSettings.h"

class CLine;
class CLineSetup;

// Copies the channel's settings into the record and rebuilds the pages. The sheet offers the
// log sweep only on analyzers with list mode (else it takes a linear sweep), and IF bandwidth
// and power when the set-up sends them or no analyzer is attached.
void CopyLineToSetupSheet(const CLine& line, CLineSetup& sheet);

// Writes the record into the channel. With the record's instrument-settings-changed flag set
// (or a changed waveguide correction unit) the frequency list is rebuilt, the gated
// calibration dropped and the analyzer set up and checked; the flag is cleared. Returns what
// the set-up returned (true when nothing had to be set up).
bool ApplySetupSheetToLine(CLine& line, LineSetupSettings& settings);

// True when the channel's set-up sends IF bandwidth and source power.
bool LineSupportsIfbwAndPower(const CLine& line);
