// The marker rules of a trace: clamping, the active marker and its hand-over, events.
#include "chart/trace/NewTrace.h"
#include "chart/trace/TraceReadout.h"
#include "model/format/DisplayFormat.h"
#include "tests/chart/trace/TraceFixture.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a new trace over 1, 2 and 3 GHz in format 9, outside a chart and with no marker
// created. The registry is declared before the trace so that the trace is destroyed first, while
// its container still exists.
class TraceMarkers : public ::testing::Test {
protected:
    CDataContainerMgr registry;
    std::unique_ptr<CNewTrace> trace = MakeDataTrace(
        MakeContainer(registry, 21, {1e9, 2e9, 3e9}, {{0.1, 0}, {0.2, 0}, {0.3, 0}}), 9);

    std::vector<int> OnSlots() const {
        std::vector<int> on;
        for (int k = 0; k < 10; ++k)
            if (const CMarker* m = trace->PeekMarker(k); m != nullptr && m->IsOn())
                on.push_back(k);
        return on;
    }
};

// The two flags after the position are delta and discrete. The sweep limits 9e9 to 3e9 and 1e3 to
// 1e9, while 2.5e9 stays although no point lies there.
TEST_F(TraceMarkers, TurningOnClampsToTheFrequencyRange) {
    trace->TurnMarkerOn(2, 9e9, false, false);
    EXPECT_EQ(trace->GetMarker(2)->GetPosition(), 3e9);
    trace->TurnMarkerOn(3, 1e3, true, true);
    EXPECT_EQ(trace->GetMarker(3)->GetPosition(), 1e9);
    EXPECT_TRUE(trace->GetMarker(3)->IsDelta());
    EXPECT_TRUE(trace->GetMarker(3)->IsDiscrete());
    trace->TurnMarkerOn(4, 2.5e9, false, false);
    EXPECT_EQ(trace->GetMarker(4)->GetPosition(), 2.5e9);
    EXPECT_EQ(trace->GetActiveMarkerIndex(), 4);
    // NaN fails every ordered comparison, so a plain clamp would pass it on. It has to end at the
    // first frequency instead.
    trace->TurnMarkerOn(5, std::nan(""), false, false);
    EXPECT_EQ(trace->GetMarker(5)->GetPosition(), 1e9);
}

// The search goes down from the slot turned off and wraps from 0 to 9. With 0 and 7 on, turning
// off 0 passes 9 and 8 and finds 7. An index of -1 means that no marker is active.
TEST_F(TraceMarkers, TurningOffHandsTheActiveRoleDownward) {
    struct Case {
        std::vector<int> on;
        int active;
        int off;
        int expected;
    };
    const std::vector<Case> cases{
        {{0, 1, 2}, 2, 2, 1}, // the nearest lower marker that is on
        {{0, 1, 2}, 0, 0, 2}, // from 0 the search wraps to 9, 8, ...
        {{2, 5}, 5, 5, 2},    //
        {{0, 7}, 0, 0, 7},    //
        {{4}, 4, 4, -1},      // nobody left
        {{1, 3, 6}, 1, 3, 1}, // turning off an inactive marker: the lower one is made active
    };
    for (const Case& k : cases) {
        // The cases share one trace, so markers left on by the case before would join the search.
        for (int s = 0; s < 10; ++s)
            trace->TurnMarkerOff(s);
        for (int s : k.on)
            trace->TurnMarkerOn(s, 2e9, false, false);
        // Turning markers on leaves the last one active. In the second case that would be 2, so
        // the wanted one is activated explicitly.
        trace->ActivateMarker(k.active);
        trace->TurnMarkerOff(k.off);
        EXPECT_EQ(trace->GetActiveMarkerIndex(), k.expected) << k.off;
        // A marker turned off stays in its slot, so the pointer is not null here.
        const CMarker* m = trace->PeekMarker(k.off);
        EXPECT_FALSE(m->IsOn());
        EXPECT_FALSE(m->IsActive());
        EXPECT_EQ(m->GetPosition(), 1e9); // back at the first frequency
    }
}

// Marker 2 is active after being turned on last, and activating 1 must take the role from it. The
// flags are counted one by one because the index alone could not show a second active marker.
TEST_F(TraceMarkers, OnlyOneMarkerIsActive) {
    trace->TurnMarkerOn(1, 2e9, false, false);
    trace->TurnMarkerOn(2, 2e9, false, false);
    trace->ActivateMarker(1);
    int active = 0;
    for (int k = 0; k < 10; ++k)
        if (const CMarker* m = trace->PeekMarker(k); m != nullptr && m->IsActive())
            ++active;
    EXPECT_EQ(active, 1);
    EXPECT_EQ(trace->GetActiveMarkerIndex(), 1);
}

TEST_F(TraceMarkers, SlotsOutsideZeroToNineDoNothing) {
    EXPECT_EQ(trace->GetMarker(10), nullptr);
    EXPECT_EQ(trace->GetMarker(-1), nullptr);
    trace->TurnMarkerOn(10, 2e9, false, false);
    trace->ActivateMarker(-1);
    EXPECT_EQ(trace->SetMarkerPosition(12, 1e9), nullptr);
    // PeekMarker only looks, whereas GetMarker creates the marker of a valid slot and would spoil
    // this check.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(trace->PeekMarker(k), nullptr);
}

