// The kernel layer: events and waits on virtual time, timers and their deferred calls,
// requests through a device stack (completion routines, pending, cancel), the pool and
// device interfaces.
#include "platform/kernel/Kernel.h"

#include "platform/kernel/Device.h"
#include "platform/kernel/Event.h"
#include "platform/kernel/Irp.h"
#include "platform/kernel/Timer.h"
#include "platform/kernel/UserFile.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace velloran;
using namespace velloran::kernel;
using namespace std::chrono_literals;

TEST(KernelEvent, SynchronizationLetsOneWaiterThroughNotificationStays) {
    clock::VirtualClock c;
    Kernel k(c);
    Event sync(k, Event::Type::Synchronization, true);
    EXPECT_EQ(sync.wait(0s), STATUS_SUCCESS);
    // The first wait used up the signal, so the second finds none. A limit of 0s polls without
    // letting time pass.
    EXPECT_EQ(sync.wait(0s), STATUS_TIMEOUT);
    Event note(k, Event::Type::Notification, true);
    EXPECT_EQ(note.wait(0s), STATUS_SUCCESS);
    EXPECT_EQ(note.wait(0s), STATUS_SUCCESS);
    note.reset();
    EXPECT_EQ(note.wait(0s), STATUS_TIMEOUT);
}

TEST(KernelEvent, AWaitOnVirtualTimeTakesExactlyItsTimeOut) {
    clock::VirtualClock c;
    Kernel k(c);
    Event e(k, Event::Type::Notification, false);
    const auto t0 = k.now();
    EXPECT_EQ(e.wait(120s), STATUS_TIMEOUT);
    // The clock is virtual, so the two minutes are a jump to the deadline and not a real delay;
    // the equality is exact for that reason.
    EXPECT_EQ(k.now() - t0, 120s);
}

TEST(KernelEvent, ASignalFromAnotherThreadEndsTheWait) {
    clock::VirtualClock c;
    Kernel k(c);
    Event e(k, Event::Type::Notification, false);
    std::thread t([&] { e.set(); });
    // It does not matter whether the thread signals before or after the wait begins, since a
    // notification event stays set.
    EXPECT_EQ(e.wait(), STATUS_SUCCESS);
    t.join();
}

TEST(KernelEvent, AWaitWithoutLimitMovesTimeToTheNextTimer) {
    clock::VirtualClock c;
    Kernel k(c);
    Event e(k, Event::Type::Notification, false);
    // The timer is declared after the event its callback uses, so it is destroyed first.
    Timer t(k, [&] { e.set(); });
    t.set(5s);
    const auto t0 = k.now();
    EXPECT_EQ(e.wait(), STATUS_SUCCESS);
    // The wait has no deadline of its own; the armed timer is what decides how far the clock
    // moves.
    EXPECT_EQ(k.now() - t0, 5s);
}

// A deferred call or work item slower than the waiter's grace (a loaded machine, a sanitizer)
// must not let time run on to the waiter's deadline before it signals.
TEST(KernelEvent, TimeWaitsForADeferredCallOrWorkItemStillRunning) {
    for (const bool asWork : {false, true}) {
        clock::VirtualClock c;
        Kernel k(c);
        Event e(k, Event::Type::Notification, false);
        Timer t(k, [&] {
            auto signal = [&] {
                // This sleep is real time, while the waiter's limits are virtual. If the clock ran
                // on during it, the wait would time out at 10s, not succeed at 2s.
                std::this_thread::sleep_for(200ms);
                e.set();
            };
            if (asWork)
                k.queueWork(signal);
            else
                signal();
        });
        t.set(2s);
        const auto t0 = k.now();
        EXPECT_EQ(e.wait(10s), STATUS_SUCCESS) << (asWork ? "work item" : "deferred call");
        EXPECT_EQ(k.now() - t0, 2s);
        // The waiter can return while the callback is still on its way out of e.set(). Settling
        // comes before the event, timer and kernel it uses are destroyed.
        k.settle();
    }
}

TEST(KernelTimer, FiresOnceAtDispatchLevelAndCanBeCancelled) {
    clock::VirtualClock c;
    Kernel k(c);
    std::atomic<int> fired{0};
    std::atomic<bool> atDispatch{false};
    Timer t(k, [&] {
        ++fired;
        atDispatch = currentIrql() == Irql::Dispatch;
    });
    EXPECT_FALSE(t.set(2s));
    // set() tells whether the timer was already armed: false the first time, true now. The new
    // time replaces the old one, so nothing fires at 2s and the single shot comes at 3s.
    EXPECT_TRUE(t.set(3s)) << "re-armed";
    k.advance(2s);
    EXPECT_EQ(fired.load(), 0);
    k.advance(1s);
    EXPECT_EQ(fired.load(), 1);
    EXPECT_TRUE(atDispatch.load());
    // The timer has already fired, so there is nothing left to cancel. The next cancel finds it
    // armed again, returns true, and the count stays at 1.
    EXPECT_FALSE(t.cancel());
    t.set(1s);
    EXPECT_TRUE(t.cancel());
    k.advance(5s);
    EXPECT_EQ(fired.load(), 1);
}

