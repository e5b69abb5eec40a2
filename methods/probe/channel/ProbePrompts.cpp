// The probe channel's two windows and the operator's answers: the prompt with its wait, the
// status texts, the message pump, and the prompt texts of the calibration and refresh.

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeWait.h"
#include "methods/probe/channel/ProbeWindows.h"
#include "methods/probe/models/Calibration.h"
#include "platform/com/BStr.h"
#include "platform/text/Printf.h"

#include <array>
#include <chrono>
#include <thread>

namespace op = velloran::op;
namespace probe = velloran::probe;

namespace {

// The texts of one standard: the prompt to connect it, the text while it is measured, and the
// text when its measurement is sent to the data trace.
enum StandardText { kPrompt, kMeasuring, kSent };
using StandardTexts = std::array<const char*, 3>;

// Standards 1 to 3 of load/air/short and of air/short/water; the two empty prompts of
// air/short/water are made from the probe type and the water temperature.
constexpr std::array<StandardTexts, 3> kLoadAirShortTexts{{
    {"Remove the probe and connect a load to the end of the cable.", "Measuring the load.",
     "Load measurement sent to data."},
    {"Reconnect the probe and leave the probe open in air.", "Measuring air.",
     "Air measurement sent to data."},
    {"Connect the shorting block to the probe.", "Measuring the shorting block.",
     "Shorting block measurement sent to data."},
}};
// The columns follow StandardText, since the kind is used directly as an index; the rows are
// standards 1 to 3.
constexpr std::array<StandardTexts, 3> kAirShortWaterTexts{{
    {"", "Measuring air.", "Air measurement sent to data."},
    {"Connect the shorting block to the probe.", "Measuring the shorting block.",
     "Shorting block measurement sent to data."},
    {"", "Measuring water.", "Water measurement sent to data."},
}};
// Indexed by m_nProbeType, so the order of the entries must match the type numbers 0 to 3.
constexpr std::array<const char*, 4> kAirPrompts = {
    "Leave the PravoA probe open in air.", "Leave the high temperature probe open in air.",
    "Leave the slim form probe open in air.", "Leave the performance probe open in air."};
// The refresh standards air, short and water.
constexpr std::array<const char*, 3> kRefreshPrompts = {"Leave the probe open in air.",
                                                        "Connect the shorting block to the probe.",
                                                        "Insert the probe in water."};
// Must keep the same order as kRefreshPrompts, since m_nRefreshStd indexes both.
constexpr std::array<const char*, 3> kRefreshMeasuring = {
    "Measuring air.", "Measuring the shorting block.", "Measuring water."};

// Entry index of table, empty outside it.
template <class Table> std::string Pick(const Table& table, int index) {
    if (index < 0 || index >= static_cast<int>(table.size()))
        return {};
    return table[static_cast<std::size_t>(index)];
}

// Text of standard k (1 .. 3) of the channel's calibration type; empty for another type.
std::string StandardTextOf(const CProbe& p, int k, StandardText kind) {
    if (k < 1 || k > 3)
        return {};
    const auto i = static_cast<std::size_t>(k - 1);
    switch (p.m_nCalType) {
    case probe::kLoadAirShort:
        return kLoadAirShortTexts[i][kind];
    case probe::kAirShortWater:
        // The two prompts left empty in the table are caught here, before the table is read.
        if (kind == kPrompt && k == 1)
            return Pick(kAirPrompts, p.m_nProbeType);
        // The temperature is padded to six characters with two decimals, so 25 becomes 25.00 with
        // one leading space.
        if (kind == kPrompt && k == 3)
            return "Insert the probe into " + velloran::text::Sprintf("%6.2f", p.m_dWaterTemp) +
                   " C water.";
        return kAirShortWaterTexts[i][kind];
    case probe::kUserDefined: {
        const std::string& label = p.m_strStdLabel[i];
        if (kind == kPrompt)
            return "Insert the probe into " + label;
        if (kind == kMeasuring)
            return "Measuring " + label;
        return label + " measurement sent to data.";
    }
    default:
        return {};
    }
}

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text is returned as empty here; otherwise the missing position would be used as an
    // index below.
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    // For two spaces, then a b and one more space, first is 2 and last is 4, so three characters
    // are kept, including the inner space.
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

namespace {

// The window keeps its texts trimmed on both sides, and shows them centred.
void SetStatusTexts(probe::CDoing& dialog, const std::string& message, const std::string& caption) {
    dialog.message = Trim(message);
    dialog.caption = Trim(caption);
    dialog.window->SetTitle(dialog.caption);
    dialog.window->SetText(dialog.message);
    dialog.window->Center();
}

} // namespace

// Opens the status window, or brings an open one back with its old texts. UpdateStatus is the call
// that changes the texts, and DetermineModuleDirection closes the window first to get new ones.
void CProbe::ShowStatus(const std::string& message, const std::string& caption) {
    if (m_pStatusDlg.get() == nullptr) {
        auto* dialog = new probe::CDoing();
        SetStatusTexts(*dialog, message, caption);
        m_pStatusDlg = dialog;
    }
    m_pStatusDlg.get()->window->Show();
    // The analyzer wait now holds a bare pointer to this window, which CloseStatusDialog has to
    // withdraw before the window is deleted.
    ProbeAnalyzerWait().SetShown(m_pStatusDlg.get()->window.get());
    PumpMessages();
}

// Changes an open status window only; without one it does nothing and opens none.
void CProbe::UpdateStatus(const std::string& message, const std::string& caption) {
    probe::CDoing* dialog = m_pStatusDlg.get();
    if (dialog == nullptr)
        return;
    SetStatusTexts(*dialog, message, caption);
    dialog->window->Show();
    PumpMessages();
}

void CProbe::CloseStatusDialog() {
    // The pointer given to the analyzer wait in ShowStatus must be cleared before the delete
    // below, or it would point to a destroyed window.
    if (m_pStatusDlg.get() != nullptr)
        ProbeAnalyzerWait().SetShown(nullptr);
    ProbeAnalyzerWait().CloseWindow();
    // Deleting null has no effect, so the method may be called with no status window open.
    delete m_pStatusDlg.get();
    m_pStatusDlg = nullptr;
}

bool CProbe::StatusDialogOpen() const {
    return m_pStatusDlg.get() != nullptr;
}

bool CProbe::PromptDialogOpen() const {
    return m_pMeasuringDlg.get() != nullptr;
}

// Shows one step of a prompt sequence in a single window that lives until EndPrompt, and repeats
// the texts on the analyzer when there is one. It does not wait; WaitForOperator collects the
// answer.
void CProbe::ShowPrompt(const ProbePrompt& prompt) {
    probe::CMeasuring* dialog = m_pMeasuringDlg.get();
    if (dialog == nullptr) {
        dialog = new probe::CMeasuring();
        m_pMeasuringDlg = dialog;
        dialog->window->Center();
    } else if (dialog->window->OkPressed() || dialog->window->AbortPressed()) {
        // The seam's window keeps a pressed button pressed: a later prompt of the sequence
        // opens a fresh window that takes the bar over.
        auto fresh = op::Current().CreateProgressWindow(probe::CMeasuring::kDialogId);
        fresh->Center();
        // The bar is rebuilt by replaying the steps: at position 2 of 5, a bar of 5 is started and
        // stepped twice, so the operator sees no jump back.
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
    // A positive range begins a new sequence with an empty bar. Later prompts of the sequence pass
    // 0 and move the existing bar on by one step.
    if (prompt.range > 0) {
        dialog->range = prompt.range;
        dialog->position = 0;
        dialog->window->StartProgress(prompt.range, 1);
        dialog->window->ResetProgress();
    } else {
        StepPromptProgress();
    }
    // Zero means no answer yet, 1 means continue and -1 means abort. An answer left from an
    // earlier prompt would end WaitForOperator at once.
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
    probe::CMeasuring* dialog = m_pMeasuringDlg.get();
    if (dialog == nullptr)
        return;
    dialog->window->StepProgress();
    // The count stops at the range, so the replay in ShowPrompt never makes more steps than the
    // bar has.
    if (dialog->position < dialog->range)
        ++dialog->position;
}

// Polls the prompt's buttons until there is an answer. On true the prompt stays open for the
// progress texts, and the caller must end it; on false it is already closed.
bool CProbe::WaitForOperator() {
    while (m_nResponse == 0) {
        // Fetched again on each pass, because a handler run by PumpMessages may have closed the
        // prompt in the meantime.
        probe::CMeasuring* dialog = m_pMeasuringDlg.get();
        // A prompt that is gone or hidden leaves the answer at 0, which is treated as an abort
        // after the loop.
        if (dialog == nullptr || !dialog->window->IsVisible())
            break;
        // Abort is tested before OK, so it wins if both have been pressed.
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
        // The short pause keeps the polling from taking up a whole processor core while the
        // buttons still respond quickly.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_nResponse == 1) {
        if (IMeas* meas = m_pMeas.get())
            meas->LabelOk();
        return true;
    }
    // Reached after a quit request, a vanished prompt or an answer of -1 that was already set.
    if (IMeas* meas = m_pMeas.get())
        meas->ClearLabels();
    EndPrompt();
    return false;
}

// May be called with no prompt open: the analyzer's box is still removed, and deleting null has no
// effect. Measure relies on this when it runs without a prompt.
void CProbe::EndPrompt() {
    ProbeAnalyzerWait().CloseWindow();
    if (IMeas* meas = m_pMeas.get())
        meas->KillModelessBox();
    delete m_pMeasuringDlg.get();
    // PromptDialogOpen and ShowPrompt judge by this pointer, so it must be null once the window is
    // deleted.
    m_pMeasuringDlg = nullptr;
}

// Replaces the prompt's text and moves its bar on by one step, so each call counts as progress.
// Without a prompt the text still goes to the analyzer.
void CProbe::ShowPromptText(const std::string& text) {
    if (probe::CMeasuring* dialog = m_pMeasuringDlg.get()) {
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

std::string CProbe::GetStdPrompt(int k) const {
    // A k outside 1 to 3, or an unknown calibration type, gives an empty text instead of an error;
    // the other standard texts behave the same way.
    return StandardTextOf(*this, k, kPrompt);
}

std::string CProbe::GetStd1Prompt() const {
    return GetStdPrompt(1);
}

std::string CProbe::GetStd2Prompt() const {
    return GetStdPrompt(2);
}

std::string CProbe::GetStd3Prompt() const {
    return GetStdPrompt(3);
}

std::string CProbe::GetStdMeasuringText(int k) const {
    return StandardTextOf(*this, k, kMeasuring);
}

std::string CProbe::GetStdSentText(int k) const {
    return StandardTextOf(*this, k, kSent);
}

std::string CProbe::GetRefreshPrompt() const {
    // Only the values 0 to 2 have a text; for any other refresh standard this and the measuring
    // text are empty.
    return Pick(kRefreshPrompts, m_nRefreshStd);
}

std::string CProbe::GetRefreshMeasuringText() const {
    return Pick(kRefreshMeasuring, m_nRefreshStd);
}
