// The measurement setup's dialogs under offscreen Qt: discontinuity detection, the fit
// report, the waveguide chooser and the sample-length calculator.

#include "chart/marker/Marker.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/AxisTexts.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/TraceNameLabels.h"
#include "chart/view/geometry/GridRules.h"
#include "chart/view/geometry/TraceMapping.h"
#include "engine/line/Line.h"
#include "model/format/DisplayFormat.h"
#include "model/format/Scale.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/sheet/SampleLengthCalc.h"
#include "setup/line/sheet/ui/DiscontinuityDialog.h"
#include "setup/line/sheet/ui/FitReportDialog.h"
#include "setup/line/sheet/ui/MeasureStackDialog.h"
#include "setup/line/sheet/ui/SampleLengthDialog.h"
#include "setup/line/sheet/ui/WaveguideChooserDialog.h"
#include "tests/platform/text/DecimalCommaLocale.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/platform/ui/TextFits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using velloran::ui::test::QtApp;

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { QtApp(); }
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use{op};
};

TEST_F(Dialogs, DiscontinuitySettingsFollowEveryChange) {
    DiscontinuitySettings settings;
    settings.tolerance = 0.05;
    settings.threshold = 1.5;
    std::vector<int> refreshed;
    DiscontinuityDialog dialog(3, settings, [&](int channel) { refreshed.push_back(channel); });
    EXPECT_EQ(dialog.windowTitle(),
              QStringLiteral("Discontinuity Detection for Nicolson-Ross-Weir Model"));
    EXPECT_EQ(dialog.tolerance->text(), QStringLiteral("5 %"));
    EXPECT_EQ(dialog.sensitivity->value(), 7);
    EXPECT_TRUE(refreshed.empty());
    dialog.detection->click();
    EXPECT_TRUE(settings.detectionOn);
    EXPECT_EQ(refreshed, std::vector<int>{3});
    dialog.tolerance->setText(QStringLiteral("150"));
    EXPECT_EQ(dialog.tolerance->text(), QStringLiteral("100 %"));
    EXPECT_EQ(settings.tolerance, 1.0);
    dialog.tolerance->setText(QStringLiteral("abc"));
    EXPECT_EQ(settings.tolerance, 0.0);
    dialog.tolerance->setText(QStringLiteral("7 %"));
    dialog.up->click();
    EXPECT_EQ(dialog.tolerance->text(), QStringLiteral("8 %"));
    EXPECT_DOUBLE_EQ(settings.tolerance, 0.08);
    dialog.sensitivity->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(settings.threshold, 0.1); // "High"
    dialog.sensitivity->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(settings.threshold, 10.0); // "Low"
    dialog.omit->click();
    EXPECT_TRUE(settings.omit);
}

TEST_F(Dialogs, DiscontinuityThresholdOutsideTheListShowsTheMinimum) {
    DiscontinuitySettings settings;
    settings.threshold = 2.5;
    DiscontinuityDialog dialog(1, settings, {});
    EXPECT_EQ(dialog.sensitivity->value(), 1);
    EXPECT_EQ(settings.threshold, 2.5); // nothing stored until something changes
}

TEST_F(Dialogs, FitReportShowsTheEnginesText) {
    const std::string report = "Measurement Model : Transmission Epsilon Polynomial Fit\n";
    FitReportDialog dialog(report);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Measurement Statistics"));
    EXPECT_EQ(dialog.Text()->text().toStdString(), report);
    EXPECT_EQ(dialog.Heading()->text(),
              QStringLiteral("The values below indicate how well the s-parameters calculated from "
                             "the assumed polynomal material values match the measured "
                             "s-parameters."));
    EXPECT_EQ(dialog.TransferNote()->text(),
              QStringLiteral("The buttons below will transfer the measured or calculated "
                             "transmisssion or reflection data to the analyzer.  The data is "
                             "referenced to the surfaces of the sample.  The correction will be "
                             "turned off.   "));
    // Heading, report, note, then the button, top to bottom.
    dialog.show();
    QApplication::processEvents();
    EXPECT_LT(dialog.Heading()->geometry().bottom(), dialog.Text()->geometry().top());
    EXPECT_LT(dialog.Text()->geometry().bottom(), dialog.TransferNote()->geometry().top());
}

