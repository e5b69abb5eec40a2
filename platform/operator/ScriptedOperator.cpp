/*
 * Plays the operator from queues filled beforehand and writes what happens into one ordered event
 * list. Message boxes, estimate prompts and pumps each take the front entry of their own queue, so
 * the script must be queued in the order the code under test will ask. Windows are state-only
 * objects that report their changes back through a shared observer slot, while this class keeps
 * their states for inspection and button presses.
 */
#include "platform/operator/ScriptedOperator.h"

namespace velloran::op {

// The slot holds a pointer to this object's WindowObserver part, and each window made here shares
// it.
ScriptedOperator::ScriptedOperator()
    : self_(std::make_shared<WindowObserver*>(static_cast<WindowObserver*>(this))) {}

// Clearing the pointer inside the shared slot makes windows that outlive this operator stop
// reporting, instead of calling a destroyed object.
ScriptedOperator::~ScriptedOperator() {
    *self_ = nullptr;
}

void ScriptedOperator::AnswerMessage(int answer) {
    answers_.push_back(answer);
}

void ScriptedOperator::AnswerEstimate(bool ok, double epsReal, double epsImag, double muReal,
                                      double muImag) {
    estimateAnswers_.push_back({ok, epsReal, epsImag, muReal, muImag});
}

void ScriptedOperator::OnPump(std::function<void()> action) {
    pumpActions_.push_back(std::move(action));
}

void ScriptedOperator::QuitAtNextPump() {
    quitPending_ = true;
}

// Sets the flag whether or not Cancel is visible. An index that no window has makes at() throw
// std::out_of_range.
void ScriptedOperator::PressCancel(int window) {
    WindowState& w = *windows_.at(window);
    w.cancelPressed = true;
}

void ScriptedOperator::PressOk(int window) {
    PressProgressOk(*windows_.at(window));
}

void ScriptedOperator::PressAbort(int window) {
    PressProgressAbort(*windows_.at(window));
}

// Reads the event list instead of the window's state, which holds only the latest title; a window
// retitled between two showings yields both titles.
std::vector<std::string> ScriptedOperator::ShownTitles(int window) const {
    std::vector<std::string> titles;
    for (const Event& e : events_) {
        if (e.kind == Event::Kind::Window && e.index == window && e.change == WindowChange::Shown) {
            titles.push_back(e.text);
        }
    }
    return titles;
}

int ScriptedOperator::MessageBox(std::string_view text, std::string_view caption, unsigned style) {
    int answer = DefaultAnswer(style);
    if (answers_.empty()) {
        unscripted_.push_back(std::string(text));
    } else {
        const int scripted = answers_.front();
        // The answer is used up even when it doesn't suit this box. With No queued, an OK/Cancel
        // box logs a script error and returns OK, and the next box gets the next answer.
        answers_.pop_front();
        if (IsAnswerOf(style, scripted)) {
            answer = scripted;
        } else {
            scriptErrors_.push_back("answer " + std::to_string(scripted) +
                                    " is not a button of \"" + std::string(text) + "\"");
        }
    }
    messages_.push_back({std::string(text), std::string(caption), style, answer});
    events_.push_back({Event::Kind::Message, static_cast<int>(messages_.size()) - 1,
                       WindowChange::Created, std::string(text)});
    return answer;
}

bool ScriptedOperator::AskEstimate(EstimatePrompt& prompt) {
    // Copied before any scripted value is written, so the record keeps what the caller proposed.
    Estimate record{prompt, false};
    if (!estimateAnswers_.empty()) {
        const EstimateAnswer a = estimateAnswers_.front();
        estimateAnswers_.pop_front();
        // A scripted refusal is used up too, but leaves the prompt's values untouched and isn't
        // listed as unscripted.
        if (a.ok) {
            prompt.epsReal = a.epsReal;
            prompt.epsImag = a.epsImag;
            if (prompt.withPermeability) {
                prompt.muReal = a.muReal;
                prompt.muImag = a.muImag;
            }
            record.accepted = true;
        }
    } else {
        unscripted_.push_back(prompt.caption);
    }
    estimates_.push_back(record);
    events_.push_back({Event::Kind::Estimate, static_cast<int>(estimates_.size()) - 1,
                       WindowChange::Created, prompt.caption});
    return record.accepted;
}

// The window was given WindowCount() as its index before this push, so the two agree: with two
// windows listed it got 2, and the push puts its state at position 2. The creation event is sent
// from here because the window's constructor reports nothing.
template <class Made>
std::unique_ptr<Made> ScriptedOperator::Record(std::unique_ptr<Made> window,
                                                 std::shared_ptr<WindowState> state) {
    windows_.push_back(state);
    OnWindowChange(static_cast<int>(windows_.size()) - 1, WindowChange::Created, *state);
    return window;
}

std::unique_ptr<StatusWindow> ScriptedOperator::CreateStatusWindow(int dialogId) {
    std::shared_ptr<WindowState> state;
    auto window = StateWindows::Status(dialogId, self_, WindowCount(), state);
    return Record(std::move(window), std::move(state));
}

std::unique_ptr<ProgressWindow> ScriptedOperator::CreateProgressWindow(int dialogId) {
    std::shared_ptr<WindowState> state;
    auto window = StateWindows::Progress(dialogId, self_, WindowCount(), state);
    return Record(std::move(window), std::move(state));
}

bool ScriptedOperator::PumpMessages() {
    ++pumps_;
    events_.push_back({Event::Kind::Pump, pumps_, WindowChange::Created, {}});
    if (!pumpActions_.empty()) {
        // Taken off the queue before it runs, so an action that pumps again starts the next action
        // and not itself, and it may queue further ones.
        std::function<void()> action = std::move(pumpActions_.front());
        pumpActions_.pop_front();
        action();
    }
    // Read after the action, so a QuitAtNextPump made inside it is reported by this same pump;
    // clearing the flag reports each request once.
    const bool quit = quitPending_;
    quitPending_ = false;
    return quit;
}

void ScriptedOperator::Beep() {
    ++beeps_;
    events_.push_back({Event::Kind::Beep, beeps_, WindowChange::Created, {}});
}

void ScriptedOperator::BeginWaitCursor() {
    ++waitDepth_;
    events_.push_back({Event::Kind::WaitCursorOn, waitDepth_, WindowChange::Created, {}});
}

void ScriptedOperator::EndWaitCursor() {
    // An end without a begin keeps the depth at 0 but still enters the record.
    if (waitDepth_ > 0) {
        --waitDepth_;
    }
    events_.push_back({Event::Kind::WaitCursorOff, waitDepth_, WindowChange::Created, {}});
}

void ScriptedOperator::OnWindowChange(int window, WindowChange change, const WindowState& state) {
    // Showing and retitling record the title, and caption changes record both captions; other
    // changes carry the status text, even where the text itself didn't change.
    std::string text = change == WindowChange::Shown ? state.title : state.text;
    if (change == WindowChange::Title) {
        text = state.title;
    } else if (change == WindowChange::ButtonCaptions) {
        text = state.okCaption + "|" + state.abortCaption;
    }
    events_.push_back({Event::Kind::Window, window, change, std::move(text)});
}

} // namespace velloran::op
