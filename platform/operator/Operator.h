#pragma once
// The operator seam: everything that asks or tells the operator goes through here, so the
// engine, the instruments and the sequences run the same in the Qt application and in
// headless tests.
//
// How to use it
//   - Call velloran::op::Current() and ask it: MessageBox, AskEstimate, CreateStatusWindow,
//     CreateProgressWindow, PumpMessages, Beep, wait cursor. Never include Qt in a caller.
//   - Long operations run on the UI thread: show a modeless window, then loop
//     "do a step; PumpMessages(); poll the window's flags". Buttons only set flags.
//
// How to add an implementation (the Qt one lives with the application)
//   - Derive from Operator and implement every pure virtual below. Install it once at start-up
//     with Install(&impl) (or ScopedOperator in a test) before anything asks.
//   - MessageBox must return one of the Answer codes that the style's buttons allow.
//   - PumpMessages processes every pending event (QCoreApplication::processEvents) with user
//     input to other windows blocked, and returns true when a quit request was seen; the
//     implementation re-posts that request so that the main loop still ends.
//   - MessageBox, AskEstimate and PumpMessages hold a ModalLoop (ModalLoop.h) while they run
//     the window system's loop, so that no call from another process is served inside them.
//   - Windows are owned by the caller; destroying the object closes the window.
//
// While a call from another process runs, a CallOperator (CallOperator.h) stands in for the
// installed operator, so that nothing waits for an answer nobody can give.
//
// Everything here is used on the UI thread only; nothing locks.

#include <memory>
#include <string>
#include <string_view>

namespace velloran::op {

// Message-box style: one button set, one icon and one default button or-ed together.
// The values are the classic ones, so a style kept as an integer keeps its meaning.
enum Style : unsigned {
    kOk = 0x0,
    kOkCancel = 0x1,
    kAbortRetryIgnore = 0x2,
    kYesNoCancel = 0x3,
    kYesNo = 0x4,
    kRetryCancel = 0x5,
    kButtonMask = 0xF,

    kIconNone = 0x00,
    kIconStop = 0x10, // also "error" and "hand"
    kIconQuestion = 0x20,
    kIconExclamation = 0x30, // also "warning"
    kIconInformation = 0x40,
    kIconMask = 0xF0,

    kDefaultButton1 = 0x000,
    kDefaultButton2 = 0x100,
    kDefaultButton3 = 0x200,
    kDefaultMask = 0xF00,
};

// What MessageBox returns: the button that closed the box.
enum Answer : int {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7,
};

// The buttons of a style, left to right; count is 1 to 3. An unknown button set counts as OK.
struct Buttons {
    int count = 1;
    Answer answer[3] = {kAnswerOk, kAnswerOk, kAnswerOk};
};
Buttons ButtonsOf(unsigned style);
// The answer of the style's default button (the first one when the default names no button).
Answer DefaultAnswer(unsigned style);
// True when one of the style's buttons gives this answer.
bool IsAnswerOf(unsigned style, int answer);
// What closing the box with Escape or its close box gives: Cancel when the box has a Cancel
// button, OK for a lone OK button, 0 when the box cannot be closed that way.
int EscapeAnswer(unsigned style);

// The initial-estimate prompt: "Verify Estimate" with the permittivity e' -j e'' and, for the
// magnetic form, the permeability u' -j u''. Losses are positive numbers.
struct EstimatePrompt {
    int dialogId = 163; // 163 with permeability, 162 permittivity only
    std::string caption = "Verify Estimate";
    bool withPermeability = true; // false for dialog 162: muReal/muImag are not shown
    double epsReal = 1.0;         // in: shown; out: the operator's entry after OK
    double epsImag = 0.0;
    double muReal = 1.0;
    double muImag = 0.0;
};

// A modeless status window (the status text and a Cancel button that is normally hidden).
class StatusWindow {
public:
    virtual ~StatusWindow() = default; // closes the window
    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual void Center() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetCancelVisible(bool visible) = 0; // shown and enabled, or hidden and disabled
    virtual bool CancelPressed() const = 0;          // stays set once pressed
};

// A modeless progress window of an iterative calculation: status text, OK, Abort, a bar.
// Behaviour the implementation gives: OK disables OK, enables Abort, shows the continue text
// and sets OkPressed; Abort, Escape and the close box set AbortPressed. A prompt names the two
// buttons after what they do ("Measure", "Abort"); their behaviour stays the same.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default; // closes the window
    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual void SetContinueText(std::string_view text) = 0; // also enables OK and Abort
    // The captions of the OK and the Abort button ("OK" and "Abort" until set).
    virtual void SetButtonCaptions(std::string_view ok, std::string_view abort) = 0;
    virtual void StartProgress(int range, int step) = 0;     // bar 0..range, shows the bar
    virtual void ResetProgress() = 0;                        // position 0
    virtual void StepProgress() = 0;                         // one step, clamped at range
    virtual void Center() = 0;
    virtual void Show() = 0; // shown restored (not minimised)
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool OkPressed() const = 0;
    virtual bool AbortPressed() const = 0;
};

class Operator {
public:
    virtual ~Operator() = default;

    // Modal message box. Returns the Answer of the button pressed.
    virtual int MessageBox(std::string_view text, std::string_view caption, unsigned style) = 0;

    // Modal estimate prompt. True after OK with the prompt's values replaced by the entries;
    // false after Cancel or closing, values untouched. The implementation accepts only numbers.
    virtual bool AskEstimate(EstimatePrompt& prompt) = 0;

    // Modeless windows, hidden until shown. dialogId names the layout (173 status,
    // 141 "Calculating material properties") for implementations that have several.
    virtual std::unique_ptr<StatusWindow> CreateStatusWindow(int dialogId) = 0;
    virtual std::unique_ptr<ProgressWindow> CreateProgressWindow(int dialogId) = 0;

    // Processes every pending window event; true when a quit request was seen (and re-posted).
    virtual bool PumpMessages() = 0;

    // The default beep.
    virtual void Beep() = 0;

    // The wait cursor; calls nest.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// The operator in force. Before anything is installed this is a headless operator that shows
// nothing, answers every message box with its default button and cancels every prompt.
Operator& Current();
// Installs op (null = back to the headless one) and returns the previous installed one.
Operator* Install(Operator* op);

// Installs an operator for the scope of a test or a sequence.
class ScopedOperator {
public:
    explicit ScopedOperator(Operator& op) : previous_(Install(&op)) {}
    ~ScopedOperator() { Install(previous_); }
    ScopedOperator(const ScopedOperator&) = delete;
    ScopedOperator& operator=(const ScopedOperator&) = delete;

private:
    Operator* previous_;
};

// The wait cursor for a scope.
class WaitCursor {
public:
    WaitCursor() { Current().BeginWaitCursor(); }
    ~WaitCursor() { Current().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace velloran::op
