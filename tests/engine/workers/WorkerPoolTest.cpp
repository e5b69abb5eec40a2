// The engine's kept worker threads behind ParallelFor and BackgroundFor: every index once,
// whatever the count; a task's exception reaches the caller; loops inside loops, loops from
// several threads at once and loops in a forked child all finish.

#include "engine/models/ParallelFor.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using velloran::engine::BackgroundFor;
using velloran::engine::ParallelFor;

// How many times each index of [0, count) was visited by one ParallelFor.
std::vector<int> Visits(int count) {
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(count));
    ParallelFor(count, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            hits[static_cast<std::size_t>(i)].fetch_add(1);
        }
    });
    std::vector<int> out;
    for (const auto& h : hits) {
        out.push_back(h.load());
    }
    return out;
}

TEST(WorkerPool, EveryIndexOnceWhateverTheCount) {
    for (int count : {0, 1, 8191, 8192, 16384, 16385, 100001, 1000003}) {
        SCOPED_TRACE(count);
        const std::vector<int> v = Visits(count);
        ASSERT_EQ(static_cast<int>(v.size()), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(v[static_cast<std::size_t>(i)], 1) << "index " << i;
        }
    }
}

TEST(WorkerPool, ATaskThrowingReachesTheCallerAndThePoolGoesOn) {
    const int n = 200000;
    EXPECT_THROW(ParallelFor(n,
                             [](int begin, int end) {
                                 if (begin <= 150000 && 150000 < end) {
                                     throw std::runtime_error("bad point");
                                 }
                             }),
                 std::runtime_error);
    // The slices that did not throw have all finished before the throw reached here, and the
    // workers take the next loop.
    EXPECT_EQ(Visits(n), std::vector<int>(n, 1));

    auto failing = [](int begin, int end) {
        if (begin <= 5 && 5 < end) {
            throw std::logic_error("first slice");
        }
    };
    BackgroundFor<decltype(failing)> running(n, failing);
    EXPECT_THROW(running.Wait(), std::logic_error);
}

TEST(WorkerPool, ALoopInsideALoopFinishes) {
    const int outer = 100000;
    std::atomic<long> inner{0};
    ParallelFor(outer, [&](int begin, int end) {
        // A worker waiting for tasks queued behind its own would never return.
        ParallelFor(50000, [&](int b, int e) { inner.fetch_add(e - b); });
        (void)begin;
        (void)end;
    });
    EXPECT_GT(inner.load(), 0);
    EXPECT_EQ(inner.load() % 50000, 0);
}

TEST(WorkerPool, LoopsFromSeveralThreadsAtOnceEachGetTheirOwnResult) {
    const int n = 120000;
    std::vector<std::vector<double>> results(6);
    std::vector<std::thread> callers;
    for (std::size_t c = 0; c < results.size(); ++c) {
        callers.emplace_back([&results, c] {
            for (int round = 0; round < 5; ++round) {
                std::vector<double>& r = results[c];
                r.assign(static_cast<std::size_t>(n), -1.0);
                ParallelFor(n, [&](int begin, int end) {
                    for (int i = begin; i < end; ++i) {
                        r[static_cast<std::size_t>(i)] = static_cast<double>(c) * n + i;
                    }
                });
            }
        });
    }
    for (std::thread& t : callers) {
        t.join();
    }
    for (std::size_t c = 0; c < results.size(); ++c) {
        for (int i = 0; i < n; i += 997) {
            ASSERT_EQ(results[c][static_cast<std::size_t>(i)], static_cast<double>(c) * n + i);
        }
    }
}

TEST(WorkerPool, TheCallerWorksWhileABackgroundLoopRuns) {
    const int n = 300000;
    std::vector<int> marks(static_cast<std::size_t>(n), 0);
    auto body = [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            marks[static_cast<std::size_t>(i)] = 1;
        }
    };
    BackgroundFor<decltype(body)> running(n, body);
    // A loop of the caller's own meanwhile does not wait behind the background slices.
    EXPECT_EQ(Visits(50000), std::vector<int>(50000, 1));
    running.Wait();
    EXPECT_EQ(marks, std::vector<int>(static_cast<std::size_t>(n), 1));
}

TEST(WorkerPool, AForkedChildHasNoWorkersAndStillFinishes) {
    EXPECT_EQ(Visits(100000), std::vector<int>(100000, 1)); // the parent's workers are running
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20); // a hang ends the child instead of the test run
        const std::vector<int> v = Visits(100000);
        ::_exit(v == std::vector<int>(100000, 1) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

namespace {
// The pool sizes itself once, on first use, from the cores the process may run on. A death
// test in the threadsafe style runs in a freshly started copy of this program, where the pool
// is not made yet: there the mask is narrowed to two cores first.
TEST(WorkerPoolAffinity, ThreadsFollowTheAffinityMaskNotTheMachine) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    if (CPU_COUNT(&allowed) < 3) {
        GTEST_SKIP() << "needs three cores to narrow the mask to two";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t two;
            CPU_ZERO(&two);
            int kept = 0;
            for (int c = 0; c < CPU_SETSIZE && kept < 2; ++c) {
                if (CPU_ISSET(c, &allowed)) {
                    CPU_SET(c, &two);
                    ++kept;
                }
            }
            if (sched_setaffinity(0, sizeof(two), &two) != 0) {
                std::_Exit(2);
            }
            const int threads = velloran::engine::WorkerPool::Shared().Threads();
            std::fprintf(stderr, "threads %d\n", threads);
            std::_Exit(threads == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "threads 2");
}
} // namespace
