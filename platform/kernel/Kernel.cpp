/*
 * Runs one thread for timed calls at dispatch level and one for queued work, on a real or a
 * virtual clock. Timers and one-shot calls share entries_, from which timerLoop takes the earliest
 * due entry and runs it unlocked. Waiters block in waitUntil, which on virtual time moves the
 * clock itself through idleAdvance once nothing is busy. Code that holds both mutexes takes
 * workMutex_ before timerMutex_.
 */
#include "platform/kernel/Kernel.h"

#include "platform/kernel/Irql.h"
#include "platform/kernel/Timer.h"

#include <algorithm>

namespace velloran::kernel {

namespace {
// Real time a virtual wait gives other threads to make progress before time moves on.
constexpr auto kGrace = std::chrono::milliseconds(20);
} // namespace

Kernel::Kernel() : clock_(clock::realClock()) {
    timerThread_ = std::thread([this] { timerLoop(); });
    workThread_ = std::thread([this] { workLoop(); });
}

Kernel::Kernel(clock::VirtualClock& virtualTime) : clock_(virtualTime), virtual_(&virtualTime) {
    timerThread_ = std::thread([this] { timerLoop(); });
    workThread_ = std::thread([this] { workLoop(); });
}

Kernel::~Kernel() {
    {
        std::lock_guard lock(timerMutex_);
        stopping_ = true;
    }
    timerCv_.notify_all();
    { std::lock_guard lock(workMutex_); }
    // Passing through workMutex_ first means the work thread has either yet to test stopping_ or
    // is already asleep, so this notify is not lost.
    workCv_.notify_all();
    timerThread_.join();
    workThread_.join();
}

void Kernel::advance(clock::Duration d) {
    if (virtual_)
        virtual_->advance(d);
    timerCv_.notify_all();
    settle();
}

bool Kernel::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                       const std::function<bool()>& ready,
                       std::optional<clock::Duration> deadline) {
    for (;;) {
        // Tested before the deadline, so a condition that already holds wins even when the time is
        // up.
        if (ready())
            return true;
        const auto t = now();
        if (deadline && t >= *deadline)
            return false;
        if (!virtual_) {
            if (deadline)
                cv.wait_for(lock, *deadline - t);
            else
                cv.wait(lock);
            continue;
        }
        cv.wait_for(lock, kGrace);
        if (ready())
            return true;
        // The caller's lock is dropped so that a deferred call or work item can take it and make
        // the condition true.
        lock.unlock();
        idleAdvance(deadline);
        lock.lock();
    }
}

void Kernel::idleAdvance(std::optional<clock::Duration> deadline) {
    // Time stands still while the kernel has work in hand: a deferred call that is running or
    // queued work may be what the waiter waits for, however long a loaded machine takes to run
    // it. A work item that waits itself moves time on. Same lock order as the work loop.
    const bool fromWork = std::this_thread::get_id() == workThread_.get_id();
    std::unique_lock work(workMutex_);
    std::unique_lock lock(timerMutex_);
    if (runningCall_ || (!fromWork && (working_ || !work_.empty())))
        return;
    work.unlock();
    // The nearest point wins: with a deadline at 120 s and a timer due at 5 s, the clock moves to
    // 5 s, and the waiter then tests its condition again.
    std::optional<clock::Duration> target = deadline;
    for (const Entry& e : entries_)
        if (!target || e.due < *target)
            target = e.due;
    if (!target)
        return;
    // Reading and moving the clock under timerMutex_ keeps two idle waiters from both adding the
    // same step.
    const auto t = now();
    if (*target > t)
        virtual_->advance(*target - t);
    lock.unlock();
    timerCv_.notify_all();
}

// Arming again replaces the pending entry, so a timer has at most one. The result tells whether
// one was pending; it is false for a timer whose call has already been taken by timerLoop.
bool Kernel::arm(Timer& t, clock::Duration due) {
    bool was;
    {
        std::lock_guard lock(timerMutex_);
        was = std::erase_if(entries_, [&](const Entry& e) { return e.timer == &t; }) > 0;
        entries_.push_back(Entry{due, &t, {}});
    }
    timerCv_.notify_all();
    return was;
}

