// The probe channel's two windows and the operator's answers: the prompt with its wait, the
// status texts, the message pump, and the prompt texts of the calibration and refresh.

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeWindows.h"
#include "methods/probe/models/Calibration.h"
#include "platform/com/BStr.h"
#include "platform/text/Printf.h"

#include <chrono>
#include <thread>

namespace op = velloran::op;
namespace probe = velloran::probe;

namespace {

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

void CProbe::ShowStatus(const std::string& message, const std::string& caption) {
    if (m_pStatusDlg.get() == nullptr) {
        auto* dialog = new CDoing();
        dialog->message = Trim(message);
        dialog->caption = Trim(caption);
        dialog->window->SetTitle(dialog->caption);
        dialog->window->SetText(dialog->message);
        dialog->window->Center();
        m_pStatusDlg = dialog;
    }
    m_pStatusDlg.get()->window->Show();
    PumpMessages();
}

void CProbe::UpdateStatus(const std::string& message, const std::string& caption) {
    CDoing* dialog = m_pStatusDlg.get();
    if (dialog == nullptr)
        return;
    dialog->message = Trim(message);
    dialog->caption = Trim(caption);
    dialog->window->SetTitle(dialog->caption);
    dialog->window->SetText(dialog->message);
    dialog->window->Center();
    dialog->window->Show();
    PumpMessages();
}

void CProbe::CloseStatusDialog() {
    delete m_pStatusDlg.get();
    m_pStatusDlg = nullptr;
}

bool CProbe::StatusDialogOpen() const {
    return m_pStatusDlg.get() != nullptr;
}

bool CProbe::PromptDialogOpen() const {
    return m_pMeasuringDlg.get() != nullptr;
}

void CProbe::ShowPrompt(const ProbePrompt& prompt) {
    CMeasuring* dialog = m_pMeasuringDlg.get();
    if (dialog == nullptr) {
        dialog = new CMeasuring();
        m_pMeasuringDlg = dialog;
        dialog->window->Center();
    } else if (dialog->window->OkPressed() || dialog->window->AbortPressed()) {
        // The seam's window keeps a pressed button pressed: a later prompt of the sequence
        // opens a fresh window that takes the bar over.
        auto fresh = op::Current().CreateProgressWindow(CMeasuring::kDialogId);
        fresh->Center();
        if (dialog->range > 0) {
            fresh->StartProgress(dialog->range, 1);
            for (int i = 0; i < dialog->position; ++i)
                fresh->StepProgress();
        }
        dialog->window = std::move(fresh);
    }
    dialog->window->SetTitle(velloran::text::Sprintf("Measure - Channel %d", m_nChannel));
    dialog->firstButton = prompt.firstButton;
    dialog->secondButton = prompt.secondButton;
    dialog->window->SetButtonCaptions(prompt.firstButton, prompt.secondButton);
    dialog->window->SetText(prompt.prompt);
    dialog->window->SetContinueText(prompt.continueText);
    dialog->window->Show();
    if (prompt.range > 0) {
        dialog->range = prompt.range;
        dialog->position = 0;
        dialog->window->StartProgress(prompt.range, 1);
        dialog->window->ResetProgress();
    } else {
        StepPromptProgress();
    }
    m_nResponse = 0;
    if (IMeas* meas = m_pMeas.get()) {
        velloran::com::BStr label(prompt.continueText);
        velloran::com::BStr text(prompt.prompt);
        meas->LabelOkCancel(label.put());
        meas->LabelInst(text.put());
        meas->SetOkCancel();
    }
    op::Current().Beep();
}

void CProbe::StepPromptProgress() {
    CMeasuring* dialog = m_pMeasuringDlg.get();
    if (dialog == nullptr)
        return;
    dialog->window->StepProgress();
    if (dialog->position < dialog->range)
        ++dialog->position;
}

bool CProbe::WaitForOperator() {
    while (m_nResponse == 0) {
        CMeasuring* dialog = m_pMeasuringDlg.get();
        if (dialog == nullptr || !dialog->window->IsVisible())
            break;
        if (dialog->window->AbortPressed()) {
            m_nResponse = -1;
            PumpMessages();
            EndPrompt();
            return false;
        }
        if (dialog->window->OkPressed()) {
            m_nResponse = 1;
            break;
        }
        // A quit request ends the wait as an abort does.
        if (PumpMessages()) {
            m_nResponse = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_nResponse == 1) {
        if (IMeas* meas = m_pMeas.get())
            meas->LabelOk();
        return true;
    }
    if (IMeas* meas = m_pMeas.get())
        meas->ClearLabels();
    EndPrompt();
    return false;
}

void CProbe::EndPrompt() {
    if (IMeas* meas = m_pMeas.get())
        meas->KillModelessBox();
    delete m_pMeasuringDlg.get();
    m_pMeasuringDlg = nullptr;
}

void CProbe::ShowPromptText(const std::string& text) {
    if (CMeasuring* dialog = m_pMeasuringDlg.get()) {
        dialog->window->SetText(text);
        StepPromptProgress();
    }
    if (IMeas* meas = m_pMeas.get()) {
        velloran::com::BStr label(text);
        meas->LabelInst(label.put());
    }
}

bool CProbe::PumpMessages() {
    return op::Current().PumpMessages();
}

void CProbe::NotifyView() {
    Host().NotifyView();
}

// ---- Prompt texts -------------------------------------------------------------------------

std::string CProbe::GetStd1Prompt() const {
    switch (m_nCalType) {
    case probe::kLoadAirShort:
        return "Remove the probe and connect a load to the end of the cable.";
    case probe::kAirShortWater:
        switch (m_nProbeType) {
        case 0:
            return "Leave the PravoA probe open in air.";
        case 1:
            return "Leave the high temperature probe open in air.";
        case 2:
            return "Leave the slim form probe open in air.";
        case 3:
            return "Leave the performance probe open in air.";
        default:
            return {};
        }
    case probe::kUserDefined:
        return "Insert the probe into " + m_strStdLabel[0];
    default:
        return {};
    }
}

std::string CProbe::GetStd2Prompt() const {
    switch (m_nCalType) {
    case probe::kLoadAirShort:
        return "Reconnect the probe and leave the probe open in air.";
    case probe::kAirShortWater:
        return "Connect the shorting block to the probe.";
    case probe::kUserDefined:
        return "Insert the probe into " + m_strStdLabel[1];
    default:
        return {};
    }
}

std::string CProbe::GetStd3Prompt() const {
    switch (m_nCalType) {
    case probe::kLoadAirShort:
        return "Connect the shorting block to the probe.";
    case probe::kAirShortWater:
        return "Insert the probe into " + velloran::text::Sprintf("%6.2f", m_dWaterTemp) +
               " C water.";
    case probe::kUserDefined:
        return "Insert the probe into " + m_strStdLabel[2];
    default:
        return {};
    }
}

std::string CProbe::GetStdMeasuringText(int k) const {
    static const char* const kLoadAirShort[] = {"Measuring the load.", "Measuring air.",
                                                "Measuring the shorting block."};
    static const char* const kAirShortWater[] = {"Measuring air.", "Measuring the shorting block.",
                                                 "Measuring water."};
    if (k < 1 || k > 3)
        return {};
    const auto i = static_cast<std::size_t>(k - 1);
    switch (m_nCalType) {
    case probe::kLoadAirShort:
        return kLoadAirShort[i];
    case probe::kAirShortWater:
        return kAirShortWater[i];
    case probe::kUserDefined:
        return "Measuring " + m_strStdLabel[i];
    default:
        return {};
    }
}

std::string CProbe::GetStdSentText(int k) const {
    static const char* const kLoadAirShort[] = {"Load measurement sent to data.",
                                                "Air measurement sent to data.",
                                                "Shorting block measurement sent to data."};
    static const char* const kAirShortWater[] = {"Air measurement sent to data.",
                                                 "Shorting block measurement sent to data.",
                                                 "Water measurement sent to data."};
    if (k < 1 || k > 3)
        return {};
    const auto i = static_cast<std::size_t>(k - 1);
    switch (m_nCalType) {
    case probe::kLoadAirShort:
        return kLoadAirShort[i];
    case probe::kAirShortWater:
        return kAirShortWater[i];
    case probe::kUserDefined:
        return m_strStdLabel[i] + " measurement sent to data.";
    default:
        return {};
    }
}

std::string CProbe::GetRefreshPrompt() const {
    switch (m_nRefreshStd) {
    case probe::kRefreshAir:
        return "Leave the probe open in air.";
    case probe::kRefreshShort:
        return "Connect the shorting block to the probe.";
    case probe::kRefreshWater:
        return "Insert the probe in water.";
    default:
        return {};
    }
}

std::string CProbe::GetRefreshMeasuringText() const {
    switch (m_nRefreshStd) {
    case probe::kRefreshAir:
        return "Measuring air.";
    case probe::kRefreshShort:
        return "Measuring the shorting block.";
    case probe::kRefreshWater:
        return "Measuring water.";
    default:
        return {};
    }
}
