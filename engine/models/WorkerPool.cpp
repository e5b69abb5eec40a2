#include "engine/models/WorkerPool.h"

#include <algorithm>
#include <sched.h>
#include <unistd.h>

namespace velloran::engine {

namespace {
thread_local bool onWorker = false;
thread_local bool callerOnly = false;
constexpr unsigned kMaxThreads = 16;

// The cores this process may run on: under an affinity mask (taskset, a container's cpuset)
// fewer than the machine has, and threads beyond them only take turns on the same cores.
unsigned UsableCores() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof(mask), &mask) == 0) {
        const int count = CPU_COUNT(&mask);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    return std::thread::hardware_concurrency();
}
} // namespace

// Never destroyed: its workers sleep until the process ends, so neither the static
// destructors nor the exit of a forked child, which has none of them, join threads.
WorkerPool& WorkerPool::Shared() {
    static WorkerPool* const pool = new WorkerPool;
    return *pool;
}

WorkerPool::WorkerPool() : owner_(static_cast<long>(::getpid())) {
    const unsigned n = std::clamp(UsableCores(), 1u, kMaxThreads);
    if (n < 2) {
        return; // one core: the caller's own thread does it all
    }
    threads_.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

WorkerPool::CallerOnly::CallerOnly() : kept_(callerOnly) {
    callerOnly = true;
}

WorkerPool::CallerOnly::~CallerOnly() {
    callerOnly = kept_;
}

int WorkerPool::Threads() const {
    if (onWorker || callerOnly || static_cast<long>(::getpid()) != owner_) {
        return 0;
    }
    return static_cast<int>(threads_.size());
}

void WorkerPool::Start(Group& group, Task task, void* context, int count) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        group.pool_ = this;
        group.pending_ += count;
        for (int k = 0; k < count; ++k) {
            items_.push_back({task, context, k, &group});
        }
    }
    queued_.notify_all();
}

void WorkerPool::Run(std::unique_lock<std::mutex>& lock, const Item& item) {
    lock.unlock();
    std::exception_ptr error;
    try {
        item.task(item.context, item.index);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (error && !item.group->error_) {
        item.group->error_ = error;
    }
    // Under the lock, so that the waiter cannot see zero and free the group before this
    // thread is done with it.
    if (--item.group->pending_ == 0) {
        finished_.notify_all();
    }
}

void WorkerPool::Work() {
    onWorker = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return !items_.empty(); });
        const Item item = items_.front();
        items_.pop_front();
        Run(lock, item);
    }
}

// The waiter runs its own group's queued tasks rather than wait behind other groups' work.
void WorkerPool::Wait(Group& group) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (group.pending_ > 0) {
        const auto own = std::find_if(items_.begin(), items_.end(),
                                      [&group](const Item& i) { return i.group == &group; });
        if (own == items_.end()) {
            finished_.wait(lock);
            continue;
        }
        const Item item = *own;
        items_.erase(own);
        Run(lock, item);
    }
}

void WorkerPool::Group::Wait() {
    WaitQuietly();
    if (error_) {
        std::exception_ptr e = error_;
        error_ = nullptr;
        std::rethrow_exception(e);
    }
}

void WorkerPool::Group::WaitQuietly() {
    if (pool_ != nullptr) {
        pool_->Wait(*this);
    }
}

} // namespace velloran::engine
