// The "Limit Test" pane over a real chart view under offscreen Qt: an operator edits a line
// in place, applies it, and the chart's test result and its limit label (read back from the
// rendered picture) follow.
#include "chart/limit/ui/LimitLinePane.h"

#include "chart/limit/ui/LimitLineDlg.h"
#include "chart/limit/ui/ViewLimitLineHost.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/controls/ComboListCtrl.h"
#include "platform/ui/controls/InPlaceCombo.h"
#include "platform/ui/controls/InPlaceEdit.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velloran::chart::test {
namespace {

class PaneHost : public CViewLimitLineHost {
public:
    using CViewLimitLineHost::CViewLimitLineHost;
    bool SaveLimitLines(const std::string&, const std::vector<LimitLine>&) override {
        return false;
    }
    std::optional<std::vector<LimitLine>> LoadLimitLines(const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::vector<LimitLine>> ImportLimitLines(const std::string&) override {
        return std::nullopt;
    }
};

// The bounding box of the pixels within tolerance of a colour inside r; empty when none.
QRect InkOf(const QImage& image, const QRect& r, const QColor& colour, int tolerance = 40) {
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ColourDistance(image.pixel(x, y), colour) <= tolerance)
                box |= QRect(x, y, 1, 1);
    return box;
}

class Pane : public ChartRegistries {
protected:
    void SetUp() override {
        ChartRegistries::SetUp();
        view = std::make_unique<CNewView>();
        view->resize(900, 600);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
        // Real values 1, 2, 3 at 1, 2, 3 GHz.
        auto trace = MakeTrace(kPlotReal, {1e9, 2e9, 3e9}, {1, 2, 3}, 1e9, 3e9, 0, 5);
        view->InsertTrace(0, -1, trace, true);
        host = std::make_unique<PaneHost>([this] { return view.get(); });
        dock = std::make_unique<QDockWidget>();
        pane = CreateLimitLinePane(dock.get(), *host);
        dock->setWidget(pane);
        dock->resize(520, 700);
        dock->show();
        QApplication::processEvents();
        dialog = static_cast<CLimitLinePane*>(pane)->Dialog();
    }
    void TearDown() override {
        dock.reset();
        host.reset();
        view.reset();
        ChartRegistries::TearDown();
    }
    void Click(CComboListCtrl* list, int row, int column) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, column)).center());
    }
    void Type(CComboListCtrl* list, int row, int column, const char* text) {
        Click(list, row, column);
        CInPlaceEdit* edit = list->OpenTextEditor();
        ASSERT_NE(edit, nullptr) << row << " " << column;
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void Choose(CComboListCtrl* list, int row, int column, const char* choice) {
        Click(list, row, column);
        CInPlaceCombo* drop = list->OpenDropDown();
        ASSERT_NE(drop, nullptr) << row << " " << column;
        drop->setCurrentIndex(drop->findText(choice));
        QTest::keyClick(drop, Qt::Key_Return);
    }
    // The limit label's result as drawn: the ink of the result colour in the chart's limit
    // column, which must be as wide as the word in the limit-indicator font.
    void ExpectLabel(const char* word, const QColor& colour) {
        view->Compose();
        const QImage image = view->GetComposedImage();
        CNewPlot* chart = view->GetPlotView(0);
        const PixelRect r = chart->GetLimitIndicatorRect();
        const QRect column(r.left, r.top, r.Width(), r.Height());
        const QRect ink = InkOf(image, column, colour);
        ASSERT_FALSE(ink.isEmpty()) << word;
        const QFontMetrics metrics(ChartFont("LimitIndicatorFont"));
        EXPECT_NEAR(ink.width(), metrics.tightBoundingRect(word).width(), 3) << word;
        // The trace's number stands left of it in the trace's colour.
        const QColor traceColour = ToQColor(chart->GetModel().GetTrace(0)->GetAttribute().colour);
        const QRect name = InkOf(
            image, QRect(column.left(), column.top(), ink.left() - column.left(), column.height()),
            traceColour);
        EXPECT_FALSE(name.isEmpty()) << word;
    }

    std::unique_ptr<CNewView> view;
    std::unique_ptr<PaneHost> host;
    std::unique_ptr<QDockWidget> dock;
    QWidget* pane = nullptr;
    CLimitLineDlg* dialog = nullptr;
};

