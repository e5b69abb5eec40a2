// The "Marker" dialog's rules over a real chart model and its traces: what a slot shows,
// which undoable step each control records, what it changes and that undo takes it back.

#include "chart/marker/ui/MarkerDialogRules.h"

#include "chart/marker/Marker.h"
#include "chart/markercmd/MarkerCommandTarget.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/command/CommandHistory.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The chart view's marker operations, by trace id, on one chart.
class ChartTarget : public IMarkerCommandTarget {
public:
    // Both arguments are kept as references, so the chart and the screen must outlive the target.
    explicit ChartTarget(CPlotModel& chart, CScreenTraceMgr& screen)
        : chart(chart), screen(screen) {}
    void TurnMarkerOn(int id, int m, double x, bool delta, bool discrete) override {
        chart.TurnMarkerOn(id, m, x, delta, discrete);
    }
    // The old values are read before the marker goes off, because turning it off moves its
    // position: the "off" case below goes from 1.4 GHz to 1 GHz. Undo depends on getting the
    // values from before. Each output pointer may be null, and the outputs stay untouched when no
    // trace has this id.
    void TurnMarkerOff(int id, int m, double* x, bool* delta, bool* discrete) override {
        if (CNewTrace* t = chart.FindTraceById(id)) {
            const CMarker* marker = t->GetMarker(m);
            if (x != nullptr)
                *x = marker->GetPosition();
            if (delta != nullptr)
                *delta = marker->IsDelta();
            if (discrete != nullptr)
                *discrete = marker->IsDiscrete();
        }
        chart.TurnMarkerOff(id, m);
    }
    void SetMarkerPosition(int id, int m, double x) override { chart.SetMarkerPosition(id, m, x); }
    void SetDeltaMarker(int id, int m, bool on) override { chart.SetMarkerDelta(id, m, on); }
    void SetDiscreteMarker(int id, int m, bool on) override { chart.SetMarkerDiscrete(id, m, on); }
    bool IsMarkerCouplingOn() const override { return coupling; }
    void SetMarkerCoupling(bool on) override { coupling = on; }
    CScreenTraceMgr& GetScreenTraces() override { return screen; }

    // Kept here and not in the chart; public so that Reset can set it without recording a step.
    bool coupling = true;

private:
    CPlotModel& chart;
    CScreenTraceMgr& screen;
};

// 1.0, 1.1, ..., 2.0 GHz.
std::unique_ptr<CNewTrace> Trace() {
    // Eleven points; i = 10 gives exactly 2 GHz, the upper limit that the clamping cases expect.
    std::vector<double> f;
    for (int i = 0; i <= 10; ++i)
        f.push_back(1e9 + 1e8 * i);
    auto t = std::make_unique<CNewTrace>();
    t->SetValues(f, f, std::vector<double>(f.size(), 0.0));
    t->SetShown(true);
    return t;
}

// Puts two traces with equal frequencies on one chart and runs the rules on it through
// ChartTarget. The active trace is the one the rules work on; the other shows what coupling
// carries over. Tests prepare state directly on a trace, which records nothing, and act through
// the rules, which record into the history.
class MarkerDialogRules : public ::testing::Test {
protected:
    void SetUp() override {
        history.Clear();
        // InsertTrace takes over the trace and returns an id, which is looked up to get a plain
        // pointer. The chart owns both traces, so the pointers must not be deleted here. The last
        // argument selects the active trace, as the assertion below confirms.
        other = chart.FindTraceById(chart.InsertTrace(Trace(), -1, false));
        active = chart.FindTraceById(chart.InsertTrace(Trace(), -1, true));
        ASSERT_EQ(chart.GetActiveTrace(), active);
    }
    // Drops the recorded steps while the chart and the target they act on still exist.
    void TearDown() override { history.Clear(); }
    // Every marker off, coupling on, an empty history: the state after SetUp.
    void Reset() {
        // Steps left from the previous case would no longer fit the markers that are changed
        // directly below.
        history.Clear();
        target.coupling = true;
        for (CNewTrace* t : {active, other})
            for (int m = 0; m < CMarker::kSlotCount; ++m)
                t->TurnMarkerOff(m);
    }
    // A slot may have no marker object yet, in which case PeekMarker returns null; that counts as
    // off.
    bool On(const CNewTrace* t, int m) const {
        const CMarker* marker = t->PeekMarker(m);
        return marker != nullptr && marker->IsOn();
    }
    // Dereferences without a check, so use it just for slots whose marker is known to exist.
    const CMarker& M(int m) const { return *active->PeekMarker(m); }

