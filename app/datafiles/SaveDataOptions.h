#pragma once
// The "Save Data File" dialog's state and its rules: the data scope, the data format and the
// frequency unit, with "Displayed format" unavailable for the e && u scope.

#include <string>
#include <vector>

namespace datafiles {

struct SaveDataOptions {
    static constexpr int kScopeResults = 0;     // "e && u": every channel's results
    static constexpr int kScopeActiveTrace = 1; // "Selected &Single Trace"
    static constexpr int kScopeAllTraces = 2;   // "&All Displayed Traces"
    static constexpr int kRealImaginary = 0;
    static constexpr int kRealTan = 1;
    static constexpr int kDisplayed = 2;

    int scope = 0;
    int format = 0;
    // The first scope's radio: the results the application computes ("e && u"; a method
    // without a permeability "e").
    std::string resultsScopeText = "e && u";
    std::string unit = "Hz";
    bool displayedEnabled = true;

    static const std::vector<std::string>& Units(); // "GHz", "MHz", "kHz", "Hz"

    // The dialog opens: a scope of 0 disables "Displayed format" and moves its check to
    // "Real and imaginary"; the unit list selects "Hz".
    void Open();
    // A click on a scope radio.
    void ClickScope(int newScope);
};

} // namespace datafiles
