// The mouse, wheel and keys on a real view: marker pick and drag with their undo entries,
// zoom thresholds, the wheel's marker steps, maximizing and the Delete key.

#include "chart/view/NewView.h"
#include "chart/view/geometry/GridRules.h"
#include "chart/view/geometry/TraceMapping.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QAction>
#include <QMainWindow>
#include <QTest>
#include <QWheelEvent>

namespace velloran::chart::test {
namespace {

// Sends synthesized mouse, wheel and key events to a shown CNewView and reads the effect back from
// marker positions, trace scales, chart rectangles and the command history. The fixture puts two
// flat traces on one chart, and its helpers turn stimulus and dB values into the pixels that the
// events need. A drag is always press, move, release, and the tests look at the history or the
// zoom state between these steps as well as after them. The last test builds its own main window,
// because it is about who receives a key first.
constexpr double kF0 = 1e9;
constexpr double kF1 = 2e9;

class ChartMouse : public ChartRegistries {
protected:
    void SetUp() override {
        ChartRegistries::SetUp();
        view = std::make_unique<CNewView>();
        view->resize(1000, 700);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
        // Eleven frequencies 100 MHz apart; b at +10 dB carries marker 1, a is active.
        auto tb = MakeTrace(kPlotLogMag, Linspace(kF0, kF1, 11), std::vector<double>(11, 10.0), kF0,
                            kF1, -50, 50);
        b = tb.get();
        view->InsertTrace(0, -1, tb, true);
        // Marker 1 starts exactly on the fourth measured frequency, 1.0 + 3 x 0.1 = 1.3 GHz; the
        // drag and snapping tests rely on this start.
        view->TurnMarkerOn(b->GetId(), 1, 1.3e9, false, false);
        auto ta = MakeTrace(kPlotLogMag, Linspace(kF0, kF1, 11), std::vector<double>(11, -20.0),
                            kF0, kF1, -50, 50);
        a = ta.get();
        // Inserting a second takes the activity away from b, so a test can tell that picking b's
        // marker activates its trace.
        view->InsertTrace(0, -1, ta, true);
        chart = view->GetPlotView(0);
        ASSERT_TRUE(a->IsActive());
        ASSERT_FALSE(b->IsActive());
    }
    void TearDown() override {
        view.reset();
        ChartRegistries::TearDown();
    }
    // Maps with the fixture's own limits, not the trace's current scale, so it holds only while
    // the axes run 1-2 GHz and -50..50. The grid is read afresh on each call and follows layout
    // changes. Both values must be mappable, since the results are dereferenced directly.
    QPoint Pixel(double x, double y) const {
        const PixelRect g = chart->GetGridRect();
        return QPoint(*XValueToPixel(x, g, kF0, kF1), *YValueToPixel(y, g, -50, 50));
    }
    // Where a marker's glyph can be picked: above the point for the trace's active marker.
    QPoint Glyph(CNewTrace* t, int slot, double y) const {
        // The marker supplies only the stimulus; the caller passes the trace's level there. Pixel
        // rows grow downward, so subtracting the glyph size moves up and adding it moves down.
        const QPoint p = Pixel(t->GetMarker(slot)->GetPosition(), y);
        const int f = MarkerGlyphSize(chart->GetInnerRect().Height());
        return t->GetActiveMarkerIndex() == slot ? p - QPoint(0, f) : p + QPoint(0, f);
    }
    // Sends one wheel event over the middle of the grid. A delta of 120 is one notch, and
    // sendEvent returns after delivery, so the marker can be checked at once.
    void Wheel(int delta) {
        const QPoint at = Pixel(1.5e9, 0);
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &e);
    }

    std::unique_ptr<CNewView> view;
    CNewPlot* chart = nullptr;
    CNewTrace* a = nullptr;
    CNewTrace* b = nullptr;
};

TEST_F(ChartMouse, DraggingAMarkerLeavesOneUndoEntry) {
    const QPoint press = Glyph(b, 1, 10);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, press);
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(a->IsActive());
    for (double f : {1.4e9, 1.55e9, 1.7e9})
        QTest::mouseMove(view.get(), Pixel(f, 10));
    // The press has activated b and the marker has moved three times, yet nothing is recorded
    // until the button is released.
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, Pixel(1.7e9, 10));
    // The pixel under 1.7 GHz turns back into a stimulus at most one pixel below it.
    const double perPixel = (kF1 - kF0) / chart->GetGridRect().Width();
    EXPECT_NEAR(b->GetMarker(1)->GetPosition(), 1.7e9, perPixel);
    ASSERT_TRUE(GetCommandHistory().CanUndo());
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Set Marker At");
    GetCommandHistory().Undo();
    // One Undo empties the history, which proves that the whole drag made a single entry.
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    EXPECT_DOUBLE_EQ(b->GetMarker(1)->GetPosition(), 1.3e9);
}

