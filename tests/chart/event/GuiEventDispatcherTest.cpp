// Event delivery: registration order, duplicates, unknown names, the move record.
#include "chart/event/GuiEventDispatcher.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace velloran::chart;

// Writes "<who>:<event>" into a shared log for every event it hears.
class LoggingListener : public IGuiEventListener {
public:
    // The log is kept by reference, so it has to outlive the listener. Giving two listeners the
    // same log is what makes the order between them visible.
    LoggingListener(std::string who, std::vector<std::string>& log)
        : m_who(std::move(who)), m_log(log) {}
    const CMarkerMoveRecord* lastMove = nullptr;
    // Holds the record by value because the event carries only a pointer packed into an integer.
    // The tests read it after the dispatcher has returned, when a record passed as a temporary is
    // already gone.
    CMarkerMoveRecord moveCopy;
    // One-shot hook that runs inside the first event heard, while the dispatcher is still
    // delivering. A test uses it to change the listener list in mid-delivery.
    std::function<void()> onFirst;

    void OnPlotActivated(std::int32_t, std::intptr_t) override { Log("OnPlotActivated"); }
    void OnScaleChanged(std::int32_t, std::intptr_t) override { Log("OnScaleChanged"); }
    void OnPlotTraceInserted(std::int32_t, std::intptr_t) override { Log("OnPlotTraceInserted"); }
    void OnPlotTraceDeleted(std::int32_t, std::intptr_t) override { Log("OnPlotTraceDeleted"); }
    void OnTraceActivated(std::int32_t, std::intptr_t) override { Log("OnTraceActivated"); }
    void OnTracePlotFormatChanged(std::int32_t, std::intptr_t) override {
        Log("OnTracePlotFormatChanged");
    }
    void OnMarkerActivated(std::int32_t, std::intptr_t) override { Log("OnMarkerActivated"); }
    void OnMarkerTurnedOn(std::int32_t, std::intptr_t) override { Log("OnMarkerTurnedOn"); }
    void OnMarkerTurnedOff(std::int32_t, std::intptr_t) override { Log("OnMarkerTurnedOff"); }
    // The argument must be a packed record pointer, since it is dereferenced without a check.
    // Firing a move event with 0 at this listener would read through null, whereas the other
    // handlers ignore both arguments.
    void OnMarkerMoved(std::int32_t, std::intptr_t b) override {
        Log("OnMarkerMoved");
        moveCopy = *MarkerMoveFromArgument(b);
    }
    void OnMarkerMoving(std::int32_t, std::intptr_t b) override {
        Log("OnMarkerMoving");
        moveCopy = *MarkerMoveFromArgument(b);
    }

private:
    void Log(const char* event) {
        m_log.push_back(m_who + ":" + event);
        // The event is logged before the hook runs, so anything the hook triggers appears later in
        // the log.
        if (onFirst) {
            // The hook is moved out and the member cleared before the call, so a nested event that
            // comes back into this method cannot run it a second time. The explicit nullptr is
            // needed because a moved-from std::function is left in an unspecified state.
            auto f = std::move(onFirst);
            onFirst = nullptr;
            f();
        }
    }
    std::string m_who;
    std::vector<std::string>& m_log;
};

// Written out as literals instead of using the kOn... constants, so the exact spelling accepted by
// Fire is pinned. There is one name for each of the eleven handlers above, and a new event needs
// both.
const std::vector<std::string> kNames{
    "OnPlotActivated",    "OnScaleChanged",   "OnPlotTraceInserted",
    "OnPlotTraceDeleted", "OnTraceActivated", "OnTracePlotFormatChanged",
    "OnMarkerActivated",  "OnMarkerTurnedOn", "OnMarkerTurnedOff",
    "OnMarkerMoved",      "OnMarkerMoving"};

TEST(GuiEventDispatcher, EveryEventReachesTheListenersInRegistrationOrder) {
    std::vector<std::string> log;
    LoggingListener view("view", log), frame("frame", log);
    CGuiEventDispatcher d;
    d.AddListener(&view);
    d.AddListener(&frame);
    CMarkerMoveRecord move;
    for (const std::string& name : kNames) {
        log.clear();
        // Each name gets a real record, because the list includes the two move events whose
        // handlers dereference the argument.
        d.Fire(name, 0, MarkerMoveArgument(move));
        EXPECT_EQ(log, (std::vector<std::string>{"view:" + name, "frame:" + name}));
    }
}

TEST(GuiEventDispatcher, DuplicatesAndNullAreIgnored) {
    std::vector<std::string> log;
    LoggingListener view("view", log);
    CGuiEventDispatcher d;
    d.AddListener(&view);
    d.AddListener(&view);
    d.AddListener(nullptr);
    // Three calls leave one entry: the repeat and the null are both dropped. The event below then
    // shows that the single entry is also delivered to once.
    EXPECT_EQ(d.GetListeners().size(), 1u);
    d.Fire(kOnScaleChanged, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"view:OnScaleChanged"}));
}

TEST(GuiEventDispatcher, AMutedDispatcherDeliversNothing) {
    std::vector<std::string> log;
    LoggingListener view("view", log);
    CGuiEventDispatcher d;
    d.AddListener(&view);
    d.Mute();
    d.Fire(kOnPlotTraceDeleted, 0, 0);
    EXPECT_TRUE(log.empty());
}

TEST(GuiEventDispatcher, UnknownNamesDoNothing) {
    std::vector<std::string> log;
    LoggingListener view("view", log);
    CGuiEventDispatcher d;
    d.AddListener(&view);
    // Near misses show that matching is exact: a lower-case letter, an empty name and a trailing
    // space all fail to match. If the trailing space were trimmed, the 0 argument would reach a
    // handler that dereferences it.
    for (const char* name : {"OnPlotactivated", "", "OnMarkerMoved ", "Redraw"})
        d.Fire(name, 0, 0);
    EXPECT_TRUE(log.empty());
}

TEST(GuiEventDispatcher, AListenerAddedDuringDeliveryWaitsForTheNextEvent) {
    std::vector<std::string> log;
    LoggingListener view("view", log), late("late", log);
    CGuiEventDispatcher d;
    d.AddListener(&view);
    // Runs from within the first Fire below, so the list grows while that delivery is in progress.
    view.onFirst = [&] { d.AddListener(&late); };
    d.Fire(kOnPlotActivated, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"view:OnPlotActivated"}));
    d.Fire(kOnPlotActivated, 0, 0);
    // By now the log holds view, view, late: the late listener missed the first event and comes
    // after view in the second.
    EXPECT_EQ(log.back(), "late:OnPlotActivated");
}

TEST(GuiEventDispatcher, MarkerMovesCarryTheirRecord) {
    std::vector<std::string> log;
    LoggingListener view("view", log);
    CGuiEventDispatcher d;
    d.AddListener(&view);
    // The checks below fix the field order of the braces: trace, marker, new position, previous
    // position.
    d.FireMarkerMoved({7, 3, 2.5e9, 1.5e9});
    EXPECT_EQ(view.moveCopy.traceId, 7);
    EXPECT_EQ(view.moveCopy.markerIndex, 3);
    EXPECT_EQ(view.moveCopy.newPosition, 2.5e9);
    EXPECT_EQ(view.moveCopy.previousPosition, 1.5e9);
    d.FireMarkerMoving({8, 0, 3e9, 0});
    // A changed trace id proves the second event delivered its own record and not the one left
    // from the first.
    EXPECT_EQ(view.moveCopy.traceId, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"view:OnMarkerMoved", "view:OnMarkerMoving"}));
}

} // namespace
