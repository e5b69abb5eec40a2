#pragma once
// "Multiple Measurements": a timed series of probe measurements on a worker thread. The
// worker keeps the time (the pause before each measurement) and decides what comes next; every
// step that touches the document (the measurement, its data file, its memory trace) is carried
// out on the UI thread, which runs the step the worker asks for at its next Tick (the dialog's
// 100 ms timer). The fields the two threads share are single atomic values.
//
// Stop takes effect within one tick while the worker waits; during a measurement, once it
// ends. A failed measurement ends the series, and Failed() names the run.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CVovurDoc;

namespace vovur {

// The data file of run i: before the last '.' of the file name, i, then the rest ("run.prn"
// gives "run1.prn"); a name without '.' gets i appended. The folder never changes.
std::string RunFileName(const std::string& path, int i);
// (points x 0.05 + interval) x count, in whole seconds.
std::int64_t TotalRequired(int points, std::int64_t interval, int count);
// "%D Days : %H Hrs : %M Mins : %S Secs" with two-digit hours, minutes and seconds.
std::string TimeSpanText(std::int64_t seconds, bool withDays = true);

class MultipleMeasurements {
public:
    // The document's steps; the defaults are the document's own operations.
    struct Steps {
        std::function<bool()> measure;                     // true when it measured
        std::function<bool(const std::string&)> writeFile; // the active channel's .prn
        std::function<void(const std::string&)> toMemory;  // a memory trace of that name
    };
    explicit MultipleMeasurements(CVovurDoc& document);
    explicit MultipleMeasurements(Steps steps);
    // Stops a running series and waits for its worker.
    ~MultipleMeasurements();
    MultipleMeasurements(const MultipleMeasurements&) = delete;
    MultipleMeasurements& operator=(const MultipleMeasurements&) = delete;

    // Starts a series (false while one runs): count 1..9999 measurements, each after a pause
    // of interval seconds; with a path each run's file; with memories each run's memory trace.
    bool Start(int count, std::int64_t interval, const std::string& path, bool memories,
               std::int64_t totalRequired);
    void Stop();
    // On the UI thread, every 100 ms: carries out the step the worker waits for, counts the
    // pause down. False once the worker has ended (it is then joined).
    bool Tick(double elapsedSeconds);

    bool Running() const { return running_; }
    bool Active() const { return worker_.joinable(); }
    int Completed() const { return completed_; }
    int Count() const { return count_; }
    bool Waiting() const { return waiting_; }
    double Countdown() const { return countdown_; }
    double Remaining() const { return remaining_; }
    // The run that failed; 0 when none did.
    int Failed() const { return failed_; }

private:
    void Run();
    // Hands step to the UI thread and waits for it; false when the series was stopped first.
    bool OnUiThread(std::function<void()> step);

    Steps steps_;
    std::atomic<int> count_{0};
    std::atomic<int> completed_{0};
    std::atomic<std::int64_t> interval_{0};
    std::atomic<double> countdown_{0};
    std::atomic<bool> waiting_{false};
    std::atomic<bool> running_{false};
    std::atomic<double> remaining_{0};
    std::atomic<int> failed_{0};
    std::string path_;
    bool memories_ = false;
    std::thread worker_;
    std::atomic<bool> ended_{false};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> pending_; // guarded by mutex_
    bool pendingTaken_ = false;     // guarded by mutex_
    bool pendingDone_ = false;      // guarded by mutex_
};

} // namespace vovur
