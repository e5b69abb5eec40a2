#pragma once
// Windows that only keep their state, for the headless and the scripted operator. Each change
// is also reported to an optional observer (the scripted operator records it).

#include "platform/operator/Operator.h"

#include <memory>
#include <string>

namespace velloran::op {

struct WindowState {
    enum class Kind { Status, Progress };
    Kind kind = Kind::Status;
    int dialogId = 0;
    bool alive = true; // false once the owner destroyed the window
    std::string title;
    std::string text;
    bool visible = false;
    bool centered = false;
    // Status window.
    bool cancelVisible = false;
    bool cancelPressed = false;
    // Progress window.
    std::string continueText;
    std::string okCaption = "OK";
    std::string abortCaption = "Abort";
    bool okEnabled = false;
    bool abortEnabled = false;
    bool okPressed = false;
    bool abortPressed = false;
    bool barVisible = false;
    int range = 0;
    int step = 1;
    int position = 0;
};

enum class WindowChange {
    Created,
    Title,
    Text,
    ContinueText,
    ButtonCaptions,
    Shown,
    Hidden,
    Centered,
    CancelVisible,
    ProgressStarted,
    ProgressReset,
    ProgressStepped,
    Destroyed,
};

class WindowObserver {
public:
    virtual ~WindowObserver() = default;
    virtual void OnWindowChange(int window, WindowChange change, const WindowState& state) = 0;
};

// Windows reach their observer through this slot; the observer clears it when it goes away,
// so a window that outlives it stays safe.
using ObserverSlot = std::shared_ptr<WindowObserver*>;

class StateStatusWindow : public StatusWindow {
public:
    StateStatusWindow(std::shared_ptr<WindowState> state, ObserverSlot observer, int index);
    ~StateStatusWindow() override;
    void SetTitle(std::string_view title) override;
    void SetText(std::string_view text) override;
    void Center() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override { return state_->visible; }
    void SetCancelVisible(bool visible) override;
    bool CancelPressed() const override { return state_->cancelPressed; }

private:
    void Report(WindowChange change);
    std::shared_ptr<WindowState> state_;
    ObserverSlot observer_;
    int index_;
};

class StateProgressWindow : public ProgressWindow {
public:
    StateProgressWindow(std::shared_ptr<WindowState> state, ObserverSlot observer, int index);
    ~StateProgressWindow() override;
    void SetTitle(std::string_view title) override;
    void SetText(std::string_view text) override;
    void SetContinueText(std::string_view text) override;
    void SetButtonCaptions(std::string_view ok, std::string_view abort) override;
    void StartProgress(int range, int step) override;
    void ResetProgress() override;
    void StepProgress() override;
    void Center() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override { return state_->visible; }
    bool OkPressed() const override { return state_->okPressed; }
    bool AbortPressed() const override { return state_->abortPressed; }

private:
    void Report(WindowChange change);
    std::shared_ptr<WindowState> state_;
    ObserverSlot observer_;
    int index_;
};

// A status or progress window that only keeps its state, made with that state: the window
// reports to `observer` (which may be empty) as window `index`.
struct StateWindows {
    static std::unique_ptr<StatusWindow> Status(int dialogId, ObserverSlot observer, int index,
                                                std::shared_ptr<WindowState>& state);
    static std::unique_ptr<ProgressWindow> Progress(int dialogId, ObserverSlot observer, int index,
                                                    std::shared_ptr<WindowState>& state);
};

// The button behaviour of a progress window, for doubles that press its buttons.
void PressProgressOk(WindowState& state);
void PressProgressAbort(WindowState& state); // also Escape and the close box

} // namespace velloran::op
