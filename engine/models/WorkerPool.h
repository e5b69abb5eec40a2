#pragma once
// The engine's worker threads: started on first use and kept, because starting threads for
// every long loop cost more than the loop's own work on some machines.

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velloran::engine {

class WorkerPool {
public:
    using Task = void (*)(void* context, int index);

    // Tasks started together; Wait returns once every one has run and rethrows the first
    // exception a task threw. A group must not be destroyed before it has been waited for.
    class Group {
    public:
        Group() = default;
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
        ~Group() { WaitQuietly(); }
        void Wait();
        void WaitQuietly();

    private:
        friend class WorkerPool;
        WorkerPool* pool_ = nullptr;
        int pending_ = 0;
        std::exception_ptr error_;
    };

    // While one lives, the loops the thread that made it starts run on that thread alone: what
    // a loop gives must not depend on how many threads ran it, and this is how that is checked.
    class CallerOnly {
    public:
        CallerOnly();
        ~CallerOnly();
        CallerOnly(const CallerOnly&) = delete;
        CallerOnly& operator=(const CallerOnly&) = delete;

    private:
        bool kept_;
    };

    static WorkerPool& Shared();

    // The threads tasks can run on from here: 0 on a worker (a task waiting for tasks queued
    // behind it would wait for ever), under a CallerOnly and in a forked child, which has none
    // of them.
    int Threads() const;
    // Queues task(context, k) for k in [0, count) under group; count 1 or more.
    void Start(Group& group, Task task, void* context, int count);

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    WorkerPool();
    struct Item {
        Task task;
        void* context;
        int index;
        Group* group;
    };
    void Work();
    void Run(std::unique_lock<std::mutex>& lock, const Item& item);
    void Wait(Group& group);

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<Item> items_;
    std::vector<std::thread> threads_;
    long owner_ = 0; // the process that started the threads
};

} // namespace velloran::engine