TEST_F(ChartMouse, ColeColeMarkersDoNotFollowTheDrag) {
    chart->GetModel().SetTracePlotFormat(b, kPlotEpsColeCole);
    // The frequencies serve as x values too, so the marker's point stays at x = 1.3e9 and Glyph,
    // which maps the marker's position, still finds it after the format change.
    b->SetValues(Linspace(kF0, kF1, 11), Linspace(kF0, kF1, 11), std::vector<double>(11, 10.0));
    SetScale(*b, kF0, kF1, -50, 50);
    chart->InvalidateTraces();
    const QPoint press = Glyph(b, 1, 10);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_TRUE(b->IsActive());
    QTest::mouseMove(view.get(), Pixel(1.8e9, 10));
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, Pixel(1.8e9, 10));
    EXPECT_DOUBLE_EQ(b->GetMarker(1)->GetPosition(), 1.3e9);
    // The release still records the drop, at the position it started from.
    EXPECT_TRUE(GetCommandHistory().CanUndo());
}

TEST_F(ChartMouse, DiscreteMarkerSnapsToTheNextMeasuredFrequency) {
    view->SetDiscreteMarker(b->GetId(), 1, true);
    const QPoint press = Glyph(b, 1, 10);
    // The pointer arrives first: the name labels learn that it is outside them.
    QTest::mouseMove(view.get(), press);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, press);
    // One pixel right of the press: the first frequency above the stimulus there.
    QTest::mouseMove(view.get(), press + QPoint(1, 0));
    EXPECT_DOUBLE_EQ(b->GetMarker(1)->GetPosition(), 1.4e9);
    QTest::mouseMove(view.get(), press + QPoint(-1, 0));
    // The pointer is now just below 1.3 GHz, but the marker goes to 1.2 GHz: snapping follows the
    // side the pointer is on, not the nearest frequency.
    EXPECT_DOUBLE_EQ(b->GetMarker(1)->GetPosition(), 1.2e9);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, press + QPoint(-1, 0));
}

// One drag: the box's size in pixels, whether the active trace is a Smith chart, and whether the
// scale should change.
struct ZoomCase {
    const char* what;
    int width, height;
    bool smith;
    bool zoomed;
};

class ChartZoom : public ChartMouse, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ChartZoom, BoxSetsTheScaleOnlyWhenLargeEnough) {
    const ZoomCase& c = GetParam();
    if (c.smith) {
        chart->GetModel().SetTracePlotFormat(a, kPlotSmith);
        SetScale(*a, kF0, kF1, -50, 50);
    }
    // The drag runs right and down from 1.2 GHz, 30 dB, away from both traces at 10 and -20 dB, so
    // the press starts a box instead of picking a marker.
    const QPoint start = Pixel(1.2e9, 30);
    const QPoint end = start + QPoint(c.width, c.height);
    const PixelRect g = chart->GetGridRect();
    // A copy, because GetScale returns a pointer and the zoom may change what it points to.
    const CScale before = *a->GetDisplayFormat()->GetScale();
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, start);
    // The box starts in every case, Smith included; whether it zooms shows only after the release.
    ASSERT_TRUE(chart->IsZooming());
    QTest::mouseMove(view.get(), end);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FALSE(chart->IsZooming());
    const CScale after = *a->GetDisplayFormat()->GetScale();
    if (!c.zoomed) {
        // These two limits suffice: a zoom would have moved xMin to about 1.2 GHz and yMax to
        // about 30 dB.
        EXPECT_EQ(after.xMin, before.xMin);
        EXPECT_EQ(after.yMax, before.yMax);
        return;
    }
    EXPECT_DOUBLE_EQ(after.xMin, XPixelToValue(start.x(), g, kF0, kF1));
    EXPECT_DOUBLE_EQ(after.xMax, XPixelToValue(end.x(), g, kF0, kF1));
    // The start is the upper corner, so it gives yMax and the end gives yMin.
    EXPECT_DOUBLE_EQ(after.yMax, YPixelToValue(start.y(), g, -50, 50));
    EXPECT_DOUBLE_EQ(after.yMin, YPixelToValue(end.y(), g, -50, 50));
}

