#pragma once
// The analyzer taken over by a channel: from the channel that was active before it, or again
// after the link to it was lost. A calibration the analyzer holds for a sweep the channel
// shares survives: its settings are sent without a preset and the correction stays on.

class CLine;

// The channel became active after previous (null when none was): where the analyzer is
// calibrated for a sweep both share, the channel's settings are sent without a preset and the
// correction stays on; otherwise CLine::ActivateInstrument, telling the operator when the
// calibration went off with it.
bool ActivateLineAfter(CLine& line, const CLine* previous);

// The analyzer connected again after the link to it was lost: a calibrated analyzer gets the
// channel's settings without a preset and keeps its correction (the operator is told when it
// went off); an uncalibrated one is preset and restored as at a first connection. False when
// the file lies beyond the analyzer.
bool ResumeLineInstrument(CLine& line);
