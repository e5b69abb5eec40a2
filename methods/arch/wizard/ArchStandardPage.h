#pragma once
// The arch wizard's measuring pages: the empty fixture (CMeasureEmpty, with Skip) and the
// metal plate (CMeasurePlate, the last page). Each measures its standard raw (correction off)
// in the TE position and, with "TE and TM", in the TM position, into the page's own arrays;
// the channel takes them only after Finish, so a wizard that is cancelled leaves the
// channel's references as they were.

#include "model/data/Data.h"
#include "setup/line/calwizard/WizardSheet.h"

#include <array>
#include <string>

class ArchHost;

namespace velloran::arch {

class ArchStandardPage {
public:
    static constexpr int kMeasureButton = 1092;
    static constexpr int kSkipButton = 1093;

    ArchStandardPage(ArchHost& document, velloran::calwizard::WizardSheet& sheet, bool teAndTm,
                     bool measureReflections, bool lastPage)
        : m_teAndTm(teAndTm), m_measureReflections(measureReflections), m_lastPage(lastPage),
          m_document(&document), m_sheet(&sheet) {}
    virtual ~ArchStandardPage() = default;

    // Back until the standard was measured (or skipped), then Back and Next, or Back and
    // Finish on the last page.
    void OnSetActive();
    // Measure (button 1092): the position prompts, one sweep per position, the raw arrays,
    // each position under the measuring status window (ArchMeasuringStatus).
    // False when the analyzer refused a step or answered short: the page's arrays are as
    // they were, the operator was told, and the page stays unmeasured.
    bool OnMeasure();

    bool m_teAndTm;
    bool m_measureReflections;
    bool m_lastPage;
    bool m_measured = false;
    std::array<CData, 4> m_teArrays; // S11 S21 S12 S22
    std::array<CData, 4> m_tmArrays;
    ArchHost* m_document;
    velloran::calwizard::WizardSheet* m_sheet;

    // What the page's controls show.
    std::string text;
    std::string measureText = "Measure";
    bool measureEnabled = true;

protected:
    // The analyzer's point count; 1601 when it does not answer.
    int AnalyzerPoints() const;
    // Buttons, button text, beep, and the move to the next page the first time.
    void Done();
    // What the status window calls the page's standard while it is measured.
    const char* standard_ = "the standard";

private:
    // One position ("TE", "TM") into `arrays`, under the measuring status window.
    bool MeasurePosition(std::array<CData, 4>& arrays, const char* position);
    bool movedOn_ = false;
};

class CMeasureEmpty : public ArchStandardPage {
public:
    CMeasureEmpty(ArchHost& document, velloran::calwizard::WizardSheet& sheet, bool teAndTm);
    // Skip (button 1093): the empty references kept as they are, sized to the analyzer's
    // points.
    void OnSkip();
};

class CMeasurePlate : public ArchStandardPage {
public:
    CMeasurePlate(ArchHost& document, velloran::calwizard::WizardSheet& sheet, bool teAndTm);
    // The hidden thickness edit and unit buttons: filled from the channel, handed back.
    double m_plateThickness = 0.0;
    int m_plateUnit = -1;
};

} // namespace velloran::arch