// Each dialog at its default size shows every label, button and list entry whole.
TEST_F(Dialogs, EveryTextFitsAtTheDefaultSize) {
    DiscontinuitySettings settings;
    std::vector<std::pair<const char*, std::unique_ptr<QDialog>>> dialogs;
    dialogs.emplace_back("NRW Discontinuity",
                         std::make_unique<DiscontinuityDialog>(3, settings, [](int) {}));
    dialogs.emplace_back("Fit report", std::make_unique<FitReportDialog>(
                                           "Fit statistics\nresidual 1.2e-3\niterations 7"));
    dialogs.emplace_back("Waveguide chooser", std::make_unique<WaveguideChooserDialog>());
    dialogs.emplace_back("Sample length", std::make_unique<SampleLengthDialog>(200e6, 20e9, 51));
    for (auto& [name, dialog] : dialogs) {
        SCOPED_TRACE(name);
        dialog->show();
        QApplication::processEvents();
        const auto cut = velloran::ui::test::CutTexts(dialog.get());
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    }
}

TEST_F(Dialogs, WaveguideChooserNeedsASelection) {
    WaveguideChooserDialog chooser;
    EXPECT_EQ(chooser.list->topLevelItemCount(), 29);
    EXPECT_EQ(chooser.list->topLevelItem(4)->text(0), QStringLiteral("X"));
    EXPECT_EQ(chooser.list->topLevelItem(4)->text(1), QStringLiteral("22.850"));
    EXPECT_EQ(chooser.list->topLevelItem(4)->text(3), QStringLiteral("8.200 - 12.400"));
    chooser.show();
    op.AnswerMessage(velloran::op::kAnswerOk);
    chooser.accept();
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "Please select a waveguide!");
    EXPECT_TRUE(chooser.isVisible());
    chooser.list->setCurrentItem(chooser.list->topLevelItem(4));
    chooser.range->setChecked(false);
    chooser.accept();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_FALSE(chooser.Choice().UseFrequencyRange());
    BandEntry row;
    chooser.Choice().GetSelectedBand(row);
    EXPECT_EQ(row.GetName(), "X");
}

// The value of a curve where its marker of the slot stands.
double AtMarker(const CNewTrace& trace, int slot) {
    const CMarker* m = trace.PeekMarker(slot);
    double x = 0, y = 0;
    EXPECT_TRUE(m != nullptr && m->IsOn() && trace.InterpolateAt(m->GetPosition(), x, y));
    return y;
}
double MarkerAt(const CNewTrace& trace, int slot) {
    const CMarker* m = trace.PeekMarker(slot);
    return m != nullptr ? m->GetPosition() : -1;
}
// The pixel of a stimulus and value on the active trace's axes.
QPoint PixelOf(ThicknessChart& chart, double x, double y) {
    const CScale& s = *chart.Model().GetActiveTrace()->GetDisplayFormat()->GetScale();
    const PixelRect g = chart.Plot().GetGridRect();
    return {XValueToPixel(x, g, s.xMin, s.xMax).value_or(-1),
            YValueToPixel(y, g, s.yMin, s.yMax).value_or(-1)};
}

// A left-button drag from one pixel to another, as the mouse sends it: a few moves on the
// way (the chart's labels take the first one that leaves them).
void Drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPointF at = QPointF(from) + (QPointF(to) - QPointF(from)) * (step / 4.0);
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