// The first two boxes each fail on one short side, and the Smith case reuses the size that zooms,
// so only the format makes the difference.
INSTANTIATE_TEST_SUITE_P(Thresholds, ChartZoom,
                         ::testing::Values(ZoomCase{"30 x 15 is too low", 30, 15, false, false},
                                           ZoomCase{"6 x 60 collapses", 6, 60, false, false},
                                           ZoomCase{"100 x 60 zooms", 100, 60, false, true},
                                           ZoomCase{"Smith never zooms", 100, 60, true, false}));

TEST_F(ChartMouse, WheelStepsTheActiveMarkerThroughTheFrequencies) {
    view->TurnMarkerOn(a->GetId(), 2, 1.4e9, false, false);
    ASSERT_EQ(a->GetActiveMarkerIndex(), 2);
    Wheel(-120); // toward the user: up in frequency
    EXPECT_DOUBLE_EQ(a->GetMarker(2)->GetPosition(), 1.5e9);
    Wheel(120);
    Wheel(120);
    EXPECT_DOUBLE_EQ(a->GetMarker(2)->GetPosition(), 1.3e9);
    view->SetMarkerPosition(a->GetId(), 2, kF1);
    // Drops whatever the setup recorded, so that the entry found below can come only from the
    // wheel step.
    GetCommandHistory().Clear();
    Wheel(-120);
    // At the last frequency the marker stays, and the step is still recorded.
    EXPECT_DOUBLE_EQ(a->GetMarker(2)->GetPosition(), kF1);
    EXPECT_TRUE(GetCommandHistory().CanUndo());
}

TEST_F(ChartMouse, DoubleClickMaximizesAndTheOthersHide) {
    view->AddNewPlot();
    ASSERT_EQ(view->GetPlotCount(), 2);
    CNewPlot* first = view->GetPlotView(0);
    const PixelRect g = first->GetGridRect();
    const QPoint inside(g.left + g.Width() / 2, g.top + g.Height() / 2);
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(first->IsMaximized());
    EXPECT_EQ(first->GetChartRect(), (PixelRect{0, 0, 1000, 700}));
    EXPECT_EQ(view->GetPlotView(1)->GetChartRect(), PixelRect::Hidden());
    EXPECT_FALSE(view->GetPlotView(1)->GetLayout().HasInner());
    // A new chart shows the grid again.
    view->AddNewPlot();
    EXPECT_FALSE(first->IsMaximized());
    // Three charts share two columns, so each is 1000 / 2 = 500 pixels wide.
    EXPECT_EQ(view->GetPlotView(1)->GetChartRect().Width(), 500);
}

TEST_F(ChartMouse, DeleteKeyDeletesTheActiveChartButNotTheLastOne) {
    // With a single chart the key changes nothing and leaves no undo entry.
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(view->GetPlotCount(), 1);
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    view->AddNewPlot();
    view->AddNewPlot();
    ASSERT_EQ(view->GetActivePlotIndex(), 2);
    QTest::keyClick(view.get(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(view->GetPlotCount(), 2);
    // The last chart went: its left neighbour is active.
    EXPECT_EQ(view->GetActivePlotIndex(), 1);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Delete Chart");
    GetCommandHistory().Undo();
    EXPECT_EQ(view->GetPlotCount(), 3);
}

// The window owns the view as its central widget, so the test does not delete it. A second chart
// is added because Delete spares the last one; had the accelerator taken the key, two charts would
// remain and triggered would be 1.
TEST_F(ChartRegistries, DeleteKeyReachesTheViewBeforeTheWindowsAccelerators) {
    QMainWindow window;
    auto* view = new CNewView();
    window.setCentralWidget(view);
    int triggered = 0;
    QAction* accelerator = window.addAction(QStringLiteral("Delete"));
    accelerator->setShortcut(QKeySequence(Qt::Key_Delete));
    QObject::connect(accelerator, &QAction::triggered, [&] { ++triggered; });
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    view->OnInitialUpdate();
    view->AddNewPlot();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(view->GetPlotCount(), 1);
    EXPECT_EQ(triggered, 0);
}

} // namespace
} // namespace velloran::chart::test
