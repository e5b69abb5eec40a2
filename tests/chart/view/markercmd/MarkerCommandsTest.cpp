// The marker commands over real traces in a registry of their own, through the command
// history: the reference-marker rule, coupling, clamping and one-step undo.

#include "chart/markercmd/MarkerCommands.h"

#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/command/CommandHistory.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The marker operations as the chart view performs them, on traces by id.
class CTraceTarget : public IMarkerCommandTarget {
public:
    // Builds a trace of eleven evenly spaced points, so first and last are the limits its markers
    // are clamped to. The registry gets a bare pointer while traces keeps the ownership; the
    // returned pointer stays valid as the vector grows, because only the unique_ptr moves.
    CNewTrace* Add(double first, double last) {
        auto t = std::make_unique<CNewTrace>();
        std::vector<double> f;
        for (int i = 0; i <= 10; ++i)
            f.push_back(first + (last - first) * i / 10);
        t->SetValues(f, f, std::vector<double>(f.size(), 0.0));
        t->SetShown(true);
        registry.Register(t.get());
        traces.push_back(std::move(t));
        return traces.back().get();
    }
    void TurnMarkerOn(int id, int m, double x, bool delta, bool discrete) override {
        registry.GetTrace(id)->TurnMarkerOn(m, x, delta, discrete);
    }
    // Position and flags are read before the marker goes off, so that a caller can keep them for
    // an undo. Each output is optional: a null pointer skips it.
    void TurnMarkerOff(int id, int m, double* x, bool* delta, bool* discrete) override {
        CMarker* marker = registry.GetTrace(id)->GetMarker(m);
        if (x != nullptr)
            *x = marker->GetPosition();
        if (delta != nullptr)
            *delta = marker->IsDelta();
        if (discrete != nullptr)
            *discrete = marker->IsDiscrete();
        registry.GetTrace(id)->TurnMarkerOff(m);
    }
    void SetMarkerPosition(int id, int m, double x) override {
        registry.GetTrace(id)->SetMarkerPosition(m, x);
    }
    void SetDeltaMarker(int id, int m, bool on) override {
        registry.GetTrace(id)->SetMarkerDelta(m, on);
    }
    void SetDiscreteMarker(int id, int m, bool on) override {
        registry.GetTrace(id)->SetMarkerDiscrete(m, on);
    }
    bool IsMarkerCouplingOn() const override { return coupling; }
    void SetMarkerCoupling(bool on) override { coupling = on; }
    CScreenTraceMgr& GetScreenTraces() override { return registry; }

    // Tests may set this directly, which switches coupling without leaving an entry in the command
    // history.
    bool coupling = false;
    // Declared before traces, so it is destroyed after them: members go in reverse order, and the
    // registry still exists while the traces are being deleted.
    CScreenTraceMgr registry;
    std::vector<std::unique_ptr<CNewTrace>> traces;
};

// Two traces of different range, a from 1 to 2 GHz and b from 1 to 1.5 GHz, so that one position
// can be valid on a and out of range on b. The command history is shared by the whole process,
// hence it is cleared on both sides of a test; clearing it in TearDown also drops commands that
// point to view before view is destroyed.
class MarkerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        GetCommandHistory().Clear();
        a = view.Add(1e9, 2e9);
        b = view.Add(1e9, 1.5e9);
    }
    void TearDown() override { GetCommandHistory().Clear(); }
    // Takes a command made with new; the tests hand it to the history and never delete it
    // themselves.
    void Run(CQ7360RCommand* c) { GetCommandHistory().Execute(c); }
    bool On(CNewTrace* t, int m) { return t->GetMarker(m)->IsOn(); }
    double At(CNewTrace* t, int m) { return t->GetMarker(m)->GetPosition(); }

    CTraceTarget view;
    CNewTrace* a = nullptr;
    CNewTrace* b = nullptr;
};

// A delta marker needs marker 0 as its reference. Here marker 0 is off, so the command turns it on
// at the delta marker's own 1.3 GHz, and one Undo or Redo covers both.
TEST_F(MarkerCommands, DeltaMarkerBringsTheReferenceMarkerAlong) {
    Run(new CMarkerOnCommand(&view, a->GetId(), 3, 1.3e9, true, false, true));
    EXPECT_TRUE(On(a, 0));
    EXPECT_DOUBLE_EQ(At(a, 0), 1.3e9);
    EXPECT_TRUE(On(a, 3));
    EXPECT_TRUE(a->GetMarker(3)->IsDelta());
    GetCommandHistory().Undo();
    EXPECT_FALSE(On(a, 3));
    EXPECT_FALSE(On(a, 0));
    GetCommandHistory().Redo();
    EXPECT_TRUE(On(a, 0));
    EXPECT_TRUE(On(a, 3));
}

