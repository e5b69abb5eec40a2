/*
 * Implements the status and progress windows as plain state without a screen. Each setter writes
 * the shared WindowState first and then reports the change, so the observer sees the new values.
 * The factory hands the same state to its caller, which can therefore read it after the window is
 * gone. Button presses come from outside through the two functions at the end, which alter the
 * state without reporting; the code under test finds them by polling.
 */
#include "platform/operator/WindowState.h"

#include <algorithm>

namespace velloran::op {

StateStatusWindow::StateStatusWindow(std::shared_ptr<WindowState> state, ObserverSlot observer,
                                     int index)
    : state_(std::move(state)), observer_(std::move(observer)), index_(index) {}

// The state is marked dead and hidden before the report, and is still held by this object while
// the observer reads it.
StateStatusWindow::~StateStatusWindow() {
    state_->alive = false;
    state_->visible = false;
    Report(WindowChange::Destroyed);
}

void StateStatusWindow::Report(WindowChange change) {
    // Two cases are silent: an empty slot, as the headless operator passes, and a slot whose
    // pointer was cleared when its observer was destroyed.
    if (observer_ != nullptr && *observer_ != nullptr) {
        (*observer_)->OnWindowChange(index_, change, *state_);
    }
}

void StateStatusWindow::SetTitle(std::string_view title) {
    state_->title = title;
    Report(WindowChange::Title);
}

void StateStatusWindow::SetText(std::string_view text) {
    state_->text = text;
    Report(WindowChange::Text);
}

void StateStatusWindow::Center() {
    state_->centered = true;
    Report(WindowChange::Centered);
}

void StateStatusWindow::Show() {
    state_->visible = true;
    Report(WindowChange::Shown);
}

void StateStatusWindow::Hide() {
    state_->visible = false;
    Report(WindowChange::Hidden);
}

void StateStatusWindow::SetCancelVisible(bool visible) {
    state_->cancelVisible = visible;
    Report(WindowChange::CancelVisible);
}

// Both buttons start enabled, so PressProgressOk works before any continue text is set. Nothing is
// reported here; announcing the creation is left to whoever asked for the window.
StateProgressWindow::StateProgressWindow(std::shared_ptr<WindowState> state, ObserverSlot observer,
                                         int index)
    : state_(std::move(state)), observer_(std::move(observer)), index_(index) {
    state_->okEnabled = true;
    state_->abortEnabled = true;
}

StateProgressWindow::~StateProgressWindow() {
    state_->alive = false;
    state_->visible = false;
    Report(WindowChange::Destroyed);
}

void StateProgressWindow::Report(WindowChange change) {
    if (observer_ != nullptr && *observer_ != nullptr) {
        (*observer_)->OnWindowChange(index_, change, *state_);
    }
}

void StateProgressWindow::SetTitle(std::string_view title) {
    state_->title = title;
    Report(WindowChange::Title);
}

void StateProgressWindow::SetText(std::string_view text) {
    state_->text = text;
    Report(WindowChange::Text);
}

// Stores the text without showing it: it replaces the status text only when OK is pressed.
// Enabling OK again is what lets a further press count after PressProgressOk has disabled it.
void StateProgressWindow::SetContinueText(std::string_view text) {
    state_->continueText = text;
    state_->okEnabled = true;
    state_->abortEnabled = true;
    Report(WindowChange::ContinueText);
}

void StateProgressWindow::SetButtonCaptions(std::string_view ok, std::string_view abort) {
    state_->okCaption = ok;
    state_->abortCaption = abort;
    Report(WindowChange::ButtonCaptions);
}

// Leaves the position as it is, so a bar used a second time goes on from its old position unless
// ResetProgress is called.
void StateProgressWindow::StartProgress(int range, int step) {
    state_->range = range;
    state_->step = step;
    state_->barVisible = true;
    Report(WindowChange::ProgressStarted);
}

void StateProgressWindow::ResetProgress() {
    state_->position = 0;
    Report(WindowChange::ProgressReset);
}

void StateProgressWindow::StepProgress() {
    // With range 10 and step 4 the position goes 4, 8, 10 and then stays at 10.
    state_->position = std::min(state_->position + state_->step, state_->range);
    Report(WindowChange::ProgressStepped);
}

void StateProgressWindow::Center() {
    state_->centered = true;
    Report(WindowChange::Centered);
}

void StateProgressWindow::Show() {
    state_->visible = true;
    Report(WindowChange::Shown);
}

void StateProgressWindow::Hide() {
    state_->visible = false;
    Report(WindowChange::Hidden);
}

namespace {
std::shared_ptr<WindowState> NewState(WindowState::Kind kind, int dialogId) {
    auto state = std::make_shared<WindowState>();
    state->kind = kind;
    state->dialogId = dialogId;
    return state;
}
} // namespace

// Fills the caller's state pointer with a new state, replacing what it held, and gives the window
// a second reference to it. The index is passed back unchanged in each report, so it must be the
// number by which the observer knows this window.
std::unique_ptr<StatusWindow> StateWindows::Status(int dialogId, ObserverSlot observer, int index,
                                                   std::shared_ptr<WindowState>& state) {
    state = NewState(WindowState::Kind::Status, dialogId);
    return std::make_unique<StateStatusWindow>(state, std::move(observer), index);
}

std::unique_ptr<ProgressWindow> StateWindows::Progress(int dialogId, ObserverSlot observer,
                                                       int index,
                                                       std::shared_ptr<WindowState>& state) {
    state = NewState(WindowState::Kind::Progress, dialogId);
    return std::make_unique<StateProgressWindow>(state, std::move(observer), index);
}

void PressProgressOk(WindowState& state) {
    // A press on a disabled OK is ignored, so a second press can't overwrite a status text set
    // since the first.
    if (!state.okEnabled) {
        return;
    }
    state.okEnabled = false;
    state.abortEnabled = true;
    // Written straight into the state, so this change of text makes no Text event.
    state.text = state.continueText;
    state.okPressed = true;
}

// Has no check of abortEnabled, since Escape and the close box count as Abort too.
void PressProgressAbort(WindowState& state) {
    state.abortPressed = true;
}

} // namespace velloran::op
