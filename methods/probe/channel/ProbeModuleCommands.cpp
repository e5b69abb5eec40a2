/*
 * Runs the operator's module commands on a probe channel and reports the outcome in message boxes.
 * Commands that need a module first go through a common check, which offers a selection when none
 * is made and explains a failure. Repeatability is found by sweeping a state, leaving it,
 * returning to it and sweeping again; the largest difference between the sweeps is given in whole
 * decibels. The channel holds all lasting state, namely the selected module, its direction and the
 * refresh and calibration flags, so the commands keep nothing between calls.
 */
#include "methods/probe/channel/ProbeModuleCommands.h"

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/Probe.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

namespace op = velloran::op;

namespace velloran::probe {
namespace {

constexpr const char* kCheckCaption = "Vexa Check";

void NotFound() {
    op::Current().MessageBox("An Vexa module was not found.", kCheckCaption,
                             op::kOk | op::kIconExclamation);
}

void NotSelected() {
    op::Current().MessageBox("An Vexa module was not selected.", kCheckCaption,
                             op::kOk | op::kIconExclamation);
}

// A module to work with: the channel's, or one chosen now; the operator is told when none is.
bool ModuleAtHand(CProbe& probe) {
    // Called to bring m_bBuiltIn up to date before it is read below; the result itself is not
    // needed.
    probe.IsModuleInternal();
    if (!probe.m_module.IsSelected())
        SelectVexaModule(probe);
    // Built-in standards belong to the analyzer and are not counted as modules, so a count of zero
    // is no failure for them.
    if (!probe.m_module.m_bBuiltIn && CVexaModule::ModuleCount() <= 0) {
        NotFound();
        return false;
    }
    if (!probe.m_module.IsSelected()) {
        NotSelected();
        return false;
    }
    return true;
}

std::complex<double> At(const CData& d, int i) {
    return {d[i].re, d[i].im};
}

// Takes the worst point over the length both sweeps share. With no shared points the result is 0,
// which WholeDecibels turns into -300.
double LargestDifference(const CData& a, const CData& b) {
    double d = 0.0;
    for (int i = 0; i < std::min(a.GetSize(), b.GetSize()); ++i)
        d = std::max(d, std::abs(At(a, i) - At(b, i)));
    return d;
}

bool SetState(CProbe& probe, ModuleCheck state) {
    switch (state) {
    case ModuleCheck::Thru:
        return probe.SetModuleToThru();
    case ModuleCheck::Load:
        return probe.SetModuleLoad();
    case ModuleCheck::Open:
        return probe.SetModuleOpen();
    case ModuleCheck::Short:
        return probe.SetModuleShort();
    }
    return false;
}

CData Sized(int n) {
    CData d;
    d.SetSize(n);
    return d;
}

} // namespace

int WholeDecibels(double magnitude) {
    // Truncation drops the fraction toward zero: 0.0123 is -38.2 dB and gives -38, where rounding
    // down would give -39.
    return static_cast<int>(std::trunc(20.0 * std::log10(std::max(magnitude, 1e-15))));
}

bool SelectVexaModule(CProbe& probe) {
    const bool chosen = probe.m_module.Detect(
        [&probe](const std::vector<std::string>& texts, const std::string& current, int& index) {
            return probe.Host().ChooseVexaModule(texts, current, index);
        });
    if (chosen) {
        // The direction test leaves the module in a one-port state, so the thru is set last.
        probe.DetermineModuleDirection();
        probe.SetModuleToThru();
    }
    return chosen;
}

void CheckForModule(CProbe& probe) {
    SelectVexaModule(probe);
    if (CVexaModule::ModuleCount() <= 0) {
        NotFound();
        return;
    }
    if (!probe.m_module.IsSelected()) {
        NotSelected();
        return;
    }
    // Success is announced only when exactly one module is present; with several, the command ends
    // without a message.
    if (CVexaModule::ModuleCount() == 1)
        op::Current().MessageBox("An Vexa module was found.", kCheckCaption,
                                 op::kOk | op::kIconInformation);
}

bool CheckModuleState(CProbe& probe, ModuleCheck check) {
    struct Row {
        ModuleCheck intermediate;
        const char* text;
        const char* caption;
    };
    // Indexed by the value of ModuleCheck, so the rows must stay in the order Thru, Load, Open,
    // Short. Each intermediate state differs from the state under test, otherwise the module would
    // not switch between the two sweeps.
    static const Row rows[] = {
        {ModuleCheck::Open,
         "The Vexa module is set to the thru position. The repeatability of the thru is ",
         "Vexa Thru Check"},
        {ModuleCheck::Thru,
         "The Vexa module is set to the load position. The repeatability of the load is ",
         "Vexa Load Check"},
        {ModuleCheck::Thru,
         "The Vexa module is set to the open position. The repeatability of the open is ",
         "Vexa Open Check"},
        {ModuleCheck::Thru,
         "The Vexa module is set to the short position. The repeatability of the short is ",
         "Vexa Short Check"},
    };
    if (!ModuleAtHand(probe))
        return false;
    const Row& row = rows[static_cast<int>(check)];
    op::WaitCursor wait;
    CData first = Sized(probe.m_nPoints), second = Sized(probe.m_nPoints);
    SetState(probe, check);
    IMeas* meas = probe.GetInstrument();
    // The state has been set, so this counts as success even though there is no instrument to
    // measure its repeatability.
    if (meas == nullptr)
        return true;
    meas->MeasStd(&first);
    // Leaving the state and returning makes the second sweep include the switching. A largest
    // difference of 0.002 is -53.98 dB and is reported as -53 dB.
    SetState(probe, row.intermediate);
    SetState(probe, check);
    meas->MeasStd(&second);
    meas->Continous();
    const int db = WholeDecibels(LargestDifference(first, second));
    op::Current().MessageBox(row.text + std::to_string(db) + " dB.", row.caption,
                             op::kOk | op::kIconNone);
    return true;
}

bool CheckCalibrationShort(CProbe& probe) {
    constexpr const char* kCaption = "Calibration Short Check";
    IMeas* meas = probe.GetInstrument();
    if (meas == nullptr) {
        op::Current().MessageBox("An instrument is required to perform this check.", kCaption,
                                 op::kOk | op::kIconExclamation);
        return false;
    }
    CData shorted = Sized(probe.m_nPoints), air = Sized(probe.m_nPoints),
          again = Sized(probe.m_nPoints);
    // The check also works without a module; the result only selects the wording of the report.
    const bool thru = probe.SetModuleToThru();
    op::Current().MessageBox("Connect the calibration short", kCaption,
                             op::kOk | op::kIconInformation);
    {
        // The block ends the wait cursor before the next message box asks for the operator's
        // action.
        op::WaitCursor wait;
        meas->MeasStd(&shorted);
    }
    op::Current().MessageBox("Remove the calibration short and leave the probe tip in air",
                             kCaption, op::kOk | op::kIconInformation);
    meas->MeasStd(&air);
    op::Current().MessageBox("Reconnect the calibration short", kCaption,
                             op::kOk | op::kIconInformation);
    meas->MeasStd(&again);
    meas->Continous();
    const double r = LargestDifference(shorted, again);
    // Starts far above any difference expected between two reflections, so the first point
    // compared replaces it.
    double m = 99999.0;
    // The smallest difference is the one that matters here, since it shows the frequency where
    // short and air are hardest to tell apart. The reconnected short is used, not the first one.
    for (int i = 0; i < std::min(again.GetSize(), air.GetSize()); ++i)
        m = std::min(m, std::abs(At(again, i) - At(air, i)));
    std::string text = thru ? "The Vexa module is set to the thru position. The repeatability of "
                              "the calibration short is "
                            : "The repeatability of the calibration short is ";
    text += std::to_string(WholeDecibels(r)) + " dB." +
            "  The minimum difference between the short and air is " +
            std::to_string(WholeDecibels(m)) + " dB.";
    op::Current().MessageBox(text, kCaption, op::kOk | op::kIconInformation);
    return true;
}

bool ToggleAutoRefresh(CProbe& probe) {
    if (!ModuleAtHand(probe))
        return false;
    probe.m_bAutoRefresh = !probe.m_bAutoRefresh;
    if (probe.m_bAutoRefresh) {
        // CProbe::Measure refuses to run until a new calibration sets this again. Switching the
        // refresh off leaves both the calibration and the refresh standard as they are.
        probe.m_bCalibrated = false;
        probe.m_nRefreshStd = kRefreshModule;
    }
    return true;
}

} // namespace velloran::probe
