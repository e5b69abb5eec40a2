#pragma once
// Runs body(begin, end) over [0, count) in contiguous slices on the machine's cores when the
// count is large enough to pay for the threads, else on the calling thread. The slices are
// independent, so the result does not depend on how many threads ran.

#include <algorithm>
#include <thread>
#include <vector>

namespace velloran::engine {

template <typename Body> void ParallelFor(int count, Body body) {
    constexpr int kPointsPerThread = 16384;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::clamp(count / kPointsPerThread, 1, std::min(cores, 16));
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

} // namespace velloran::engine
