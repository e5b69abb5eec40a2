#pragma once
// Runs body(begin, end) over [0, count) in contiguous slices on the engine's worker threads
// when the count is large enough to pay for them, else on the calling thread. The slices are
// independent, so the result does not depend on how many threads ran.

#include "engine/models/WorkerPool.h"

#include <algorithm>

namespace velloran::engine {

namespace parallel_detail {
constexpr int kPointsPerSlice = 4096;
// The slices a count is cut into; 1 runs it on the calling thread. Two a worker, so that a
// worker held up elsewhere does not keep the whole loop waiting.
inline int Slices(int count) {
    const int threads = WorkerPool::Shared().Threads();
    if (threads < 2) {
        return 1;
    }
    return std::clamp(count / kPointsPerSlice, 1, 2 * threads);
}

template <typename Body> struct Sliced {
    Body* body;
    int count;
    int slice;
    static void Run(void* context, int k) {
        const Sliced& s = *static_cast<const Sliced*>(context);
        const int begin = std::min(s.count, k * s.slice);
        (*s.body)(begin, std::min(s.count, begin + s.slice));
    }
};
} // namespace parallel_detail

// The calling thread only waits: it writes nothing near the body the workers read.
template <typename Body> void ParallelFor(int count, Body body) {
    const int slices = parallel_detail::Slices(count);
    if (slices <= 1) {
        body(0, count);
        return;
    }
    parallel_detail::Sliced<Body> sliced{&body, count, (count + slices - 1) / slices};
    WorkerPool::Group group;
    WorkerPool::Shared().Start(group, &parallel_detail::Sliced<Body>::Run, &sliced, slices);
    group.Wait();
}

// The same slices, all on the workers, so that the calling thread can do other work
// meanwhile; Wait (or the destructor) returns once they are done. A count too small for
// threads runs at once on the calling thread. The body must outlive the object.
template <typename Body> class BackgroundFor {
public:
    BackgroundFor(int count, Body& body) {
        const int slices = parallel_detail::Slices(count);
        if (slices <= 1) {
            body(0, count);
            return;
        }
        sliced_ = {&body, count, (count + slices - 1) / slices};
        WorkerPool::Shared().Start(group_, &parallel_detail::Sliced<Body>::Run, &sliced_, slices);
    }
    BackgroundFor(const BackgroundFor&) = delete;
    BackgroundFor& operator=(const BackgroundFor&) = delete;
    ~BackgroundFor() { group_.WaitQuietly(); }

    void Wait() { group_.Wait(); }

private:
    parallel_detail::Sliced<Body> sliced_{};
    WorkerPool::Group group_;
};

} // namespace velloran::engine
