#pragma once
// The time-domain page: the search window of the strongest response, the gate span and shape,
// and (one-tier calibration) the test-set start time. Times in nanoseconds.

#include "setup/line/calwizard/WizardSheet.h"

#include <array>
#include <string>

namespace velloran::calwizard {

class CTimeDomainParameters {
public:
    explicit CTimeDomainParameters(WizardSheet& sheet) : sheet_(sheet) {}

    // The analyzer's gate shapes in decreasing width, as the page lists them.
    static const std::array<const char*, 4>& GateShapeNames();
    // The name of a list entry; no selection (or one outside the list) gives "Minimum".
    static std::string GateShapeAt(int index);
    // A value as the edits show it ("%4.10g").
    static std::string FormatTime(double ns);
    // An edit's text as a number: the first 200 characters, 0 when they are not a number.
    static double ParseTime(const std::string& text);

    // First activation: the edits and the shape list filled from the fields; every
    // activation: Back and Next.
    void OnSetActive();
    // Page left: the fields taken from the edits and the selected shape.
    void OnKillActive();

    double searchStart = 0.0;  // ns
    double searchStop = 0.0;   // ns
    double gateSpan = 0.0;     // ns
    double testSetStart = 0.0; // ns
    std::string gateShape = "Minimum";
    bool showTestSetStart = false;
    bool initialised = false;

    // What the page's controls hold while it is shown.
    struct Edits {
        std::string searchStart, searchStop, gateSpan, testSetStart;
        int shapeIndex = -1; // -1 = none selected
        bool testSetStartVisible = false;
    } edits;

private:
    WizardSheet& sheet_;
};

} // namespace velloran::calwizard
