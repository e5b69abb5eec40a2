#pragma once
// Runs body(begin, end) over [0, count) in contiguous slices on the machine's cores when the
// count is large enough to pay for the threads, else on the calling thread. The slices are
// independent, so the result does not depend on how many threads ran.

#include <algorithm>
#include <thread>
#include <vector>

namespace velloran::engine {

namespace parallel_detail {
constexpr int kPointsPerThread = 16384;
inline int Threads(int count) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(count / kPointsPerThread, 1, std::min(cores, 16));
}
} // namespace parallel_detail

template <typename Body> void ParallelFor(int count, Body body) {
    const int threads = parallel_detail::Threads(count);
    if (threads <= 1) {
        body(0, count);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads - 1));
    const int slice = (count + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int begin = std::min(count, t * slice);
        const int end = std::min(count, begin + slice);
        workers.emplace_back([&body, begin, end] { body(begin, end); });
    }
    body(0, std::min(count, slice));
    for (std::thread& w : workers) {
        w.join();
    }
}

// The same slices, all on other threads, so that the calling thread can do other work
// meanwhile; Wait (or the destructor) joins them. A count too small for threads runs at once
// on the calling thread. The body must outlive the object.
template <typename Body> class BackgroundFor {
public:
    BackgroundFor(int count, Body& body) {
        const int threads = parallel_detail::Threads(count);
        if (threads <= 1) {
            body(0, count);
            return;
        }
        workers_.reserve(static_cast<std::size_t>(threads));
        const int slice = (count + threads - 1) / threads;
        for (int t = 0; t < threads; ++t) {
            const int begin = std::min(count, t * slice);
            const int end = std::min(count, begin + slice);
            workers_.emplace_back([&body, begin, end] { body(begin, end); });
        }
    }
    BackgroundFor(const BackgroundFor&) = delete;
    BackgroundFor& operator=(const BackgroundFor&) = delete;
    ~BackgroundFor() { Wait(); }

    void Wait() {
        for (std::thread& w : workers_) {
            w.join();
        }
        workers_.clear();
    }

private:
    std::vector<std::thread> workers_;
};

} // namespace velloran::engine
