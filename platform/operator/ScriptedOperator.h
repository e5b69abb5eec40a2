#pragma once
// The test double of the operator seam: records everything that was shown, answers message
// boxes and estimate prompts from a script, and runs scripted actions while messages are
// pumped (press Cancel, Abort or OK on a window, ask to quit).
//
//   velloran::op::ScriptedOperator op;
//   velloran::op::ScopedOperator use(op);
//   op.AnswerMessage(velloran::op::kAnswerYes);
//   ... run the sequence ...
//   EXPECT_EQ(op.Messages().at(0).text, "Connect now?");
//   EXPECT_TRUE(op.Unscripted().empty());
//
// A message box that finds no scripted answer gets its default button and is listed in
// Unscripted(); an answer that the box's buttons cannot give is listed in ScriptErrors()
// and the box gets its default button instead. A prompt without a script is cancelled.

#include "platform/operator/Operator.h"
#include "platform/operator/WindowState.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::op {

class ScriptedOperator : public Operator, private WindowObserver {
public:
    ScriptedOperator();
    ~ScriptedOperator() override;
    ScriptedOperator(const ScriptedOperator&) = delete;
    ScriptedOperator& operator=(const ScriptedOperator&) = delete;

    struct Message {
        std::string text;
        std::string caption;
        unsigned style = 0;
        int answer = 0;
    };
    struct Estimate {
        EstimatePrompt shown; // as the caller filled it in
        bool accepted = false;
    };
    struct Event { // one line of the full record, in order
        enum class Kind { Message, Estimate, Window, Pump, Beep, WaitCursorOn, WaitCursorOff };
        Kind kind = Kind::Message;
        int index = -1; // message, estimate or window index
        WindowChange change = WindowChange::Created;
        std::string text; // message text, window title or text at that moment; the button
                          // captions as "ok|abort" for ButtonCaptions
    };

    // Script.
    void AnswerMessage(int answer);
    void AnswerEstimate(bool ok, double epsReal, double epsImag, double muReal = 1.0,
                        double muImag = 0.0);
    // Runs on the next PumpMessages call that finds no earlier action queued.
    void OnPump(std::function<void()> action);
    // The next PumpMessages call reports a quit request.
    void QuitAtNextPump();

    // Buttons of a recorded window (index into Windows()).
    void PressCancel(int window);
    void PressOk(int window);
    void PressAbort(int window);

    // Record.
    const std::vector<Message>& Messages() const { return messages_; }
    const std::vector<Estimate>& Estimates() const { return estimates_; }
    const std::vector<Event>& Events() const { return events_; }
    int WindowCount() const { return static_cast<int>(windows_.size()); }
    const WindowState& Window(int index) const { return *windows_.at(index); }
    // Title and text of a window each time it was shown.
    std::vector<std::string> ShownTitles(int window) const;
    int PumpCount() const { return pumps_; }
    int BeepCount() const { return beeps_; }
    int WaitCursorDepth() const { return waitDepth_; }
    const std::vector<std::string>& Unscripted() const { return unscripted_; }
    const std::vector<std::string>& ScriptErrors() const { return scriptErrors_; }
    size_t PendingAnswers() const { return answers_.size() + estimateAnswers_.size(); }

    // Operator.
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override;
    bool AskEstimate(EstimatePrompt& prompt) override;
    std::unique_ptr<StatusWindow> CreateStatusWindow(int dialogId) override;
    std::unique_ptr<ProgressWindow> CreateProgressWindow(int dialogId) override;
    bool PumpMessages() override;
    void Beep() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    struct EstimateAnswer {
        bool ok;
        double epsReal, epsImag, muReal, muImag;
    };
    void OnWindowChange(int window, WindowChange change, const WindowState& state) override;
    // Lists a window made as number WindowCount() and reports its creation.
    template <class Made>
    std::unique_ptr<Made> Record(std::unique_ptr<Made> window,
                                   std::shared_ptr<WindowState> state);

    ObserverSlot self_;
    std::deque<int> answers_;
    std::deque<EstimateAnswer> estimateAnswers_;
    std::deque<std::function<void()>> pumpActions_;
    bool quitPending_ = false;
    std::vector<Message> messages_;
    std::vector<Estimate> estimates_;
    std::vector<Event> events_;
    std::vector<std::shared_ptr<WindowState>> windows_;
    std::vector<std::string> unscripted_;
    std::vector<std::string> scriptErrors_;
    int pumps_ = 0;
    int beeps_ = 0;
    int waitDepth_ = 0;
};

} // namespace velloran::op
