#pragma once
// While a call from another process runs (automation), nothing may wait for the operator:
// nobody is there to answer, and the caller would wait with it. A CallOperator stands in for
// the installed operator for the length of such a call:
//   - Message boxes are not shown. Their texts are kept for the call's answer, and each box
//     is answered with its default button, except that a default Retry is answered as the
//     box's way out (Cancel, or Abort): nobody changes anything before a retry.
//   - Estimate prompts are not shown either; the prompt is cancelled, so the computed
//     estimate stands, and that is noted too.
//   - Modeless windows, message pumping, the beep and the wait cursor go to the operator it
//     stands in for; they never wait. A progress window whose buttons a prompt has named
//     ("Measure", "Abort") is a question to the operator: each time it is shown with a new
//     text, the text and the buttons are noted, "Insert probe into sample. [Measure] [Abort]".
// Windows of the application's own that would wait (reports, dialogs, questions of its own)
// ask InCall() before they open and hand their text to NoteForCall() instead.
//
// A call that nobody waits for and that the operator made from elsewhere (a second start
// handing its file over) is the window operator's own: its message boxes and prompts are
// asked in the window as the menu command's would be, and it may wait for the operator
// (OperatorWaitAllowed). What it notes is still kept for its answer.
//
// The transport runs one call at a time (BusServer); scopes that nest anyway keep their own
// notes, and the outer one is in force again after the inner one ends.

#include "platform/operator/Operator.h"

#include <string>
#include <string_view>
#include <vector>

namespace velloran::op {

class CallOperator : public Operator {
public:
    enum class Asked {
        Nobody,      // a caller waits for the answer: nothing is asked
        TheOperator, // the operator's own request made from elsewhere: asked in the window
    };
    // Installs itself over the operator in force; the destructor puts that one back.
    explicit CallOperator(Asked asked = Asked::Nobody);
    ~CallOperator() override;
    CallOperator(const CallOperator&) = delete;
    CallOperator& operator=(const CallOperator&) = delete;

    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override;
    bool AskEstimate(EstimatePrompt& prompt) override;
    std::unique_ptr<StatusWindow> CreateStatusWindow(int dialogId) override;
    std::unique_ptr<ProgressWindow> CreateProgressWindow(int dialogId) override;
    bool PumpMessages() override;
    void Beep() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // Keeps text for the call's answer (an empty text is dropped).
    void Note(std::string_view text);
    // What the operator would have been shown, in order.
    const std::vector<std::string>& Notes() const { return notes_; }
    // The notes one after the other, each on its own line; empty when there were none.
    std::string Text() const;

    // Nobody waits for the call any more (its caller left the bus, or asked to end the wait):
    // from now on its windows answer as their Cancel or Abort would, and it may no longer
    // wait for the operator. why is noted for the answer.
    void Abandon(std::string_view why);
    bool Abandoned() const { return abandoned_; }
    // The window's operator answers this call's questions (and it is not abandoned).
    bool OperatorAnswers() const { return asked_ == Asked::TheOperator && !abandoned_; }

private:
    Operator& base_;     // the operator in force before the call
    Operator* previous_; // the installed one, null for the built-in headless operator
    CallOperator* outerCall_; // a test may stand one in inside another
    std::vector<std::string> notes_;
    Asked asked_;
    bool abandoned_ = false;
};

// The call in progress; null when no call from another process runs.
CallOperator* RunningCall();
inline bool InCall() {
    return RunningCall() != nullptr;
}
// Keeps text for the running call's answer; false (nothing kept) when no call runs, so the
// caller shows it itself.
bool NoteForCall(std::string_view text);
// True while the running call is the window operator's own (CallOperator::Asked::TheOperator):
// a question that a call would refuse is asked instead, as the menu command asks it.
bool OperatorAnswersCall();

// A few calls run a sequence as in interactive use and may wait for the operator (a wizard,
// a prompt's buttons); they hold an OperatorWait for that length. Inside any other call a
// window that would wait is refused (RefuseWindow), and one that opens anyway is closed.
class OperatorWait {
public:
    OperatorWait();
    ~OperatorWait();
    OperatorWait(const OperatorWait&) = delete;
    OperatorWait& operator=(const OperatorWait&) = delete;
};
// True while a call runs that may wait for the operator (and has not been abandoned): one
// holding an OperatorWait, or the operator's own.
bool OperatorWaitAllowed();
// True while the running call has been abandoned (CallOperator::Abandon).
bool CallAbandoned();
// Asked by a window that waits for the operator before it opens: true when a call runs that
// may not wait, with the refusal noted for the call's answer ("the window "Save As" needs the
// operator..."); the window then answers as its Cancel would.
bool RefuseWindow(std::string_view title);

} // namespace velloran::op