TEST_F(Dialogs, SampleLengthCalculatorDrawsTheThreeCurves) {
    SampleLengthDialog dialog(200e6, 20e9, 51);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sample Thickness Suggestion"));
    EXPECT_EQ(dialog.start->text(), QStringLiteral("200.000000"));
    EXPECT_EQ(dialog.startUnit->currentText(), QStringLiteral("MHz"));
    EXPECT_EQ(dialog.stop->text(), QStringLiteral("20.000000"));
    EXPECT_EQ(dialog.stopUnit->currentText(), QStringLiteral("GHz"));
    EXPECT_EQ(dialog.points->text(), QStringLiteral("51"));
    EXPECT_EQ(dialog.eps->text(), QStringLiteral("1.0"));
    dialog.show();
    EXPECT_FALSE(dialog.widthGroup->isVisible());
    CPlotModel& chart = dialog.chart->Model();
    // The empty chart: "Thickness", Hz against m, 1e8 to 2e10 Hz and 0 to 10 m.
    EXPECT_EQ(chart.GetTitle(), "Thickness");
    EXPECT_EQ(chart.GetSubtitle(), "");
    EXPECT_EQ(chart.GetDisplayFormat()->GetXUnit(), "Hz");
    EXPECT_EQ(chart.GetDisplayFormat()->GetYUnit(), "m");
    EXPECT_DOUBLE_EQ(chart.GetScale()->xMin, 1e8);
    EXPECT_DOUBLE_EQ(chart.GetScale()->xMax, 2e10);
    EXPECT_DOUBLE_EQ(chart.GetScale()->yMax, 10.0);

    dialog.eps->setText(QStringLiteral("4"));
    dialog.start->setText(QStringLiteral("1"));
    dialog.startUnit->setCurrentText(QStringLiteral("GHz"));
    dialog.calculate->click();
    ASSERT_EQ(chart.GetTraceCount(), 3);
    EXPECT_EQ(chart.GetTrace(0)->GetName(), samplelength::kHalfName);
    EXPECT_EQ(chart.GetTrace(1)->GetName(), samplelength::kQuarterName);
    EXPECT_EQ(chart.GetTrace(2)->GetName(), samplelength::kTwentyDegreeName);
    EXPECT_EQ(chart.GetTrace(0)->GetDisplayFormat()->GetYUnit(), "m");
    const double step = 19e9 / 51; // the grid is start + i step, the last point the stop
    // "Set Marker At..." in MHz: marker 1 of every curve at 1 GHz.
    ASSERT_TRUE(dialog.SetMarkerAt(1e9 / 1e6));
    const double lambda = 299792458.0 / (1e9 * 2.0);
    EXPECT_NEAR(AtMarker(*chart.GetTrace(0), 1), lambda / 2, 1e-15);
    EXPECT_NEAR(AtMarker(*chart.GetTrace(1), 1), lambda / 4, 1e-15);
    EXPECT_NEAR(AtMarker(*chart.GetTrace(2), 1), lambda / 18, 1e-15);
    // Autoscaled to the sweep; a marker set beyond it is kept inside.
    EXPECT_NEAR(chart.GetScale()->xMin, 1e9, 1.0);
    EXPECT_NEAR(chart.GetScale()->xMax, 20e9, 1.0);
    EXPECT_TRUE(dialog.SetMarkerAt(99e3));
    for (int t = 0; t < 3; ++t)
        EXPECT_NEAR(MarkerAt(*chart.GetTrace(t), 1), 20e9, 1.0);

    // Dragged with the mouse on the first curve, marker 1 moves on all three and lands on a
    // frequency point.
    ASSERT_TRUE(dialog.SetMarkerAt(3e9 / 1e6));
    QApplication::processEvents();
    // The active marker's glyph stands just above its point.
    const QPoint from = PixelOf(*dialog.chart, 3e9, AtMarker(*chart.GetTrace(0), 1)) - QPoint(0, 3);
    const QPoint to = PixelOf(*dialog.chart, 5.01e9, AtMarker(*chart.GetTrace(0), 1));
    Drag(dialog.chart, from, to);
    const double landed = MarkerAt(*chart.GetTrace(0), 1);
    const double k = std::round((landed - 1e9) / step);
    EXPECT_GT(landed, 4e9);
    EXPECT_LT(landed, 6e9);
    EXPECT_NEAR(landed, 1e9 + k * step, 1.0);
    EXPECT_DOUBLE_EQ(MarkerAt(*chart.GetTrace(1), 1), landed);
    EXPECT_DOUBLE_EQ(MarkerAt(*chart.GetTrace(2), 1), landed);
    EXPECT_NEAR(AtMarker(*chart.GetTrace(0), 1) / AtMarker(*chart.GetTrace(1), 1), 2.0, 1e-12);
    EXPECT_NEAR(AtMarker(*chart.GetTrace(0), 1) / AtMarker(*chart.GetTrace(2), 1), 9.0, 1e-12);
    // The wheel steps it one frequency up, on all three.
    QWheelEvent wheel(QPointF(to), dialog.chart->mapToGlobal(QPointF(to)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(dialog.chart, &wheel);
    EXPECT_NEAR(MarkerAt(*chart.GetTrace(2), 1), landed + step, 1.0);
    EXPECT_DOUBLE_EQ(MarkerAt(*chart.GetTrace(0), 1), MarkerAt(*chart.GetTrace(2), 1));
    // A zoom box dragged over the left half narrows the x scale to it.
    const QPoint corner = PixelOf(*dialog.chart, 2e9, 0.1);
    const QPoint across = PixelOf(*dialog.chart, 9e9, 0.0);
    Drag(dialog.chart, corner, across);
    EXPECT_NEAR(chart.GetScale()->xMin, 2e9, 0.2e9);
    EXPECT_NEAR(chart.GetScale()->xMax, 9e9, 0.2e9);

    // A refused input leaves the chart empty.
    dialog.mu->setText(QStringLiteral("0"));
    op.AnswerMessage(velloran::op::kAnswerOk);
    dialog.calculate->click();
    EXPECT_EQ(chart.GetTraceCount(), 0);
    EXPECT_FALSE(dialog.SetMarkerAt(5e3));
    ASSERT_FALSE(op.Messages().empty());
    EXPECT_EQ(op.Messages().back().text, "μr estimation must be greater than zero!");
    EXPECT_EQ(op.Messages().back().caption, "Error");
}

// At the dialog's own size every curve's name stands whole in the chart's name column,
// the names apart from each other and from the tick labels, and each drawn in its colour.
TEST_F(Dialogs, SampleLengthNamesStandWholeBesideTheChart) {
    SampleLengthDialog dialog(200e6, 20e9, 51);
    dialog.show();
    dialog.calculate->click();
    QApplication::processEvents();
    const QImage shot = dialog.chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* out = std::getenv("VELLORAN_BINARY_DIR"))
        shot.save(QString::fromLocal8Bit(out) + QStringLiteral("/sample-length.png"));
    CNewPlot& plot = dialog.chart->Plot();
    CTraceNameLabels& names = plot.GetTraceNameLabels();
    const PixelRect area = names.GetArea();
    const PixelRect grid = plot.GetGridRect();
    const int tickWidth = QFontMetrics(ChartFont("GridFont")).horizontalAdvance("DDDD.DD");
    ASSERT_EQ(names.GetCount(), 3);
    ASSERT_LE(area.right, grid.left - tickWidth);
    std::vector<PixelRect> boxes;
    for (int i = 0; i < names.GetCount(); ++i) {
        const CLabel* label = names.GetAt(i);
        ASSERT_TRUE(label->IsPlaced()) << i;
        const PixelRect r = label->GetRect();
        EXPECT_GE(r.left, area.left) << i;
        EXPECT_LE(r.right, area.right) << i;
        EXPECT_GE(r.top, area.top) << i;
        EXPECT_LE(r.bottom, area.bottom) << i;
        EXPECT_GE(r.Height(), QFontMetrics(ChartFont("TraceNameFont")).height()) << i;
        for (const PixelRect& other : boxes)
            EXPECT_TRUE(r.bottom <= other.top || other.bottom <= r.top) << i;
        boxes.push_back(r);
        // Its colour stands in the text part of its box, right of the colour square.
        const QColor colour = ToQColor(dialog.chart->Model().GetTrace(i)->GetAttribute().colour);
        int coloured = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left + CTraceNameLabel::kSquare; x < r.right; ++x)
                coloured += QColor(shot.pixel(x, y)) == colour;
        EXPECT_GT(coloured, 20) << i;
        // Between the column and the grid only the black tick labels are drawn.
        int over = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = area.right; x < grid.left; ++x)
                over += QColor(shot.pixel(x, y)) == colour;
        EXPECT_EQ(over, 0) << i;
    }
}

