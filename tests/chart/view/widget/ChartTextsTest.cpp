// The texts of a chart: axis labels and headers, marker readouts, and what a trace-name
// double click does.

#include "chart/view/AxisTexts.h"
#include "chart/view/MarkerReadoutLabel.h"
#include "chart/view/NewView.h"
#include "chart/view/TraceNameLabels.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QFontMetrics>
#include <QTest>

namespace velloran::chart::test {
namespace {

// Checks the strings a chart shows, at two levels. The axis and trimmed-name tests call the text
// functions directly with a hand-made scale or rectangle. The ChartTexts fixture instead shows a
// real view, inserts traces, and reads the results from labels, from pixels or from the effect of
// a mouse click. Labels and their rectangles are read after Compose(), so a test that changes
// traces or markers has to compose again before looking.
struct AxisCase {
    const char* what;
    int format;
    double yMin, yMax;
    bool logY;
    int divisions;
    std::string unit;
    std::vector<std::string> labels;
    std::wstring topLeft;
};

TEST(AxisTexts, LabelsShareTheLargerUnitOfTheTwoLimits) {
    EXPECT_EQ(PlotFormatLongNameW(kPlotLogMag), L"Log Mag");
    // The number of divisions sets the labels, not the step: 2 divisions from -50 to 50 give three
    // labels, yet the step is a tenth of the range, 100 / 10 = 10 dB. With limits 0.002 and 20 the
    // step is 1.9998, shown as 2.00U, and the minimum appears as 0.00U because it takes the
    // maximum's unit. The log case asks for 10 divisions and still gets two labels.
    const AxisCase cases[] = {
        {"log mag",
         kPlotLogMag,
         -50,
         50,
         false,
         2,
         "dB",
         {"-50.00 dB", "0.00 dB", "50.00 dB"},
         L"  10.00 dB / DIV"},
        {"small minimum loses to the maximum's unit",
         kPlotLinMag,
         0.002,
         20,
         false,
         1,
         "U",
         {"0.00U", "20.00U"},
         L"  2.00U / DIV"},
        {"zero minimum (p) loses too",
         kPlotLinMag,
         0,
         20,
         false,
         1,
         "U",
         {"0.00U", "20.00U"},
         L"  2.00U / DIV"},
        {"log y labels only its ends",
         kPlotLinMag,
         0.001,
         1,
         true,
         10,
         "U",
         {"0.00U", "1.00U"},
         L""},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.what);
        CDisplayFormat f(c.format);
        f.SetLogY(c.logY);
        CScale* s = f.GetScale();
        s->xMin = 1e9;
        s->xMax = 2e9;
        s->yMin = c.yMin;
        s->yMax = c.yMax;
        const AxisTexts t = BuildAxisTexts(c.format, f, c.divisions);
        EXPECT_EQ(t.yUnit, c.unit);
        EXPECT_EQ(t.yLabels, c.labels);
        // The cases hold just the part after the format name. On a log y axis no single step fits
        // every division, so the name stands alone.
        if (!c.logY) {
            EXPECT_EQ(t.topLeft, PlotFormatLongNameW(c.format) + c.topLeft);
        } else {
            EXPECT_EQ(t.topLeft, PlotFormatLongNameW(c.format));
        }
        EXPECT_EQ(t.xMin, "1.00 GHz");
        EXPECT_EQ(t.xMax, "2.00 GHz");
        // The x step is a tenth of the span as well: (2 GHz - 1 GHz) / 10 = 100 MHz.
        EXPECT_EQ(t.xStep, "100.00 MHz /");
    }
    // A log x axis has no constant step either, so its step text is empty.
    CDisplayFormat logX(kPlotLogMag);
    logX.SetLogX(true);
    logX.GetScale()->xMin = 1e6;
    logX.GetScale()->xMax = 1e9;
    EXPECT_TRUE(BuildAxisTexts(kPlotLogMag, logX, 10).xStep.empty());
}

class ChartTexts : public ChartRegistries {
protected:
    void SetUp() override {
        ChartRegistries::SetUp();
        view = std::make_unique<CNewView>();
        view->resize(1000, 700);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
    }
    void TearDown() override {
        view.reset();
        ChartRegistries::TearDown();
    }
    // Composes first so that markers turned on just before are included. The cast is unchecked and
    // relies on this list holding marker readouts and nothing else. The pointers still belong to
    // the chart.
    std::vector<CMarkerReadoutLabel*> Readouts() {
        view->Compose();
        std::vector<CMarkerReadoutLabel*> out;
        CLabels& r = view->GetPlotView(0)->GetReadoutLabels();
        for (int i = 0; i < r.GetCount(); ++i)
            out.push_back(static_cast<CMarkerReadoutLabel*>(r.GetAt(i)));
        return out;
    }
    std::unique_ptr<CNewView> view;
};

// Dark pixels of the view's picture inside the chart's x-label strip.
int XLabelInk(CNewView& view) {
    view.Compose();
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    const ChartLayout& layout = view.GetPlotView(0)->GetLayout();
    // The layout is in its own units, so the strip is converted to device pixels before it indexes
    // the picture. Right and bottom are exclusive.
    const PixelRect strip = layout.ToDevice(layout.xLabels);
    int ink = 0;
    for (int x = strip.left; x < strip.right; ++x)
        for (int y = strip.top; y < strip.bottom; ++y)
            ink += QColor(shot.pixel(x, y)).lightness() < 128;
    return ink;
}

// A chart whose trace has no points yet writes no frequencies under its grid (not the
// placeholder scale's "-1.00 Hz 200.00 mHz / 1.00 Hz"); one with points writes them.
TEST_F(ChartTexts, AnEmptyTraceWritesNoFrequenciesUnderTheGrid) {
    auto empty = MakeTrace(kPlotLogMag, {}, {}, -1, 1, -50, 50);
    // Keeps a plain pointer, because the trace is handed to the view on insertion but is still
    // changed through it below.
    CNewTrace* raw = empty.get();
    view->InsertTrace(0, -1, empty, true);
    EXPECT_EQ(XLabelInk(*view), 0);
    raw->SetValues(Linspace(1e9, 2e9, 11), Linspace(1e9, 2e9, 11), Linspace(0, 10, 11));
    SetScale(*raw, 1e9, 2e9, -50, 50);
    // The values were set on the trace directly, behind the view's back, so the charts are
    // invalidated before the next picture is taken.
    view->InvalidateAllPlots();
    EXPECT_GT(XLabelInk(*view), 20);
}

TEST_F(ChartTexts, DeltaReadoutShowsTheDifferenceToTheReference) {
    // Eleven points from 1 to 2 GHz rise from 0 to 10 dB, so each step is 100 MHz and 1 dB. The
    // marker at 1.5 GHz reads 5 dB and the reference at 1 GHz reads 0 dB, which gives the
    // differences 500 MHz and 5 dB.
    auto t = MakeTrace(kPlotLogMag, Linspace(1e9, 2e9, 11), Linspace(0, 10, 11), 1e9, 2e9, -50, 50);
    CNewTrace* raw = t.get();
    view->InsertTrace(0, -1, t, true);
    // Slot 0 is the reference, turned on before the delta marker that is measured against it.
    view->TurnMarkerOn(raw->GetId(), 0, 1e9, false, false);
    view->TurnMarkerOn(raw->GetId(), 3, 1.5e9, true, false);
    const auto labels = Readouts();
    ASSERT_EQ(labels.size(), 2u);
    // Slots 1 to 9 first, then the reference; the active marker carries ">".
    EXPECT_EQ(labels[0]->GetText1(), L">\u03943:");
    EXPECT_EQ(labels[0]->GetText2(), "500.00 MHz");
    EXPECT_EQ(labels[0]->GetText3(), "5.00 dB");
    EXPECT_EQ(labels[1]->GetText1(), L"R:");
    EXPECT_EQ(labels[1]->GetText2(), "1.00 GHz");
}

TEST_F(ChartTexts, MarkerOnAValueThatIsNotANumberStillHasAReadout) {
    std::vector<double> y(11, 1.0);
    // Index 5 is the point at 1.5 GHz, exactly where the marker is set, so the marker sits on the
    // missing value itself.
    y[5] = std::nan("");
    auto t = MakeTrace(kPlotLogMag, Linspace(1e9, 2e9, 11), y, 1e9, 2e9, -50, 50);
    CNewTrace* raw = t.get();
    view->InsertTrace(0, -1, t, true);
    view->TurnMarkerOn(raw->GetId(), 1, 1.5e9, false, false);
    const auto labels = Readouts();
    ASSERT_EQ(labels.size(), 1u);
    // Only the frequency is checked; what the value line says for such a point is left open.
    EXPECT_EQ(labels[0]->GetText2(), "1.50 GHz");
}

TEST_F(ChartTexts, DoubleClickOnATraceNameHidesTheTrace) {
    auto t = MakeTrace(kPlotLogMag, Linspace(1e9, 2e9, 11), Linspace(0, 10, 11), 1e9, 2e9, -50, 50);
    CNewTrace* raw = t.get();
    view->InsertTrace(0, -1, t, true);
    view->Compose();
    CNewPlot* chart = view->GetPlotView(0);
    CLabel* name = chart->GetTraceNameLabels().GetAt(0);
    // A label that was not placed has no useful rectangle, so the test stops here instead of
    // clicking at a meaningless position.
    ASSERT_TRUE(name->IsPlaced());
    const PixelRect r = name->GetRect();
    const QPoint on(r.left + 3, r.top + 3);
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_FALSE(raw->IsShown());
    EXPECT_FALSE(chart->IsMaximized());
    // Hidden, its label is no longer hit: the next double click maximizes the chart.
    EXPECT_FALSE(name->HitTest(on.x(), on.y()));
    // The same position is clicked again, so the different outcome comes from the hidden trace
    // alone.
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_TRUE(chart->IsMaximized());
}

// A trace name that its rectangle cannot hold is cut behind the trace's number, which stays
// whole on its line, whatever the number's digits; a name that fits is shown as it is.
TEST(TraceNameTexts, ATrimmedNameKeepsItsTraceNumber) {
    // Font metrics need a running application, and this test has no fixture to make one.
    QtApp();
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    const QFontMetrics m(font);
    const QChar noBreak(0x00A0);
    // One, two and three digits, so a cut at a fixed number of characters would fail for some of
    // them.
    for (int n : {3, 10, 27, 104}) {
        const QString number = QString::number(n);
        const QString text = QStringLiteral("Tr ") + number + QStringLiteral("  Permittivity");
        // One line, as wide as the number and a few letters of the name.
        const QRect oneLine(0, 0, m.horizontalAdvance(QStringLiteral("Tr ") + number + "  Per"),
                            m.height());
        const QString shown = ShownTraceLabel(m, text, oneLine);
        // In the trimmed text a no-break space joins "Tr" to the number, so word wrap cannot push
        // the number onto a second line. The height check below confirms that the result still
        // takes one line.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Tr") + noBreak + number))
            << n << ": " << shown.toStdString();
        EXPECT_LE(m.boundingRect(oneLine, Qt::TextWordWrap, shown).height(), oneLine.height())
            << shown.toStdString();
        // Four pixels wider than the text, so nothing is trimmed and the ordinary spaces must come
        // back unchanged.
        const QRect roomy(0, 0, m.horizontalAdvance(text) + 4, m.height());
        EXPECT_EQ(ShownTraceLabel(m, text, roomy), text);
    }
}

} // namespace
} // namespace velloran::chart::test