// Without data there is no sweep to clamp to, so the slot stays empty, and turning it off must
// cope with that.
TEST_F(TraceMarkers, AnEmptyTracePlacesNoMarker) {
    CNewTrace empty;
    empty.TurnMarkerOn(1, 2e9, false, false);
    EXPECT_EQ(empty.PeekMarker(1), nullptr);
    EXPECT_EQ(empty.GetActiveMarkerIndex(), -1);
    empty.TurnMarkerOff(1);
    double lo = 0, hi = 0;
    EXPECT_FALSE(empty.GetFrequencyRange(hi, lo));
}

// Unlike TurnMarkerOn, this keeps 7 GHz although the sweep ends at 3 GHz. Callers that need a
// position inside the sweep must limit it themselves.
TEST_F(TraceMarkers, SetMarkerPositionDoesNotClamp) {
    trace->SetMarkerPosition(3, 7e9);
    EXPECT_EQ(trace->GetMarker(3)->GetPosition(), 7e9);
    trace->SetMarkerDragging(3, true);
    EXPECT_TRUE(trace->GetMarker(3)->IsDragging());
}

TEST_F(TraceMarkers, ActivationFiresOnlyInAChart) {
    CountingListener listener;
    TestChart chart;
    chart.dispatcher.AddListener(&listener);
    trace->TurnMarkerOn(1, 2e9, false, false);
    // The listener is registered, but the trace has no chart yet and so no dispatcher to fire
    // through.
    EXPECT_TRUE(listener.heard.empty());
    trace->SetPlot(&chart);
    trace->TurnMarkerOn(2, 2e9, false, false);
    // Marker 1 loses the active role in the same call, yet a single event arrives.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"MarkerActivated"}));
    listener.heard.clear();
    trace->GetMarker(2)->SetActive(false);
    EXPECT_TRUE(listener.heard.empty());
    // Trace activation fires once per change to active.
    trace->SetActive(true);
    trace->SetActive(true);
    trace->SetActive(false);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"TraceActivated"}));
}

// The container is shared and gains a reference, while display formats and markers are separate
// objects. Id and number go back to -1, as a registry assigns them.
TEST_F(TraceMarkers, CloneCopiesMarkerStatesAndUnsharedScales) {
    trace->SetName("S21");
    trace->TurnMarkerOn(0, 1.5e9, false, false);
    trace->TurnMarkerOn(3, 2.5e9, true, true);
    // Differs from the default of -50 for this format, so a clone that built a fresh scale would
    // be noticed.
    trace->GetDisplayFormat()->GetScale()->yMin = -77;
    trace->SetAttribute(CTraceAttribute(4, 2, MakeColour(1, 2, 3), 1));
    trace->SetId(5);
    trace->SetNumber(5);
    auto clone = trace->Clone();
    EXPECT_EQ(clone->GetName(), "S21");
    EXPECT_EQ(clone->GetPlotFormat(), 9);
    EXPECT_EQ(clone->GetId(), -1);
    EXPECT_EQ(clone->GetNumber(), -1);
    EXPECT_EQ(clone->GetDataContainer(), trace->GetDataContainer());
    EXPECT_EQ(trace->GetDataContainer()->refCount, 3); // test, trace, clone
    EXPECT_EQ(clone->GetAttribute(), trace->GetAttribute());
    EXPECT_NE(clone->GetDisplayFormat(), trace->GetDisplayFormat());
    EXPECT_EQ(clone->GetDisplayFormat()->GetScale()->yMin, -77);
    EXPECT_EQ(clone->GetMarker(3)->GetPosition(), 2.5e9);
    EXPECT_TRUE(clone->GetMarker(3)->IsDelta());
    EXPECT_EQ(clone->GetActiveMarkerIndex(), 3);
    EXPECT_EQ(clone->GetYValues(), trace->GetYValues());
    clone.reset();
    EXPECT_EQ(trace->GetDataContainer()->refCount, 2);
}

TEST_F(TraceMarkers, ReadoutOfADeltaMarkerOnASmithChart) {
    // Reflections at 1, 2 and 3 GHz; the reference at 1 GHz, marker 1 at 3 GHz as delta.
    auto smith = MakeDataTrace(
        MakeContainer(registry, 21, {1e9, 2e9, 3e9}, {{0.2, 0.1}, {0.0, 0.0}, {-0.3, 0.5}}), 14);
    smith->TurnMarkerOn(0, 1e9, false, false);
    smith->TurnMarkerOn(1, 3e9, true, false);
    const auto r = BuildTraceMarkerReadout(*smith, 1, true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text1, L">\u03941:");
    // A delta marker shows its distance from marker 0, here 3 - 1 = 2 GHz.
    EXPECT_EQ(r->text2, "2.00 GHz");
    // Differences of the display values: (-0.5, 0.4).
    const double re = -0.5, im = 0.4, d = (1 - re) * (1 - re) + im * im;
    char expected[64];
    // The difference is read as a reflection at 50 Ohm: 50 * (1 - 0.25 - 0.16) / 2.41 = 29.5 /
    // 2.41, which prints as 12.24 Ohm.
    std::snprintf(expected, sizeof expected, "%0.2f Ohm", 50 * (1 - re * re - im * im) / d);
    EXPECT_EQ(r->text3, expected);
    EXPECT_EQ(r->text4.substr(r->text4.size() - 3), "Ohm");
    const auto ref = BuildTraceMarkerReadout(*smith, 0, false);
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->text1, L"R:");
    // Marker 5 was never turned on, so there is nothing to read out.
    EXPECT_FALSE(BuildTraceMarkerReadout(*smith, 5, false).has_value());
}

} // namespace
