#pragma once
// The step loop of the "Measure/Retrieve" dialog shared by the backed and two-thickness
// sequences: the operator asks for the sample step (into S11) and the backing step (into
// S22) in any order and as often as wanted, then Calculate or Cancel ends the loop.

#include <string>

class CLine;

struct StepAction {
    std::string prompt;    // asked before the read in "Retrieve with Pause"; empty: none
    std::string status;    // the status text while the analyzer works
    std::string caption;   // the status caption
    bool retrieve = false; // read the present trace (RetMeas) instead of sweeping (MeasStd)
};

struct StepDialogPlan {
    std::string caption;
    std::string sampleLabel; // empty: the dialog's own labels
    std::string backingLabel;
    bool backingDone = false; // the backing step counts as done from the start
    StepAction sample;        // into S11
    StepAction backing;       // into S22
};

// True after Calculate with both steps done; false after Cancel, a refused prompt, a failed
// read or without a step dialog or an instrument.
bool RunStepDialog(CLine& line, const StepDialogPlan& plan);