// The setup calls go straight to the traces, past the history, so the single Undo reverses just
// the command. Markers 2 and 5 lose their delta flag because their reference goes away, but marker
// 2 is still on afterwards, as an ordinary marker.
TEST_F(MarkerCommands, ReferenceOffClearsTheDeltaMarkersFirst) {
    view.TurnMarkerOn(a->GetId(), 0, 1.1e9, false, false);
    view.TurnMarkerOn(a->GetId(), 2, 1.2e9, true, false);
    view.TurnMarkerOn(a->GetId(), 5, 1.5e9, true, false);
    Run(new CMarkerOffCommand(&view, a->GetId(), 0, true));
    EXPECT_FALSE(On(a, 0));
    EXPECT_FALSE(a->GetMarker(2)->IsDelta());
    EXPECT_FALSE(a->GetMarker(5)->IsDelta());
    EXPECT_TRUE(On(a, 2));
    GetCommandHistory().Undo();
    EXPECT_TRUE(On(a, 0));
    EXPECT_DOUBLE_EQ(At(a, 0), 1.1e9);
    EXPECT_TRUE(a->GetMarker(2)->IsDelta());
    EXPECT_TRUE(a->GetMarker(5)->IsDelta());
}

TEST_F(MarkerCommands, AllMarkersOffIsOneUndoStep) {
    view.TurnMarkerOn(a->GetId(), 0, 1.1e9, false, false);
    view.TurnMarkerOn(a->GetId(), 1, 1.2e9, true, false);
    view.TurnMarkerOn(a->GetId(), 4, 1.4e9, false, true);
    Run(new CAllMarkersOffCommand(&view, a->GetId()));
    for (int m : {0, 1, 4})
        EXPECT_FALSE(On(a, m)) << m;
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "All Markers Off");
    GetCommandHistory().Undo();
    // The history is empty after one Undo, which shows that the three markers went off as a single
    // entry.
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    for (int m : {0, 1, 4})
        EXPECT_TRUE(On(a, m)) << m;
    EXPECT_TRUE(a->GetMarker(1)->IsDelta());
    EXPECT_TRUE(a->GetMarker(4)->IsDiscrete());
    EXPECT_DOUBLE_EQ(At(a, 4), 1.4e9);
}

TEST_F(MarkerCommands, CoupledMoveFollowsOnEveryTraceAndUndoesAtOnce) {
    view.coupling = true;
    view.TurnMarkerOn(a->GetId(), 2, 1.2e9, false, false);
    view.TurnMarkerOn(b->GetId(), 2, 1.1e9, false, false);
    Run(new CSetMarkerAtCommand(&view, a->GetId(), 2, 1.8e9, 0, true));
    EXPECT_DOUBLE_EQ(At(a, 2), 1.8e9);
    // b ends at 1.5 GHz: the move is clamped to its own range.
    EXPECT_DOUBLE_EQ(At(b, 2), 1.5e9);
    GetCommandHistory().Undo();
    // Both go back to the first trace's old position.
    EXPECT_DOUBLE_EQ(At(a, 2), 1.2e9);
    // Marker 2 of b stood at 1.1 GHz before the move, so Undo does not return it to its own old
    // place; it follows a to 1.2 GHz.
    EXPECT_DOUBLE_EQ(At(b, 2), 1.2e9);
}

// Move, on and off are each run on a alone. Marker 2 of b must keep both its place and its state,
// and marker 6, never on there, must stay off.
TEST_F(MarkerCommands, NothingSpreadsWhileCouplingIsOff) {
    view.TurnMarkerOn(a->GetId(), 2, 1.2e9, false, false);
    view.TurnMarkerOn(b->GetId(), 2, 1.1e9, false, false);
    Run(new CSetMarkerAtCommand(&view, a->GetId(), 2, 1.3e9, 0, true));
    Run(new CMarkerOnCommand(&view, a->GetId(), 6, 1.4e9, false, false, true));
    Run(new CMarkerOffCommand(&view, a->GetId(), 2, true));
    EXPECT_DOUBLE_EQ(At(b, 2), 1.1e9);
    EXPECT_TRUE(On(b, 2));
    EXPECT_FALSE(On(b, 6));
}