    // Declaration order matters from here to the rules: the chart takes the addresses of the two
    // managers, the target refers to the chart and the screen, and the rules take the chart, the
    // target and the history. Members are built in this order and destroyed in reverse.
    CScreenTraceMgr screen;
    CScaleCouplingMgr global;
    CPlotModel chart{&screen, &global};
    ChartTarget target{chart, screen};
    CCommandHistory history;
    CMarkerDialogRules rules{&chart, target, history};
    CNewTrace* active = nullptr;
    CNewTrace* other = nullptr;
};

// Turning a marker on also makes it the active one, and the dialog opens on that slot. Slot 0 must
// count as a real active marker and not as "none", which would give 1.
TEST_F(MarkerDialogRules, SlotNamesAndTheSlotSelectedOnOpening) {
    const std::vector<std::string> names = CMarkerDialogRules::SlotNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "Reference");
    EXPECT_EQ(names[1], "Marker 1");
    EXPECT_EQ(names[9], "Marker 9");
    EXPECT_EQ(rules.InitialSlot(), 1); // no active marker
    active->TurnMarkerOn(6, 1.5e9, false, false);
    EXPECT_EQ(rules.InitialSlot(), 6);
    active->TurnMarkerOn(0, 1.5e9, false, false);
    EXPECT_EQ(rules.InitialSlot(), 0);
}