TEST(KernelTimer, WorkItemsRunAtPassiveLevel) {
    Kernel k;
    std::atomic<bool> passive{false};
    k.queueWork([&] { passive = currentIrql() == Irql::Passive; });
    // The work item runs apart from this call, so the flag is read only after the queue has
    // settled.
    k.settle();
    EXPECT_TRUE(passive.load());
}

TEST(KernelSpinLock, RaisesToDispatchAndRestores) {
    SpinLock lock;
    EXPECT_EQ(currentIrql(), Irql::Passive);
    {
        // The guard's scope sets the time spent at dispatch level; leaving the block restores the
        // former level.
        SpinGuard g(lock);
        EXPECT_EQ(currentIrql(), Irql::Dispatch);
    }
    EXPECT_EQ(currentIrql(), Irql::Passive);
}

TEST(KernelSpinLockDeathTest, AWaitAtDispatchLevelIsAFault) {
    // The threadsafe style runs the test program anew for the dying statement, instead of going on
    // in a forked copy of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Kernel k;
            Event e(k, Event::Type::Notification, false);
            SpinLock lock;
            SpinGuard g(lock);
            e.wait(1s);
        },
        "IRQL fault");
}

TEST(KernelPool, TheNthAllocationFailsAndBlocksAreCountedByTag) {
    Pool pool;
    constexpr PoolTag a = poolTag("AAAA"), b = poolTag("BBBB");
    // The count runs across pool types and tags: p1 and p2 are the first two allocations, p3 is
    // the third and fails. p4 succeeds, so the failure happens once.
    pool.failAt(3);
    void* p1 = pool.allocate(PoolType::NonPaged, 8, a);
    void* p2 = pool.allocate(PoolType::Paged, 8, b);
    void* p3 = pool.allocate(PoolType::NonPaged, 8, a);
    void* p4 = pool.allocate(PoolType::NonPaged, 8, a);
    EXPECT_NE(p1, nullptr);
    EXPECT_NE(p2, nullptr);
    EXPECT_EQ(p3, nullptr);
    EXPECT_NE(p4, nullptr);
    // p1 and p4 carry this tag; the failed p3 is not counted.
    EXPECT_EQ(pool.outstanding(a), 2u);
    EXPECT_EQ(pool.outstanding(PoolType::Paged), 1u);
    pool.free(p1, a);
    pool.free(p2, b);
    pool.free(p4, a);
    EXPECT_EQ(pool.outstanding(), 0u);
    // The first letter goes into the lowest byte: K is 0x4B, U 0x55, S 0x53 and B 0x42, which
    // reads 0x4253554B as a number.
    EXPECT_EQ(poolTag("KUSB"), 0x4253554Bu);
}

namespace {

// Two drivers stacked: the upper sets a completion routine, the lower pends or completes.
struct Stack {
    Stack() : lowerDriver(k), upperDriver(k), lower(k, &lowerDriver), upper(k, &upperDriver) {
        lowerDriver.majorFunction[IRP_MJ_READ] = &Stack::lowerRead;
        upperDriver.majorFunction[IRP_MJ_READ] = &Stack::upperRead;
        // Both devices point back at this one object, so the static dispatch routines can reach
        // the shared record. A Stack must therefore stay where it was built and not be copied.
        lower.extension = this;
        upper.extension = this;
        ioAttachDeviceToDeviceStack(upper, lower);
    }
    // Completes the read at once, or, with pend set, keeps it and leaves a cancel routine as the
    // way to finish it.
    static NtStatus lowerRead(DeviceObject& d, Irp& irp) {
        Stack& s = d.ext<Stack>();
        s.order.push_back("lower");
        if (s.pend) {
            irp.markPending();
            s.held = &irp;
            ioSetCancelRoutine(irp, [](DeviceObject* dev, Irp& r) {
                Stack& st = dev->ext<Stack>();
                // The cancel routine is entered with the cancel spin lock held. It must release
                // the lock, back to the level saved in the request, before completing, because
                // completion calls into the upper driver's routine.
                ioReleaseCancelSpinLock(st.k, r.cancelIrql);
                st.held = nullptr;
                ++st.cancels;
                r.ioStatus.status = STATUS_CANCELLED;
                ioCompleteRequest(r);
            });
            return STATUS_PENDING;
        }
        irp.ioStatus.status = STATUS_SUCCESS;
        // An arbitrary mark that the test looks for afterwards, to see that the result survives
        // the way up the stack.
        irp.ioStatus.information = 7;
        ioCompleteRequest(irp);
        // Returns the constant and does not read the request again, since after completion it may
        // no longer belong to this driver.
        return STATUS_SUCCESS;
    }
    // Passes the read down after hooking its completion. The lower driver's status is returned as
    // it is, so STATUS_PENDING reaches the original caller.
    static NtStatus upperRead(DeviceObject& d, Irp& irp) {
        Stack& s = d.ext<Stack>();
        s.order.push_back("upper");
        // The lower driver is dispatched by its own stack location, so the current one, with its
        // major function, is copied there first.
        irp.copyCurrentToNext();
        irp.setCompletion(
            [](DeviceObject* dev, Irp&, void* ctx) {
                static_cast<Stack*>(ctx)->order.push_back("completion");
                EXPECT_EQ(dev, &static_cast<Stack*>(ctx)->upper);
                // STATUS_MORE_PROCESSING_REQUIRED halts completion at this level, so the
                // originator's onComplete is not reached; STATUS_SUCCESS lets it go on.
                return static_cast<Stack*>(ctx)->stop ? STATUS_MORE_PROCESSING_REQUIRED
                                                      : STATUS_SUCCESS;
            },
            &s, true, true, true);
        return ioCallDriver(*s.lowerDevice(), irp);
    }
    DeviceObject* lowerDevice() { return &lower; }

