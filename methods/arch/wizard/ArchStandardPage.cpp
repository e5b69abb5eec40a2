/*
 * Measures one calibration standard, the empty fixture or the metal plate, in the TE position and,
 * when asked, in TM. OnMeasure saves the old arrays, has MeasurePosition fill the new ones
 * parameter by parameter, and either restores the old set or ends in Done. Done unlocks the way
 * forward, and m_measured keeps it open when the page is shown again.
 */
#include "methods/arch/wizard/ArchStandardPage.h"

#include "instruments/core/IMeas.h"
#include "methods/arch/channel/ArchHost.h"
#include "methods/arch/wizard/ArchMeasuringStatus.h"
#include "platform/operator/Operator.h"

namespace velloran::arch {
namespace {

namespace cw = velloran::calwizard;

constexpr const char* kCaption = "Dera Calibration";
constexpr const char* kFailed = "The analyzer refused a step of the measurement or returned too "
                                "few points. The previous references are kept.";
constexpr int kDefaultPoints = 1601;

void Resize(std::array<CData, 4>& arrays, int n) {
    for (CData& a : arrays)
        a.SetSize(n);
}

} // namespace

int ArchStandardPage::AnalyzerPoints() const {
    int n = kDefaultPoints;
    IMeas* meas = m_document->Instrument();
    // A failed read may have altered n, so the default is put back.
    if (meas == nullptr || meas->ReadNumPoints(&n) != 0 || n < 0)
        n = kDefaultPoints;
    return n;
}

void ArchStandardPage::OnSetActive() {
    if (!m_measured)
        m_sheet->SetWizardButtons(cw::kBack);
    else
        m_sheet->SetWizardButtons(cw::kBack | (m_lastPage ? cw::kFinish : cw::kNext));
}

// Needs an analyzer, which OnMeasure has checked. It stops at the first refused step and leaves
// the arrays partly filled; restoring them is the caller's job.
bool ArchStandardPage::MeasurePosition(std::array<CData, 4>& arrays, const char* position) {
    struct Parameter {
        const char* name;
        int (IMeas::*select)();
        std::size_t index;
        bool reflection;
    };
    // The index is the slot in the array, not the order of measuring: S22 is read second but
    // stored in slot 3.
    static constexpr Parameter kOrder[] = {{"S11", &IMeas::SetS11, 0, true},
                                           {"S22", &IMeas::SetS22, 3, true},
                                           {"S21", &IMeas::SetS21, 1, false},
                                           {"S12", &IMeas::SetS12, 2, false}};
    IMeas& meas = *m_document->Instrument();
    ArchMeasuringStatus status(meas, kCaption, standard_, position);
    if (meas.TriggerSweep() != 0)
        return false;
    meas.GateOff();
    for (const Parameter& p : kOrder) {
        if (p.reflection && !m_measureReflections)
            continue;
        status.Step(p.name);
        if ((meas.*p.select)() != 0)
            return false;
        // The selection ends on a sweep and the raw reading starts another: the windows are
        // served in between.
        status.Serve();
        if (meas.MeasRaw(&arrays[p.index]) != 0)
            return false;
    }
    return true;
}

bool ArchStandardPage::OnMeasure() {
    if (m_document->Instrument() == nullptr)
        return false;
    op::WaitCursor wait;
    measureEnabled = false;
    // Both sets are saved before anything is resized, so a failure in TM also brings back the TE
    // references already replaced.
    const std::array<CData, 4> te = m_teArrays, tm = m_tmArrays;
    // Read once, so that both positions get the same number of points.
    const int n = AnalyzerPoints();
    Resize(m_teArrays, n);
    if (m_teAndTm)
        op::Current().MessageBox("Switch the arch to the TE position.", kCaption, op::kOk);
    bool ok = MeasurePosition(m_teArrays, "TE");
    if (ok && m_teAndTm) {
        op::Current().MessageBox("Switch the arch to the TM position.", kCaption, op::kOk);
        Resize(m_tmArrays, n);
        ok = MeasurePosition(m_tmArrays, "TM");
    }
    if (!ok) {
        m_teArrays = te;
        m_tmArrays = tm;
        // The wizard buttons and m_measured are left alone, so after a failed re-measurement the
        // earlier result can still be used to go on.
        measureEnabled = true;
        op::Current().MessageBox(kFailed, kCaption, op::kOk | op::kIconExclamation);
        return false;
    }
    Done();
    return true;
}

void ArchStandardPage::Done() {
    m_sheet->SetWizardButtons(cw::kBack | (m_lastPage ? cw::kFinish : cw::kNext));
    measureText = "Re-Measure";
    measureEnabled = true;
    op::Current().Beep();
    m_measured = true;
    // The wizard moves on by itself, once; the last page only offers Finish.
    if (!m_lastPage && !movedOn_) {
        // Set before pressing Next, so a re-measurement after coming back does not move the wizard
        // on again.
        movedOn_ = true;
        m_sheet->PressNext();
    }
}

CMeasureEmpty::CMeasureEmpty(ArchHost& document, cw::WizardSheet& sheet, bool teAndTm)
    : ArchStandardPage(document, sheet, teAndTm, false, false) {
    standard_ = "the empty fixture";
    text = "Empty the fixture and press the 'Measure' button.  Press the 'Skip\" button to omit "
           "isolation.";
}

// Nothing is swept: both sets only take the analyzer's point count, and Done then treats the page
// as measured, including the move to the next one.
void CMeasureEmpty::OnSkip() {
    measureEnabled = false;
    const int n = AnalyzerPoints();
    Resize(m_teArrays, n);
    Resize(m_tmArrays, n);
    Done();
}

CMeasurePlate::CMeasurePlate(ArchHost& document, cw::WizardSheet& sheet, bool teAndTm)
    : ArchStandardPage(document, sheet, teAndTm, true, true) {
    standard_ = "the metal plate";
    text = "Place the metal plate in the fixture and press the 'Measure' button.";
}

} // namespace velloran::arch
