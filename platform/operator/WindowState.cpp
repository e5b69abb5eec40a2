#include "platform/operator/WindowState.h"

#include <algorithm>

namespace velloran::op {

StateStatusWindow::StateStatusWindow(std::shared_ptr<WindowState> state, ObserverSlot observer,
                                     int index)
    : state_(std::move(state)), observer_(std::move(observer)), index_(index) {}

StateStatusWindow::~StateStatusWindow() {
    state_->alive = false;
    state_->visible = false;
    Report(WindowChange::Destroyed);
}

void StateStatusWindow::Report(WindowChange change) {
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

void StateProgressWindow::SetContinueText(std::string_view text) {
    state_->continueText = text;
    state_->okEnabled = true;
    state_->abortEnabled = true;
    Report(WindowChange::ContinueText);
}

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

void PressProgressOk(WindowState& state) {
    if (!state.okEnabled) {
        return;
    }
    state.okEnabled = false;
    state.abortEnabled = true;
    state.text = state.continueText;
    state.okPressed = true;
}

void PressProgressAbort(WindowState& state) {
    state.abortPressed = true;
}

} // namespace velloran::op