TEST_F(MarkerDialogRules, SelectionShowsTheSlotAndActivatesAnOnMarker) {
    struct Case {
        const char* name;
        int slot;
        std::string setAt;
        // deltaEnabled is false just for the reference, slot 0; an off marker still offers the
        // delta box.
        bool on, delta, discrete, deltaEnabled;
        // Selecting an off slot leaves marker 5 active; selecting an on slot makes that slot
        // active.
        int activeAfter;
    };
    // Markers 2 (delta, discrete, 1.234567 GHz), 0 (1.1 GHz) on; 5 on and active.
    active->TurnMarkerOn(0, 1.1e9, false, false);
    active->TurnMarkerOn(2, 1.234567e9, true, true);
    active->TurnMarkerOn(5, 1.9e9, false, false);
    active->TurnMarkerOn(7, 1.3e9, false, false);
    // On and then off again, so a marker object exists at this slot. The dialog must still offer
    // 1500 MHz and not the earlier 1300.
    active->TurnMarkerOff(7);
    const Case cases[] = {
        // Off: the middle of 1 to 2 GHz, nothing checked, the active marker stays.
        {"never used", 3, "1500.000000", false, false, false, true, 5},
        {"turned off", 7, "1500.000000", false, false, false, true, 5},
        {"on", 2, "1234.567000", true, true, true, true, 2},
        {"reference", 0, "1100.000000", true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Selecting slot 2 moves the activation away from 5, so each case starts by putting it
        // back.
        active->ActivateMarker(5);
        const auto shown = rules.Select(c.slot);
        ASSERT_TRUE(shown.has_value()) << c.name;
        EXPECT_EQ(shown->setAt, c.setAt) << c.name;
        EXPECT_EQ(shown->on, c.on) << c.name;
        EXPECT_EQ(shown->delta, c.delta) << c.name;
        EXPECT_EQ(shown->discrete, c.discrete) << c.name;
        EXPECT_EQ(shown->deltaEnabled, c.deltaEnabled) << c.name;
        EXPECT_EQ(active->GetActiveMarkerIndex(), c.activeAfter) << c.name;
    }
    EXPECT_FALSE(history.CanUndo()); // activation is no undo step
    EXPECT_FALSE(rules.Select(CMarkerDialogRules::kNoSlot).has_value());
}

// Each case prepares markers, works one control, checks the name of the newest step and the state
// of one slot, then undoes once and compares the ten slots of the active trace with what they were
// before.
TEST_F(MarkerDialogRules, EachControlRecordsOneUndoableStep) {
    struct Case {
        const char* name;
        std::function<void(CNewTrace&)> before; // state set up directly on the trace
        std::function<void(CMarkerDialogRules&)> act;
        const char* step;
        // The slot to check, which is not always the one acted on: delta cases that work on marker
        // 3 check slot 0, because switching delta on also turns the reference on.
        int slot;
        bool on;
        // In Hz. Cases that end with the marker off expect 1e9, the start of the range, although
        // it stood at 1.4 or 1.6 GHz. The old place must therefore come back from what the step
        // stored.
        double position;
        bool delta, discrete;
    };
    // Typed text is read as MHz and limited to the trace's 1 to 2 GHz. "1234.5" becomes 1.2345 GHz
    // and " +2500" is cut to 2 GHz. "abc" reads as 0 and "-3" is below the range, so both end at 1
    // GHz. A discrete marker then snaps to a measured point, and SetAt returns the text for that
    // point, while a plain marker returns nothing.
    const Case cases[] = {
        {"on at the typed MHz",
         {},
         [](auto& r) { r.SwitchOn(4, true, "1234.5", false, false); },
         "Marker On",
         4,
         true,
         1.2345e9,
         false,
         false},
        {"on above the range",
         {},
         [](auto& r) { r.SwitchOn(4, true, " +2500", false, true); },
         "Marker On",
         4,
         true,
         2e9,
         false,
         true},
        {"on with no number",
         {},
         [](auto& r) { r.SwitchOn(4, true, "abc", false, false); },
         "Marker On",
         4,
         true,
         1e9,
         false,
         false},
        {"delta on brings the reference",
         {},
         [](auto& r) { r.SwitchOn(3, true, "1300", true, false); },
         "Marker On",
         0,
         true,
         1.3e9,
         false,
         false},
        {"off", [](CNewTrace& t) { t.TurnMarkerOn(2, 1.4e9, false, false); },
         [](auto& r) { r.SwitchOn(2, false, "1400", false, false); }, "Marker Off", 2, false, 1e9,
         false, false},
        {"delta marker on", [](CNewTrace& t) { t.TurnMarkerOn(3, 1.7e9, false, false); },
         [](auto& r) { r.SwitchDelta(3, true); }, "Delta Marker On", 0, true, 1.7e9, false, false},
        {"delta marker off", [](CNewTrace& t) { t.TurnMarkerOn(3, 1.7e9, true, false); },
         [](auto& r) { r.SwitchDelta(3, false); }, "Delta Marker Off", 3, true, 1.7e9, false,
         false},
        {"discrete on", [](CNewTrace& t) { t.TurnMarkerOn(1, 1.25e9, false, false); },
         [](auto& r) { r.SwitchDiscrete(1, true); }, "Discrete Marker On", 1, true, 1.25e9, false,
         true},
        {"discrete off", [](CNewTrace& t) { t.TurnMarkerOn(1, 1.25e9, false, true); },
         [](auto& r) { r.SwitchDiscrete(1, false); }, "Discrete Marker Off", 1, true, 1.25e9, false,
         false},
        {"set at", [](CNewTrace& t) { t.TurnMarkerOn(1, 1.25e9, false, false); },
         [](auto& r) { EXPECT_FALSE(r.SetAt(1, "1777.25").has_value()); }, "Set Marker At", 1, true,
         1.77725e9, false, false},
        {"set at below the range", [](CNewTrace& t) { t.TurnMarkerOn(1, 1.25e9, false, false); },
         [](auto& r) { r.SetAt(1, "-3"); }, "Set Marker At", 1, true, 1e9, false, false},
        // 1150 MHz lies halfway between 1.1 and 1.2 GHz: the lower point.
        {"set at discrete, halfway", [](CNewTrace& t) { t.TurnMarkerOn(1, 1.5e9, false, true); },
         [](auto& r) { EXPECT_EQ(r.SetAt(1, "1150"), std::optional<std::string>("1100.000000")); },
         "Set Marker At", 1, true, 1.1e9, false, true},
        {"set at discrete, nearer above",
         [](CNewTrace& t) { t.TurnMarkerOn(1, 1.5e9, false, true); },
         [](auto& r) { EXPECT_EQ(r.SetAt(1, "1161"), std::optional<std::string>("1200.000000")); },
         "Set Marker At", 1, true, 1.2e9, false, true},
        {"all off",
         [](CNewTrace& t) {
             t.TurnMarkerOn(0, 1.5e9, false, false);
             // With the reference, two markers are on, and one Undo must bring both back. The 8
             // passed to AllOff is the selected slot.
             t.TurnMarkerOn(8, 1.6e9, true, false);
         },
         [](auto& r) { EXPECT_TRUE(r.AllOff(8).has_value()); }, "All Markers Off", 8, false, 1e9,
         false, false},
    };
    for (const Case& c : cases) {
        Reset();
        if (c.before)
            c.before(*active);
        // Taken after the preparation and for each slot, so that the undo check also covers
        // markers a step touches indirectly, such as the reference.
        std::vector<bool> onBefore;
        std::vector<double> atBefore;
        for (int m = 0; m < CMarker::kSlotCount; ++m) {
            onBefore.push_back(On(active, m));
            atBefore.push_back(active->GetMarker(m)->GetPosition());
        }
        c.act(rules);
        EXPECT_EQ(history.GetUndoName(), c.step) << c.name;
        EXPECT_EQ(M(c.slot).IsOn(), c.on) << c.name;
        EXPECT_DOUBLE_EQ(M(c.slot).GetPosition(), c.position) << c.name;
        EXPECT_EQ(M(c.slot).IsDelta(), c.delta) << c.name;
        EXPECT_EQ(M(c.slot).IsDiscrete(), c.discrete) << c.name;
        // One Undo must empty the history, even where the step changed two markers.
        history.Undo();
        EXPECT_FALSE(history.CanUndo()) << c.name << ": one step";
        for (int m = 0; m < CMarker::kSlotCount; ++m) {
            EXPECT_EQ(On(active, m), onBefore[static_cast<std::size_t>(m)]) << c.name << " " << m;
            // The position is compared just for markers that were on before; those that were off
            // need only be off again.
            if (onBefore[static_cast<std::size_t>(m)]) {
                EXPECT_DOUBLE_EQ(M(m).GetPosition(), atBefore[static_cast<std::size_t>(m)])
                    << c.name << " " << m;
            }
        }
    }
}

// Follows marker 6 on both traces while coupling goes off and on again. With coupling on, both
// traces get each change; with it off, just the active one does.
TEST_F(MarkerDialogRules, OnAndSetAtAreCoupledAcrossTraces) {
    rules.SwitchOn(6, true, "1600", false, false);
    EXPECT_TRUE(On(other, 6));
    EXPECT_DOUBLE_EQ(other->PeekMarker(6)->GetPosition(), 1.6e9);
    rules.SetAt(6, "1800");
    EXPECT_DOUBLE_EQ(other->PeekMarker(6)->GetPosition(), 1.8e9);
    rules.SwitchCoupling(false);
    EXPECT_EQ(history.GetUndoName(), "Marker Coupling Off");
    EXPECT_FALSE(rules.IsCouplingOn());
    // The active trace goes to 1.2 GHz and the other stays at 1.8. This difference lets the
    // realignment below be seen.
    rules.SetAt(6, "1200");
    EXPECT_DOUBLE_EQ(active->PeekMarker(6)->GetPosition(), 1.2e9);
    EXPECT_DOUBLE_EQ(other->PeekMarker(6)->GetPosition(), 1.8e9);
    // Coupling back on aligns the other trace to the active one.
    rules.SwitchCoupling(true);
    EXPECT_EQ(history.GetUndoName(), "Marker Coupling On");
    EXPECT_DOUBLE_EQ(other->PeekMarker(6)->GetPosition(), 1.2e9);
    // Switching off is coupled as well, now that coupling is on again.
    rules.SwitchOn(6, false, "", false, false);
    EXPECT_FALSE(On(other, 6));
}

TEST_F(MarkerDialogRules, NothingHappensWithoutASlotOrOnAnOffMarker) {
    rules.SwitchOn(CMarkerDialogRules::kNoSlot, true, "1500", false, false);
    rules.SwitchDelta(CMarkerDialogRules::kNoSlot, true);
    rules.SwitchDiscrete(CMarkerDialogRules::kNoSlot, true);
    EXPECT_FALSE(rules.AllOff(CMarkerDialogRules::kNoSlot).has_value());
    EXPECT_FALSE(rules.SetAt(CMarkerDialogRules::kNoSlot, "1500").has_value());
    EXPECT_FALSE(rules.SetAt(4, "1500").has_value()); // marker 4 is off
    // One check covers the calls above, since SetUp leaves the history empty and a single recorded
    // step would show here.
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(On(active, 4));
}

// The rules must give up quietly in two situations: a chart without traces and no chart at all.
TEST_F(MarkerDialogRules, WithoutAnActiveTraceNothingRuns) {
    CScreenTraceMgr emptyScreen;
    CPlotModel empty{&emptyScreen, &global};
    // Shares the target and history of the filled chart, so a call that got past the check for an
    // active trace could leave a step in the history.
    CMarkerDialogRules none{&empty, target, history};
    // Falls back to slot 1, as with a trace that has no active marker.
    EXPECT_EQ(none.InitialSlot(), 1);
    none.SwitchOn(1, true, "1500", false, false);
    none.SetAt(1, "1500");
    EXPECT_FALSE(none.AllOff(1).has_value());
    EXPECT_FALSE(history.CanUndo());
    CMarkerDialogRules noChart{nullptr, target, history};
    EXPECT_FALSE(noChart.Select(1).has_value());
}

TEST(MarkerDialogText, DecimalReadingAndFixedWriting) {
    struct Case {
        std::string text;
        double value;
    };
    // Reads the number at the start and ignores what follows, so "12abc" gives 12. Text without a
    // leading number gives 0.
    const Case reads[] = {
        {"1234.5", 1234.5},
        {"  +7", 7},
        {"1e3", 1000},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"-5.25", -5.25},
        {"0.000001", 1e-6},
        // Only the first 127 characters count: the 5 after 127 zeros is cut.
        {std::string(127, '0') + "5", 0},
        {std::string(126, '0') + "5", 5},
    };
    for (const Case& c : reads)
        EXPECT_DOUBLE_EQ(CMarkerDialogRules::ParseMegahertz(c.text), c.value) << c.text;
    // Six decimals of a MHz value resolve 1 Hz; 0.1234567 rounds up to 0.123457.
    const std::pair<double, const char*> writes[] = {
        {1500, "1500.000000"}, {0.1234567, "0.123457"}, {-2.5, "-2.500000"}, {0, "0.000000"}};
    for (const auto& [value, text] : writes)
        EXPECT_EQ(CMarkerDialogRules::FormatMegahertz(value), text) << value;
}

} // namespace
