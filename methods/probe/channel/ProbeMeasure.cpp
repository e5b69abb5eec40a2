// The probe channel's measurement: one corrected sweep of the probe's reflection turned into
// permittivity per frequency, triggered by the operator or by the analyzer's external trigger.

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeWait.h"
#include "methods/probe/channel/ProbeWindows.h"
#include "methods/probe/models/InverseSolver.h"
#include "platform/text/Printf.h"

namespace op = velloran::op;

namespace {

constexpr const char* kNotCalibrated = "A calibration must be performed before a measurement can "
                                       "be made.";

// Both callers close their own window first, which also calls CloseWindow on the analyzer wait, so
// Failure() has to keep its text through that call.
void TellNothingMeasured(const std::string& caption) {
    // An analyzer that did not answer is named, rather than blamed for a refusal.
    const std::string failure = ProbeAnalyzerWait().Failure();
    op::Current().MessageBox(failure.empty() ? "The analyzer refused a request or returned "
                                               "fewer points than asked. Nothing was measured."
                                             : failure + " Nothing was measured.",
                             caption, op::kOk | op::kIconStop);
}

} // namespace

// Works from m_sampleMeas and m_freqs, which must both be filled first. With 5 sweep points and 3
// frequencies, points 0 to 2 are solved, 3 and 4 are marked unsolved, and m_result is then cut to
// 3 entries.
void CProbe::ComputeResult() {
    const int n = m_sampleMeas.GetSize();
    m_sensitivity.RemoveAll();
    m_sensitivity.SetSize(n);
    m_result.RemoveAll();
    m_result.SetSize(n);
    // The solver reads one frequency per point: a list shorter than the sweep solves what it
    // covers and leaves the rest unsolved.
    const int solved = std::min(n, m_freqs.GetSize());
    ComputePermittivity(m_freqs.GetData(), m_sampleMeas.GetData(), m_result.GetData(),
                        m_sensitivity.GetData(), solved);
    for (int i = solved; i < n; ++i) {
        m_result[i] = velloran::probe::kUnsolved;
        m_sensitivity[i] = velloran::probe::kUnsolvedSensitivity;
    }
    // The stored result has one entry per frequency, whatever the length of the sweep.
    if (m_result.GetSize() != m_freqs.GetSize())
        m_result.SetSize(m_freqs.GetSize());
    // An empty result is not stored, so the host keeps what it had.
    if (m_result.GetSize() > 0)
        Host().StoreResult(*this);
}

// Returns true only once a new result has been computed. The order matters: the frequency list is
// built first, and the module is put to thru before any sweep, even when the missing calibration
// then refuses the measurement.
bool CProbe::Measure(bool showPrompt) {
    BuildFrequencyList();
    ReleaseModule();
    if (!m_bCalibrated) {
        op::Current().MessageBox(kNotCalibrated,
                                 velloran::text::Sprintf("Measure - Channel %d", m_nChannel),
                                 op::kOk | op::kIconStop);
        return false;
    }
    if (showPrompt) {
        ShowPrompt({"Insert probe into sample.", "Measuring sample...", 2, "Measure", "Abort"});
        // WaitForOperator has already closed the prompt whenever it returns false, so nothing is
        // left to clean up here.
        if (!WaitForOperator())
            return false;
    }
    // The module refresh runs after the operator's answer and before the sample sweep, so the
    // sweep is corrected with the refreshed terms. A failed refresh gives up the measurement.
    if (m_bAutoRefresh && m_nRefreshStd == velloran::probe::kRefreshModule &&
        !RefreshWithModule()) {
        if (PromptDialogOpen())
            EndPrompt();
        return false;
    }
    IMeas* meas = m_pMeas.get();
    // The sweep goes into a local buffer and is moved to m_sampleMeas only on success, so a failed
    // sweep leaves the previous sample and its result untouched.
    CData sample;
    sample.SetSize(GetNumPoints());
    if (meas != nullptr && meas->MeasStd(&sample) != 0) {
        if (PromptDialogOpen())
            EndPrompt();
        meas->ClearLabels();
        TellNothingMeasured(velloran::text::Sprintf("Measure - Channel %d", m_nChannel));
        return false;
    }
    m_sampleMeas = std::move(sample);
    ShowPromptText("Computing Values...");
    ComputeResult();
    if (meas != nullptr)
        meas->ClearLabels();
    // Also without a prompt of ours: the analyzer's own modeless box goes with it.
    EndPrompt();
    PumpMessages();
    return true;
}

// Blocks until the analyzer reports a trigger or the operator cancels, and returns true only for a
// trigger. It tells the operator about an unsupported instrument itself, so the caller shows no
// message.
bool CProbe::WaitForExternalTrigger() {
    IMeas* meas = m_pMeas.get();
    if (meas == nullptr)
        return false;
    if (meas->ExternalTrigger() == 3) {
        op::Current().MessageBox("The selected instrument does not support this function.",
                                 "External Trigger", op::kOk | op::kIconNone);
        return false;
    }
    // The status window must already be open, because its cancel button is how the operator ends
    // the wait.
    if (velloran::probe::CDoing* dialog = m_pStatusDlg.get())
        dialog->window->SetCancelVisible(true);
    int r = 1;
    bool cancelled = false;
    while (true) {
        // A result of 1 means still waiting and 0 means triggered; other values end the loop as
        // failures. Cancel is read after the check, so a cancel seen in the same pass as a trigger
        // wins.
        r = meas->CheckExternal();
        cancelled = m_pStatusDlg.get() != nullptr && m_pStatusDlg.get()->window->CancelPressed();
        if (PumpMessages())
            cancelled = true;
        if (cancelled || r != 1)
            break;
    }
    return r == 0 && !cancelled;
}

bool CProbe::MeasureOnExternalTrigger() {
    if (!m_bCalibrated) {
        op::Current().MessageBox(kNotCalibrated, "Measure Menu", op::kOk | op::kIconStop);
        return false;
    }
    ShowStatus("Waiting for external trigger.", "External Trigger");
    if (!WaitForExternalTrigger()) {
        CloseStatusDialog();
        return false;
    }
    // Not null here, since WaitForExternalTrigger returns false without an instrument.
    IMeas* meas = m_pMeas.get();
    CData sample;
    sample.SetSize(GetNumPoints());
    // RetMeas is used instead of MeasStd, because the trigger has already started the sweep and
    // only its data is fetched.
    if (meas->RetMeas(&sample) != 0) {
        CloseStatusDialog();
        meas->ClearLabels();
        meas->Continous();
        TellNothingMeasured("External Trigger");
        return false;
    }
    m_sampleMeas = std::move(sample);
    UpdateStatus("Computing Values...", "External Trigger");
    ComputeResult();
    meas->ClearLabels();
    CloseStatusDialog();
    meas->Continous();
    NotifyView();
    PumpMessages();
    return true;
}
