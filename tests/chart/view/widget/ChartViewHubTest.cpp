// The view as the commands' hub: which chart becomes active when one goes, the report image
// of a chart that does not exist, and the label column's scroll buttons.

#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QTest>

namespace velloran::chart::test {
namespace {

class ChartViewHub : public ChartRegistries {
protected:
    void Make(int w, int h) {
        view = std::make_unique<CNewView>();
        view->resize(w, h);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
    }
    void TearDown() override {
        view.reset();
        ChartRegistries::TearDown();
    }
    std::unique_ptr<CNewView> view;
};

TEST_F(ChartViewHub, RemovingTheActiveChartActivatesItsNeighbour) {
    Make(900, 600);
    view->AddNewPlot();
    view->AddNewPlot();
    view->AddNewPlot();
    struct Case {
        int activate, remove, active;
    } const cases[] = {{3, 3, 2}, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        while (view->GetPlotCount() < 4)
            view->AddNewPlot();
        for (int i = 0; i < view->GetPlotCount(); ++i)
            view->GetPlot(i)->SetActive(i == c.activate);
        CPlotModel* expected = view->GetPlot(
            c.remove == c.activate ? (c.remove + 1 < 4 ? c.remove + 1 : c.remove - 1) : c.activate);
        auto removed = view->RemovePlot(c.remove);
        ASSERT_NE(removed, nullptr);
        EXPECT_FALSE(removed->IsActive());
        EXPECT_EQ(view->GetActivePlot(), expected) << c.activate << " " << c.remove;
        EXPECT_EQ(view->GetActivePlotIndex(), c.active);
    }
    EXPECT_EQ(view->RemovePlot(7), nullptr);
    EXPECT_EQ(view->RemovePlot(-1), nullptr);
}

TEST_F(ChartViewHub, ReportImageOfAMissingChartLeavesTheListsEmpty) {
    Make(400, 300);
    std::vector<std::vector<std::uint8_t>> images{{1, 2, 3}};
    std::vector<int> sizes{3};
    view->GetPlotImage(5, images, sizes);
    EXPECT_TRUE(images.empty());
    EXPECT_TRUE(sizes.empty());
    view->GetPlotImage(0, images, sizes);
    ASSERT_EQ(images.size(), 1u);
    view->GetPlotImage(0, images, sizes);
    EXPECT_EQ(images.size(), 1u);
}

TEST_F(ChartViewHub, ScrollButtonsMoveTheActiveTraceThroughTheNames) {
    Make(400, 300);
    for (int i = 0; i < 24; ++i) {
        auto t = MakeTrace(kPlotLogMag, {1e9, 2e9}, {0, 0}, 1e9, 2e9, -1, 1);
        view->InsertTrace(0, -1, t, true);
    }
    view->Compose();
    CNewPlot* chart = view->GetPlotView(0);
    CTraceNameLabels& names = chart->GetTraceNameLabels();
    ASSERT_LT(names.GetVisibleCount(), 24);
    // The last trace is active, so the column shows the end of the list.
    EXPECT_EQ(names.GetFirstVisible() + names.GetVisibleCount(), 24);
    EXPECT_TRUE(names.GetAt(23)->IsPlaced());
    // Buttons stay hidden until the pointer comes near the column.
    EXPECT_FALSE(names.AreButtonsVisible());
    const PixelRect area = chart->GetTraceNameRect();
    QTest::mouseMove(view.get(), QPoint(area.left + 2, area.top + 5));
    ASSERT_TRUE(names.AreButtonsVisible());
    const PixelRect up = names.GetUpButton();
    const QPoint onUp(up.left + 5, up.top + 5);
    const int firstBefore = names.GetFirstVisible();
    for (int k = 1; k <= 3; ++k) {
        QTest::mouseMove(view.get(), onUp);
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, onUp);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, onUp);
        EXPECT_EQ(chart->GetModel().GetActiveTracePosition(), 23 - k);
    }
    view->Compose();
    // The window follows the active trace once it moves above the first visible name.
    EXPECT_EQ(names.GetFirstVisible(), std::min(20, firstBefore));
    EXPECT_TRUE(names.GetAt(20)->IsPlaced());
}

} // namespace
} // namespace velloran::chart::test