// At the dialog's default size and at the smallest it allows, with y labels wider than the
// tick column's sample ("…mm"): every y label stands whole between the name column and the
// grid, no text of the chart lies over another, and a curve's name its label cannot hold ends
// in an ellipsis.
TEST_F(Dialogs, SampleLengthChartTextsStandApartAtEverySize) {
    for (const bool smallest : {false, true}) {
        SCOPED_TRACE(smallest ? "smallest size" : "default size");
        SampleLengthDialog dialog(200e6, 20e9, 51);
        dialog.show();
        QApplication::processEvents();
        if (smallest) {
            dialog.resize(dialog.minimumSize());
            QApplication::processEvents();
        }
        dialog.eps->setText(QStringLiteral("4"));
        dialog.start->setText(QStringLiteral("1"));
        dialog.startUnit->setCurrentText(QStringLiteral("GHz"));
        dialog.calculate->click();
        QApplication::processEvents();
        const QImage shot = dialog.chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        CNewPlot& plot = dialog.chart->Plot();
        const ChartLayout& layout = plot.GetLayout();
        const PixelRect grid = plot.GetGridRect();
        const PixelRect names = plot.GetTraceNameRect();

        // The y labels as the active curve's scale writes them, right-aligned to the grid.
        const QFontMetrics gridFont(ChartFont("GridFont"));
        const PixelRect ticks = layout.ToDevice(layout.yTicks);
        const int n = YDivisionCount(ticks.Height(), layout.tickLabel.height);
        const AxisTexts texts = BuildAxisTexts(
            std::wstring(), *dialog.chart->Model().GetActiveTrace()->GetDisplayFormat(), n);
        ASSERT_EQ(texts.yLabels.size(), static_cast<std::size_t>(n + 1));
        std::vector<QRect> yLabels;
        int widest = 0;
        for (int k = 0; k <= n; ++k) {
            const int w = gridFont.horizontalAdvance(QString::fromStdString(texts.yLabels[k]));
            widest = std::max(widest, w);
            const int yk = ticks.bottom - k * ticks.Height() / n;
            yLabels.emplace_back(grid.left - w, yk - gridFont.height(), w, 2 * gridFont.height());
        }
        ASSERT_GT(widest, gridFont.horizontalAdvance(QStringLiteral("DDDD.DD")));
        EXPECT_LE(names.right, grid.left - widest);
        EXPECT_GE(grid.left - widest, plot.GetInnerRect().left);

        // The curves' names and the readouts, each in its placed rectangle.
        std::vector<QRect> others;
        CTraceNameLabels& labels = plot.GetTraceNameLabels();
        const QFontMetrics nameFont(ChartFont("TraceNameFont"));
        ASSERT_EQ(labels.GetCount(), 3);
        for (int i = 0; i < labels.GetCount(); ++i) {
            SCOPED_TRACE(i);
            const PixelRect r = labels.GetAt(i)->GetRect();
            ASSERT_TRUE(labels.GetAt(i)->IsPlaced());
            EXPECT_LE(r.right, names.right);
            others.emplace_back(r.left, r.top, r.Width(), r.Height());
            const QRect text(r.left + CTraceNameLabel::kSquare, r.top,
                             r.Width() - CTraceNameLabel::kSquare, r.Height());
            ASSERT_GT(text.width(), 0) << "no room for the name beside its colour square";
            const QString whole =
                QString::fromStdString(dialog.chart->Model().GetTrace(i)->GetLabelText());
            const QString shown = ShownTraceLabel(nameFont, whole, text);
            const QRect needs = nameFont.boundingRect(text, Qt::TextWordWrap, shown);
            const std::string seen = shown.toStdString();
            EXPECT_LE(needs.width(), text.width()) << seen;
            EXPECT_LE(needs.height(), text.height()) << seen;
            EXPECT_TRUE(shown == whole || shown.endsWith(QChar(0x2026))) << seen;
            // "Tr 3  20 Degree - minimum": "minimum" is wider than the column.
            if (i == 2) {
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << seen;
            }
        }
        CLabels& readouts = plot.GetReadoutLabels();
        for (int i = 0; i < readouts.GetCount(); ++i)
            if (const CLabel* l = readouts.GetAt(i); l->IsPlaced()) {
                const PixelRect& r = l->GetRect();
                others.emplace_back(r.left, r.top, r.Width(), r.Height());
            }
        for (const QRect& label : yLabels)
            for (const QRect& other : others)
                EXPECT_FALSE(label.intersects(other)) << label.x() << " " << other.x();
        // No ink of the black y labels in the name column.
        int black = 0;
        for (int y = names.top; y < names.bottom; ++y)
            for (int x = names.left; x < names.right; ++x) {
                const QColor c(shot.pixel(x, y));
                black += c.red() == c.green() && c.green() == c.blue() && c.red() < 128;
            }
        EXPECT_EQ(black, 0);
    }
}

