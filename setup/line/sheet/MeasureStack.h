#pragma once
// The "Measure Stacked Model" dialog's rules: the stack settings it edits, its two measurement
// buttons, which measure into the channel, and Calculate, which needs both stacks measured
// unless the stored measurement is only calculated again.

#include "engine/line/StackSettings.h"

#include <string>

class CLine;

class CMeasureStack {
public:
    static constexpr int kDialogId = 193;
    static constexpr const char* kTitle = "Measure Stacked Model";
    // The port-correction choice, kept with the channel though the dialog never shows it.
    static constexpr const char* kPortCorrections[3] = {"4 inchs", "6 inches", "9 inches"};

    CMeasureStack(CLine& line, const StackSettings& values)
        : settings(values), recalculate(values.recalculate), line_(line) {}

    // Recalculation measures nothing: both buttons are disabled.
    bool MeasurementsEnabled() const { return !recalculate; }
    // "Sample/Backing" and "Sample/Backing/Dielectric": the stack measured into the channel;
    // its button's caption gains a "*" on each side. A measurement the analyzer refused counts
    // as not made.
    void OnSampleBacking();
    void OnSampleBackingDielectric();
    // "Calculate": true when the dialog may close with OK; otherwise the operator is told which
    // stack is missing and the dialog stays.
    bool OnCalculate();

    StackSettings settings;
    bool recalculate;
    bool sampleBackingMeasured = false;
    bool sampleBackingDielectricMeasured = false;
    std::string sampleBackingCaption = "Sample/Backing";
    std::string sampleBackingDielectricCaption = "Sample/Backing/Dielectric";

private:
    CLine& line_;
};
