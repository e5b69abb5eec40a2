// The measurement setup's dialogs under offscreen Qt: discontinuity detection, the fit
// report, the waveguide chooser and the sample-length calculator.

#include "platform/operator/ScriptedOperator.h"
#include "setup/line/sheet/ui/DiscontinuityDialog.h"
#include "setup/line/sheet/ui/FitReportDialog.h"
#include "setup/line/sheet/ui/SampleLengthDialog.h"
#include "setup/line/sheet/ui/WaveguideChooserDialog.h"
#include "tests/platform/text/DecimalCommaLocale.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/platform/ui/TextFits.h"

#include <QLabel>
#include <QTest>
#include <cmath>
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
    dialog.eps->setText(QStringLiteral("4"));
    dialog.start->setText(QStringLiteral("1"));
    dialog.startUnit->setCurrentText(QStringLiteral("GHz"));
    dialog.calculate->click();
    ASSERT_EQ(dialog.plot->CurveCount(), 3);
    dialog.plot->SetMarker(1e9);
    const std::vector<double> at1GHz = dialog.plot->MarkerValues();
    ASSERT_EQ(at1GHz.size(), 3u);
    const double lambda = 299792458.0 / (1e9 * 2.0);
    EXPECT_NEAR(at1GHz[0], lambda / 2, 1e-15);
    EXPECT_NEAR(at1GHz[1], lambda / 4, 1e-15);
    EXPECT_NEAR(at1GHz[2], lambda / 18, 1e-15);
    // The marker moves on all three curves together and lands on a frequency point.
    const double landed = dialog.plot->SetMarker(5.01e9);
    const double step = 19e9 / 51; // the grid is start + i step
    EXPECT_NEAR(landed, 1e9 + std::round((5.01e9 - 1e9) / step) * step, 1.0);
    const std::vector<double> moved = dialog.plot->MarkerValues();
    EXPECT_NEAR(moved[0] / moved[1], 2.0, 1e-12);
    EXPECT_NEAR(moved[0] / moved[2], 9.0, 1e-12);
    EXPECT_NEAR(dialog.plot->XMin(), 1e9, 1.0); // autoscaled to the sweep
    EXPECT_NEAR(dialog.plot->XMax(), 20e9, 1.0);
    // "Set Marker At..." in MHz, kept inside the chart's range.
    EXPECT_TRUE(dialog.SetMarkerAt(1e9 / 1e6));
    EXPECT_NEAR(dialog.plot->MarkerPosition(), 1e9, 1.0);
    EXPECT_TRUE(dialog.SetMarkerAt(99e3));
    EXPECT_NEAR(dialog.plot->MarkerPosition(), 20e9, 1.0);
    // A refused input leaves the chart empty.
    dialog.mu->setText(QStringLiteral("0"));
    op.AnswerMessage(velloran::op::kAnswerOk);
    dialog.calculate->click();
    EXPECT_EQ(dialog.plot->CurveCount(), 0);
    EXPECT_FALSE(dialog.SetMarkerAt(5e3));
    ASSERT_FALSE(op.Messages().empty());
    EXPECT_EQ(op.Messages().back().text, "μr estimation must be greater than zero!");
    EXPECT_EQ(op.Messages().back().caption, "Error");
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
    ASSERT_EQ(dialog.plot->CurveCount(), 3);
    dialog.plot->SetMarker(12e9);
    const double f = 12e9, a = 0.02286, c = 299792458.0;
    const double lambdaG = c / f / std::sqrt(1 - std::pow(c / (2 * a * f), 2));
    EXPECT_NEAR(dialog.plot->MarkerValues()[0], lambdaG / 2, 1e-14);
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
    EXPECT_EQ(dialog.plot->CurveCount(), 3);
    EXPECT_TRUE(op.Messages().empty());
}

} // namespace