// The stack picture's three names, under their blocks, stand apart in the dialog's font: the
// ink below the blocks falls into three runs with clear space between them.
TEST_F(Dialogs, MeasureStackPictureNamesStandApart) {
    CLine line;
    MeasureStackDialog dialog(line, StackSettings{});
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("195"));
    ASSERT_NE(label, nullptr);
    const QImage picture = label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor fills[] = {{200, 120, 90}, {150, 170, 200}, {170, 200, 150}};
    int blocksEnd = 0; // below the last row of block fill and its outline
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (std::find(std::begin(fills), std::end(fills), QColor(picture.pixel(x, y))) !=
                std::end(fills))
                blocksEnd = y + 2;
    ASSERT_GT(blocksEnd, 0);
    ASSERT_LT(blocksEnd, picture.height());
    std::vector<bool> ink(static_cast<std::size_t>(picture.width()), false);
    for (int y = blocksEnd; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 160)
                ink[static_cast<std::size_t>(x)] = true;
    // Letters of one name stand a pixel or two apart; names at least six.
    int runs = 0, blank = 6;
    for (const bool inked : ink) {
        if (inked && blank >= 6)
            ++runs;
        blank = inked ? 0 : blank + 1;
    }
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(ink.front());
    EXPECT_FALSE(ink.back());
}