bool Kernel::disarm(Timer& t) {
    std::lock_guard lock(timerMutex_);
    return std::erase_if(entries_, [&](const Entry& e) { return e.timer == &t; }) > 0;
}

// Complements disarm, which removes a pending entry but does not wait for a call already started.
void Kernel::waitNotRunning(Timer& t) {
    // A deferred call may free its own timer.
    if (std::this_thread::get_id() == timerThread_.get_id())
        return;
    std::unique_lock lock(timerMutex_);
    timerCv_.wait(lock, [&] { return running_ != &t; });
}

void Kernel::schedule(clock::Duration delay, std::function<void()> call) {
    {
        std::lock_guard lock(timerMutex_);
        entries_.push_back(Entry{now() + delay, nullptr, std::move(call)});
    }
    timerCv_.notify_all();
}

void Kernel::timerLoop() {
    std::unique_lock lock(timerMutex_);
    while (!stopping_) {
        const auto t = now();
        // Among equal due times min_element picks the first, so they run in the order they were
        // added.
        auto due = std::min_element(entries_.begin(), entries_.end(),
                                    [](const Entry& a, const Entry& b) { return a.due < b.due; });
        if (due != entries_.end() && due->due <= t) {
            // Taken out of the vector before unlocking, because the call may arm or schedule and
            // so invalidate the iterator.
            Entry e = std::move(*due);
            entries_.erase(due);
            // Null for a one-shot call, which is why runningCall_ is kept as well.
            running_ = e.timer;
            runningCall_ = true;
            lock.unlock();
            {
                DispatchScope atDispatch;
                if (e.timer)
                    e.timer->fire();
                else
                    e.call();
            }
            lock.lock();
            // The timer is not touched after its call, which may have freed it.
            running_ = nullptr;
            runningCall_ = false;
            timerCv_.notify_all();
            continue;
        }
        // On virtual time the loop looks again every real millisecond, since the clock can move
        // without a notify.
        if (due == entries_.end())
            timerCv_.wait(lock);
        else if (virtual_)
            timerCv_.wait_for(lock, std::chrono::milliseconds(1));
        else
            timerCv_.wait_for(lock, due->due - t);
    }
}

void Kernel::queueWork(std::function<void()> work) {
    {
        std::lock_guard lock(workMutex_);
        work_.push_back(std::move(work));
    }
    workCv_.notify_all();
}

void Kernel::workLoop() {
    std::unique_lock lock(workMutex_);
    for (;;) {
        workCv_.wait(lock, [&] {
            std::lock_guard stop(timerMutex_);
            return stopping_ || !work_.empty();
        });
        // Reached with an empty queue only when stopping, so work still queued at shutdown runs
        // first.
        if (work_.empty())
            return;
        auto w = std::move(work_.front());
        work_.pop_front();
        // Set under the same lock as the pop, so settle and idleAdvance never see an item in
        // neither place.
        working_ = true;
        lock.unlock();
        w();
        lock.lock();
        working_ = false;
        workCv_.notify_all();
    }
}

void Kernel::settle() {
    for (;;) {
        {
            std::unique_lock lock(timerMutex_);
            // The wait is bounded because an entry can become due by time alone, with no notify.
            // Entries due later do not hold settle back.
            timerCv_.wait_for(lock, std::chrono::milliseconds(1), [&] {
                const auto t = now();
                return !runningCall_ && std::none_of(entries_.begin(), entries_.end(),
                                                     [&](const Entry& e) { return e.due <= t; });
            });
            const auto t = now();
            if (runningCall_ || std::any_of(entries_.begin(), entries_.end(),
                                            [&](const Entry& e) { return e.due <= t; }))
                continue;
        }
        std::unique_lock lock(workMutex_);
        if (work_.empty() && !working_)
            return;
        workCv_.wait_for(lock, std::chrono::milliseconds(1));
    }
}

} // namespace velloran::kernel