    // Declared first because the drivers and devices are built from it; it is also destroyed after
    // them.
    Kernel k;
    DriverObject lowerDriver, upperDriver;
    DeviceObject lower, upper;
    std::vector<std::string> order;
    bool pend = false, stop = false;
    Irp* held = nullptr;
    int cancels = 0;
};

} // namespace

TEST(KernelRequest, CompletionRoutinesRunUpTheStackAndMayStopIt) {
    for (bool stop : {false, true}) {
        Stack s;
        s.stop = stop;
        // The attached device on top of lower is upper, whose stack size counts both devices,
        // hence 2 locations.
        Irp* irp = ioAllocateIrp(s.k, ioGetAttachedDevice(s.lower).stackSize);
        ASSERT_NE(irp, nullptr);
        EXPECT_EQ(irp->stackCount(), 2);
        irp->next().major = IRP_MJ_READ;
        bool originator = false;
        irp->onComplete = [&](Irp&) { originator = true; };
        ioCallDriver(s.upper, *irp);
        EXPECT_EQ(s.order, (std::vector<std::string>{"upper", "lower", "completion"}));
        EXPECT_EQ(originator, !stop);
        EXPECT_EQ(irp->ioStatus.information, 7u);
        // The request still belongs to the test in both rounds, as neither driver nor onComplete
        // frees it. The pool must then be empty.
        ioFreeIrp(s.k, irp);
        EXPECT_EQ(s.k.pool().outstanding(), 0u);
    }
}

TEST(KernelRequest, CancelCallsTheCancelRoutineOnce) {
    Stack s;
    s.pend = true;
    Irp* irp = ioAllocateIrp(s.k, 2);
    irp->next().major = IRP_MJ_READ;
    IoStatusBlock result;
    // Keeps a copy of the final status, written when the cancel routine completes the request
    // inside ioCancelIrp.
    irp->onComplete = [&](Irp& r) { result = r.ioStatus; };
    EXPECT_EQ(ioCallDriver(s.upper, *irp), STATUS_PENDING);
    EXPECT_TRUE(ioCancelIrp(s.k, *irp));
    // The first call took the cancel routine out of the request, so the second finds none and
    // returns false, while the cancel flag stays set.
    EXPECT_FALSE(ioCancelIrp(s.k, *irp)) << "the routine was taken";
    EXPECT_EQ(s.cancels, 1);
    EXPECT_EQ(result.status, STATUS_CANCELLED);
    EXPECT_TRUE(irp->cancel.load());
    ioFreeIrp(s.k, irp);
}

TEST(KernelInterfaces, NoticesComeOnceForEachChange) {
    Kernel k;
    std::vector<std::string> seen;
    const int h = k.interfaces().watch(
        [&](DeviceInterfaces::Change c, const std::string& guid, const std::string&) {
            seen.push_back((c == DeviceInterfaces::Change::Arrival ? "+" : "-") + guid);
        });
    DeviceObject pdo(k, nullptr);
    std::string link;
    EXPECT_EQ(k.interfaces().registerInterface(&pdo, "{G}", link), STATUS_SUCCESS);
    // Registering alone does not enable an interface, so it is not listed and no notice has been
    // sent yet.
    EXPECT_TRUE(k.interfaces().enabled("{G}").empty());
    k.interfaces().setState(link, true);
    // Setting the same state again is not a change, so seen holds a single arrival.
    k.interfaces().setState(link, true);
    EXPECT_EQ(k.interfaces().device(link), &pdo);
    k.interfaces().setState(link, false);
    EXPECT_EQ(k.interfaces().device(link), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"+{G}", "-{G}"}));
    EXPECT_EQ(k.interfaces().setState("nothing", true), STATUS_INVALID_PARAMETER);
    // The callback writes into the local vector, so it is withdrawn while that still exists.
    k.interfaces().unwatch(h);
    std::unique_ptr<UserFile> f;
    // The link is still registered but was disabled above, and opening it must fail as if the
    // device were gone.
    EXPECT_EQ(UserFile::open(k, link, f), STATUS_NO_SUCH_DEVICE);
}