TEST_F(Dialogs, SampleLengthWaveguideFixture) {
    SampleLengthDialog dialog(8e9, 12e9, 101);
    dialog.show();
    dialog.waveguide->click();
    EXPECT_TRUE(dialog.widthGroup->isVisible());
    op.AnswerMessage(velloran::op::kAnswerOk);
    dialog.calculate->click(); // width 0
    EXPECT_EQ(op.Messages().back().text, "Waveguide width must be greater than zero!");
    dialog.width->setText(QStringLiteral("22.86"));
    dialog.calculate->click();
    CPlotModel& chart = dialog.chart->Model();
    ASSERT_EQ(chart.GetTraceCount(), 3);
    ASSERT_TRUE(dialog.SetMarkerAt(12e9 / 1e6));
    const double f = 12e9, a = 0.02286, c = 299792458.0;
    const double lambdaG = c / f / std::sqrt(1 - std::pow(c / (2 * a * f), 2));
    EXPECT_NEAR(AtMarker(*chart.GetTrace(0), 1), lambdaG / 2, 1e-14);
    dialog.coax->click();
    EXPECT_FALSE(dialog.widthGroup->isVisible());
    // Fewer than three points become three when the field is left.
    dialog.points->setText(QStringLiteral("2"));
    emit dialog.points->editingFinished();
    EXPECT_EQ(dialog.points->text(), QStringLiteral("3"));
}

TEST_F(Dialogs, SampleLengthFieldsIgnoreTheProcessLocale) {
    velloran::testing::DecimalCommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "no locale with a decimal comma here";
    }
    SampleLengthDialog dialog(1.5e9, 3e9, 11);
    EXPECT_EQ(dialog.start->text(), QStringLiteral("1.500000"));
    dialog.calculate->click();
    EXPECT_EQ(dialog.chart->Model().GetTraceCount(), 3);
    EXPECT_TRUE(op.Messages().empty());
}

} // namespace