TEST_F(Pane, AnEditedLineAppliedFailsTheTraceAndTheLabelSaysSo) {
    UpdateLimitLinePane(pane, true, true);
    EXPECT_EQ(dock->windowTitle(), "Limit Test - Chart 1");
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
    EXPECT_FALSE(dialog->AllChannelsBox()->isVisible());
    EXPECT_TRUE(dialog->AllChannelsBox()->isChecked());

    dialog->AddLineButton()->click();
    CComboListCtrl* lines = dialog->LineList();
    CComboListCtrl* points = dialog->PointList();
    ASSERT_EQ(lines->rowCount(), 1);
    EXPECT_EQ(lines->item(0, 2)->text(), "e'");
    Choose(lines, 0, 2, "Real");
    EXPECT_EQ(lines->item(0, 2)->text(), "Real");
    ASSERT_EQ(points->rowCount(), 2);
    Type(points, 0, 1, "1000");
    Type(points, 0, 2, "2.5");
    Type(points, 1, 1, "3000");
    Type(points, 1, 2, "2.5x"); // the letter is refused
    EXPECT_EQ(points->item(1, 1)->text(), "3000");
    EXPECT_EQ(points->item(1, 2)->text(), "2.5");
    dialog->TestOnBox()->click();
    ASSERT_TRUE(dialog->ApplyButton()->isEnabled());
    CNewTrace* trace = view->GetPlot(0)->GetTrace(0);
    EXPECT_EQ(trace->GetLimitTestResult(), 2); // nothing before Apply

    dialog->ApplyButton()->click();
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
    // 3 is above the bound of 2.5 at 3 GHz; 1 and 2 are below it.
    EXPECT_EQ(trace->GetLimitPointResults(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(trace->GetLimitTestResult(), 1);
    ExpectLabel("Fail", QColor(220, 35, 35));

    // Raise the bound above every value: the trace passes.
    Type(points, 0, 2, "3.5");
    Type(points, 1, 2, "3.5");
    dialog->ApplyButton()->click();
    EXPECT_EQ(trace->GetLimitTestResult(), 0);
    ExpectLabel("Pass", QColor(0, 153, 0));

    // "No" disconnects the points: bounds only at 1 and 3 GHz, which 1 and 3 meet; a lower
    // bound of 3.5 at 3 GHz fails the third point.
    Choose(lines, 0, 1, "MIN");
    dialog->ApplyButton()->click();
    EXPECT_EQ(trace->GetLimitPointResults(), (std::vector<int>{1, 1, 1}));
    Choose(points, 0, 3, "No");
    Choose(points, 1, 3, "No");
    dialog->ApplyButton()->click();
    EXPECT_EQ(trace->GetLimitPointResults(), (std::vector<int>{1, 0, 1}));
}

TEST_F(Pane, ShorterThanTheEditorItScrolls) {
    QScrollBar* bar = static_cast<CLimitLinePane*>(pane)->ScrollArea()->verticalScrollBar();
    dock->resize(520, 2000);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_TRUE(bar->isVisible());
    dock->resize(520, 200);
    QApplication::processEvents();
    EXPECT_GE(dialog->height(), dialog->minimumHeight()); // the editor keeps its height
    const int range =
        dialog->height() - static_cast<CLimitLinePane*>(pane)->ScrollArea()->viewport()->height();
    EXPECT_EQ(bar->maximum(), range);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->singleStep(), std::max(1, range / 50));
    EXPECT_EQ(bar->pageStep(), std::max(1, range / 10));
}

TEST_F(Pane, ClosingWithAnOpenEditLeavesTheChartAsItWas) {
    dialog->AddLineButton()->click();
    CComboListCtrl* points = dialog->PointList();
    Click(points, 0, 2);
    ASSERT_NE(points->OpenTextEditor(), nullptr);
    QTest::keyClicks(points->OpenTextEditor(), "5");
    dock.reset();
    pane = nullptr;
    dialog = nullptr;
    for (const auto& [key, lines] : view->GetPlot(0)->GetLimitTestSettings()->GetLineMap())
        EXPECT_TRUE(lines.empty()) << key; // reading the settings makes empty entries
}

TEST_F(Pane, WithoutAnActiveChartTheCaptionIsPlain) {
    view->GetPlot(0)->SetActive(false);
    UpdateLimitLinePane(pane, true, true);
    EXPECT_EQ(dock->windowTitle(), "Limit Test");
    // Another widget is no pane: nothing happens.
    QWidget other;
    UpdateLimitLinePane(&other, true, true);
}

} // namespace
} // namespace velloran::chart::test