// The limits are those of a: 3 GHz asked gives 2 GHz, 0.5 GHz gives 1 GHz, and 1.25 GHz is kept.
// From the second case on marker 1 is already on, so the on command has to move it as well.
TEST_F(MarkerCommands, PositionsAreClampedToTheTracesFrequencies) {
    struct Case {
        double asked, placed;
    } const cases[] = {{3e9, 2e9}, {0.5e9, 1e9}, {1.25e9, 1.25e9}};
    for (const Case& c : cases) {
        Run(new CMarkerOnCommand(&view, a->GetId(), 1, c.asked, false, false, false));
        EXPECT_DOUBLE_EQ(At(a, 1), c.placed) << c.asked;
        Run(new CSetMarkerAtCommand(&view, a->GetId(), 1, c.asked, 0, false));
        EXPECT_DOUBLE_EQ(At(a, 1), c.placed) << c.asked;
    }
}

// Marker 3 is on in both traces, so b's moves from 1.05 to a's 1.45 GHz, which lies inside b's
// range. Unlike the undo of a coupled move, Undo here gives b its own old position back.
TEST_F(MarkerCommands, CouplingOnLinesTheOtherTracesUp) {
    view.TurnMarkerOn(a->GetId(), 3, 1.45e9, false, false);
    view.TurnMarkerOn(b->GetId(), 3, 1.05e9, false, false);
    view.TurnMarkerOn(b->GetId(), 4, 1.05e9, false, false);
    Run(new CMarkerCouplingOnCommand(&view, a->GetId()));
    EXPECT_TRUE(view.coupling);
    EXPECT_DOUBLE_EQ(At(b, 3), 1.45e9);
    EXPECT_DOUBLE_EQ(At(b, 4), 1.05e9); // off on a: not moved
    GetCommandHistory().Undo();
    EXPECT_FALSE(view.coupling);
    EXPECT_DOUBLE_EQ(At(b, 3), 1.05e9);
    // Coupling is already off after the Undo, yet the command still gets its entry in the history.
    Run(new CMarkerCouplingOffCommand(&view));
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Marker Coupling Off");
}

// Marker 7 of b has been on once at 1.1 GHz and is off again. The coupled command must place it at
// a's 1.3 GHz and not at that earlier spot, and one Undo switches it off on both traces.
TEST_F(MarkerCommands, CoupledMarkerOnTurnsTheSameMarkerOnElsewhere) {
    view.coupling = true;
    view.TurnMarkerOn(b->GetId(), 7, 1.1e9, false, true);
    view.TurnMarkerOff(b->GetId(), 7, nullptr, nullptr, nullptr);
    Run(new CMarkerOnCommand(&view, a->GetId(), 7, 1.3e9, false, false, true));
    EXPECT_TRUE(On(b, 7));
    EXPECT_DOUBLE_EQ(At(b, 7), 1.3e9);
    GetCommandHistory().Undo();
    EXPECT_FALSE(On(a, 7));
    EXPECT_FALSE(On(b, 7));
}

// The four local commands are only asked for their names and never executed. The one that runs is
// a separate object made with new, since the history keeps it for Undo.
TEST_F(MarkerCommands, NamesOfTheFlagCommands) {
    const int id = a->GetId();
    CDeltaMarkerOnCommand deltaOn(&view, id, 1);
    CDeltaMarkerOffCommand deltaOff(&view, id, 1);
    CDiscreteMarkerOnCommand discreteOn(&view, id, 1);
    CDiscreteMarkerOffCommand discreteOff(&view, id, 1);
    EXPECT_EQ(deltaOn.GetName(), "Delta Marker On");
    EXPECT_EQ(deltaOff.GetName(), "Delta Marker Off");
    EXPECT_EQ(discreteOn.GetName(), "Discrete Marker On");
    EXPECT_EQ(discreteOff.GetName(), "Discrete Marker Off");
    view.TurnMarkerOn(id, 1, 1.5e9, false, false);
    Run(new CDiscreteMarkerOnCommand(&view, id, 1));
    EXPECT_TRUE(a->GetMarker(1)->IsDiscrete());
    GetCommandHistory().Undo();
    EXPECT_FALSE(a->GetMarker(1)->IsDiscrete());
}

} // namespace
