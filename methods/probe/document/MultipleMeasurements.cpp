/*
 * Runs a timed measurement series across two threads. Start launches the worker, which goes round
 * in Run: pause, measure, then the optional file and memory trace. A document step passes through
 * OnUiThread into pending_; the next Tick on the UI thread takes it and runs it while the worker
 * waits on changed_. Tick also counts the pause down and joins the ended worker, so a series moves
 * on only while Tick keeps being called. Progress and the stop request travel in atomics, while
 * mutex_ guards the handed-over step.
 */
#include "methods/probe/document/MultipleMeasurements.h"

#include "methods/probe/document/VovurAutomation.h"
#include "methods/probe/document/VovurDoc.h"
#include "platform/text/Printf.h"

#include <chrono>
#include <cmath>

namespace vovur {

namespace {

constexpr auto kSlice = std::chrono::milliseconds(50);

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string RunFileName(const std::string& path, int i) {
    // Only a dot of the file's own name counts: one in a folder name would put the run's file
    // into another folder.
    const std::size_t slash = path.find_last_of('/');
    // For "a.b/run" and run 2 the last dot lies before the slash, so the result is "a.b/run2".
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + std::to_string(i);
    return path.substr(0, dot) + std::to_string(i) + path.substr(dot);
}

std::int64_t TotalRequired(int points, std::int64_t interval, int count) {
    // The fraction is cut off: 201 points, interval 10 and count 3 give (10.05 + 10) x 3 = 60.15,
    // so 60.
    return static_cast<std::int64_t>((points * 0.05 + static_cast<double>(interval)) * count);
}

std::string TimeSpanText(std::int64_t seconds, bool withDays) {
    if (seconds < 0)
        seconds = 0;
    // 90061 seconds split into 1 day, 1 hour, 1 minute and 1 second: "1 Days : 01 Hrs : 01 Mins :
    // 01 Secs".
    const std::int64_t days = seconds / 86400;
    const int h = static_cast<int>(seconds / 3600 % 24);
    const int m = static_cast<int>(seconds / 60 % 60);
    const int s = static_cast<int>(seconds % 60);
    using velloran::text::Sprintf;
    return withDays ? Sprintf("%d Days : %02d Hrs : %02d Mins : %02d Secs", static_cast<int>(days),
                              h, m, s)
                    : Sprintf("%02d Hrs : %02d Mins : %02d Secs", h, m, s);
}

// The steps keep a reference to the document, which must therefore outlive this object.
MultipleMeasurements::MultipleMeasurements(CVovurDoc& document)
    : MultipleMeasurements(
          Steps{[&document] { return document.TriggerProbe() == 0; },
                [&document](const std::string& path) { return document.WriteProbeDataFile(path); },
                [&document](const std::string& name) {
                    VovurAutomation api(document);
                    std::vector<velloran::automation::Value> args{
                        velloran::automation::Value::String(name)};
                    std::int32_t result = 0;
                    // Member 33 is DataToMemory, so a run's memory trace is made the same way as
                    // for an automation caller.
                    api.Invoke(33, args, result);
                }}) {}

MultipleMeasurements::MultipleMeasurements(Steps steps) : steps_(std::move(steps)) {}

MultipleMeasurements::~MultipleMeasurements() {
    Stop();
    if (worker_.joinable())
        worker_.join();
}

bool MultipleMeasurements::Start(int count, std::int64_t interval, const std::string& path,
                                 bool memories, std::int64_t totalRequired) {
    // An ended worker stays joinable until Tick joins it, so a new series is refused until then.
    if (worker_.joinable())
        return false;
    count_ = count;
    interval_ = interval;
    path_ = path;
    memories_ = memories;
    remaining_ = static_cast<double>(totalRequired);
    completed_ = 0;
    failed_ = 0;
    ended_ = false;
    running_ = true;
    // Started last: path_ and memories_ are plain fields, and the worker may read them only
    // because they were written before the thread began.
    worker_ = std::thread([this] { Run(); });
    return true;
}

void MultipleMeasurements::Stop() {
    running_ = false;
    changed_.notify_all();
}

bool MultipleMeasurements::OnUiThread(std::function<void()> step) {
    std::unique_lock lock(mutex_);
    pending_ = std::move(step);
    pendingDone_ = false;
    pendingTaken_ = false;
    // A step the UI thread has taken is waited for even after Stop: it uses this frame.
    changed_.wait(lock, [this] { return pendingDone_ || (!running_ && !pendingTaken_); });
    if (!pendingDone_) {
        pending_ = nullptr; // stopped before the UI thread took it
        return false;
    }
    return true;
}

bool MultipleMeasurements::Tick(double elapsed) {
    std::function<void()> step;
    {
        std::lock_guard lock(mutex_);
        // Taken under the lock but run outside it, since a measurement can be long; pendingTaken_
        // tells a stopped worker that it must still wait.
        step = std::move(pending_);
        pending_ = nullptr;
        pendingTaken_ = static_cast<bool>(step);
    }
    if (step) {
        step();
        {
            std::lock_guard lock(mutex_);
            pendingDone_ = true;
        }
        changed_.notify_all();
    }
    if (waiting_)
        countdown_ = std::max(0.0, countdown_ - elapsed);
    remaining_ = std::max(0.0, remaining_ - elapsed);
    // ended_ is the worker's last write, so this join does not hold up the UI thread.
    if (ended_ && worker_.joinable())
        worker_.join();
    return worker_.joinable();
}

void MultipleMeasurements::Run() {
    const int count = count_;
    for (int i = 1; i <= count; ++i) {
        const double t0 = Now();
        // Set before waiting_, or a Tick in between would count down the previous run's leftover.
        countdown_ = static_cast<double>(interval_.load());
        waiting_ = true;
        while (countdown_ > 0) {
            if (!running_)
                break;
            std::this_thread::sleep_for(kSlice);
        }
        waiting_ = false;
        if (!running_)
            break;
        bool measured = false;
        bool stepped = OnUiThread([this, &measured] { measured = steps_.measure(); });
        // A step that was not carried out means Stop, not failure; failed_ is set only when the
        // measurement itself reported false.
        if (stepped && !measured) {
            failed_ = i;
            break;
        }
        const std::string memory = "Mem" + std::to_string(i);
        if (stepped && !path_.empty()) {
            const std::string file = RunFileName(path_, i);
            bool written = false;
            stepped = OnUiThread([this, &file, &written] { written = steps_.writeFile(file); });
            if (stepped && !written) {
                failed_ = i;
                break;
            }
        }
        if (stepped && memories_)
            stepped = OnUiThread([this, &memory] { steps_.toMemory(memory); });
        if (!stepped)
            break;
        completed_ = i;
        // Estimated from this run's own length, pause included: after run 2 of 5 that took 12 s, 3
        // x 12 = 36 s remain.
        remaining_ = (count - i) * (Now() - t0);
        if (!running_)
            break;
    }
    running_ = false;
    ended_ = true;
}

} // namespace vovur
