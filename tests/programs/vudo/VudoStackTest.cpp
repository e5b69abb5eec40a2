// The two-transmission stack model in the window: "Trigger Measurement..." opens "Measure
// Stacked Model", whose buttons measure the two stacks the operator puts in the holder, and
// Calculate gives the sample's e and u; the file recalculates through the same dialog; a
// calculation without a stack measured is refused; during a call from another program the
// setup answers the dialog.

#include "app/document/DocumentCommands.h"
#include "chart/results/MyTrace.h"
#include "engine/line/Line.h"
#include "platform/operator/CallOperator.h"
#include "tests/programs/vudo/FakeAnalyzerWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <complex>

namespace {

using cplx = std::complex<double>;
constexpr double kC = 299792458.0; // m/s

// The fixture's known layers, losses as e' - j e'' (thicknesses in mm).
struct Layer {
    double thickness;
    cplx eps, mu;
};
const Layer kSample{4.0, {3.0, -0.2}, {1.5, -0.1}};
const Layer kBacking{3.0, {2.2, -0.01}, {1.0, 0.0}};
const Layer kDielectric{2.25, {6.89, -0.12}, {1.0, 0.0}};

// Transmission of layers one behind the other in vacuum, by the chain matrices of uniform
// lines (wave number k0 sqrt(e u), impedance sqrt(u / e) against the vacuum's 1).
cplx StackTransmission(const std::vector<Layer>& layers, double f) {
    cplx a = 1, b = 0, c = 0, d = 1;
    for (const Layer& l : layers) {
        const cplx gamma = cplx(0, 2 * M_PI * f / kC) * std::sqrt(l.eps * l.mu);
        const cplx z = std::sqrt(l.mu / l.eps);
        const cplx x = gamma * (l.thickness * 1e-3);
        const cplx la = std::cosh(x), lb = z * std::sinh(x), lc = std::sinh(x) / z, ld = la;
        const cplx na = a * la + b * lc, nb = a * lb + b * ld, nc = c * la + d * lc,
                   nd = c * lb + d * ld;
        a = na, b = nb, c = nc, d = nd;
    }
    return 2.0 / (a + b + c + d);
}

class VudoStack : public vudotest::FakeAnalyzerWindow {
protected:
    void SetUp() override {
        Connect("velloran-vudo-stack-", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
        CLine& line = Line();
        ASSERT_EQ(line.sweep.numPoints, kPoints);
        ASSERT_EQ(line.sweep.frequencyList.GetSize(), kPoints);
        line.options.model = STACK;
        line.options.checkCalibration = false;
        line.holder.holderType = FREESPACE;
        line.holder.lengthUnit = MM;
        line.holder.cutoffFrequency = 0;
        line.holder.holderLength =
            kSample.thickness + kBacking.thickness + kDielectric.thickness; // mm
        line.holder.sampleThickness = kSample.thickness;
        // The dialog shows the channel's stack; the operator types the fixture's into it.
        line.holder.backingThickness = 1.0;
        line.holder.dielectricThickness = 1.0;
        line.holder.backingEpsReal = line.holder.dielectricEpsReal = 1.0;
        line.holder.backingEpsImag = line.holder.dielectricEpsImag = 0.0;
        baseline = ops.Messages().size();
    }
    void TearDown() override {
        useOps.reset();
        Close();
    }

    // The analyzer sees the stack in the holder: its transmission moved through the air left
    // beside it (the holder's air, as slow as the channel takes it).
    void PutInHolder(const std::vector<Layer>& layers) {
        const CLine& line = Line();
        double filled = 0;
        for (const Layer& l : layers) {
            filled += l.thickness;
        }
        const double air = (line.holder.holderLength - filled) * 1e-3;
        std::vector<CComplex> points;
        for (int i = 0; i < kPoints; ++i) {
            const double f = line.sweep.frequencyList[i];
            const cplx t =
                StackTransmission(layers, f) *
                std::exp(cplx(0, -2 * M_PI * f * air / kC / line.constants.airVelocityFactor));
            points.emplace_back(t.real(), t.imag());
        }
        meas->setTrace("S21", points);
        meas->setTrace("S12", points); // reciprocal layers
    }
    static void Type(QWidget& dialog, const char* id, double value) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::number(value, 'g', 17));
    }
    static QPushButton* Button(QWidget& dialog, const char* id) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(id));
    }
    // What the operator does: types the stack's layers, measures both stacks, calculates.
    void OperateDialog(QWidget& dialog) {
        Type(dialog, "1117", kBacking.thickness);
        Type(dialog, "1118", kDielectric.thickness);
        Type(dialog, "1119", kBacking.eps.real());
        Type(dialog, "1120", -kBacking.eps.imag());
        Type(dialog, "1123", kDielectric.eps.real());
        Type(dialog, "1124", -kDielectric.eps.imag());
        PutInHolder({kSample, kBacking});
        Button(dialog, "1115")->click();
        PutInHolder({kSample, kBacking, kDielectric});
        Button(dialog, "1116")->click();
        Button(dialog, "1")->click();
    }
    void ExpectFixtureMaterial() {
        const CMyTrace* data = app->Document().ResultSlot(0);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->eArray.GetSize(), kPoints);
        ASSERT_EQ(data->uArray.GetSize(), kPoints);
        for (int i = 0; i < kPoints; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(data->eArray[i].re, kSample.eps.real(), 1e-6);
            EXPECT_NEAR(data->eArray[i].im, -kSample.eps.imag(), 1e-6);
            EXPECT_NEAR(data->uArray[i].re, kSample.mu.real(), 1e-6);
            EXPECT_NEAR(data->uArray[i].im, -kSample.mu.imag(), 1e-6);
        }
    }
};

TEST_F(VudoStack, TheDialogMeasuresBothStacksAndTheFileRecalculates) {
    std::string title;
    QStringList shown;
    bool measureEnabled = false, hiddenKept = false;
    QStringList captions;
    velloran::ui::test::WhenModal([&](QWidget* dialog) {
        title = dialog->windowTitle().toStdString();
        for (const char* id : {"206", "1117", "1118", "1119", "1120", "1123", "1124"}) {
            shown << dialog->findChild<QLineEdit*>(QString::fromLatin1(id))->text();
        }
        measureEnabled =
            Button(*dialog, "1115")->isEnabled() && Button(*dialog, "1116")->isEnabled();
        auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("1122"));
        auto* apply = dialog->findChild<QCheckBox*>(QStringLiteral("1125"));
        hiddenKept = choice != nullptr && apply != nullptr && !choice->isVisible() &&
                     !choice->isEnabled() && !apply->isVisible() && !apply->isEnabled() &&
                     choice->count() == 3 && apply->text() == QStringLiteral("Apply Correction");
        EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("195")), nullptr);
        auto* mm = dialog->findChild<QRadioButton*>(QStringLiteral("3502"));
        EXPECT_TRUE(mm != nullptr && mm->isChecked() && !mm->isEnabled());
        OperateDialog(*dialog);
        captions << Button(*dialog, "1115")->text() << Button(*dialog, "1116")->text();
    });
    Choose(vudo_cmd::kTriggerMeasurement);
    EXPECT_EQ(title, "Measure Stacked Model");
    EXPECT_EQ(shown, (QStringList{"4", "1", "1", "1", "0", "1", "0"}));
    EXPECT_TRUE(measureEnabled);
    EXPECT_TRUE(hiddenKept);
    EXPECT_EQ(captions, (QStringList{"*Sample/Backing*", "*Sample/Backing/Dielectric*"}));
    EXPECT_TRUE(Texts().empty()) << (Texts().empty() ? "" : Texts().front());
    // Each stack: forward with a sweep, reverse read back, the status saying which.
    std::vector<std::string> reads;
    for (const std::string& name : meas->callNames()) {
        if (name == "SetS21" || name == "SetS12" || name == "MeasStd" || name == "RetMeas") {
            reads.push_back(name);
        }
    }
    ASSERT_GE(reads.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(reads.end() - 8, reads.end()),
              (std::vector<std::string>{"SetS21", "MeasStd", "SetS12", "RetMeas", "SetS21",
                                        "MeasStd", "SetS12", "RetMeas"}));
    EXPECT_EQ(meas->count("MeasStd"), 2);
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"Measuring S21.", "Measuring S12.",
                                                       "Measuring S21.", "Measuring S12."}));
    CLine& line = Line();
    EXPECT_EQ(line.options.measuredModel, STACK);
    EXPECT_DOUBLE_EQ(line.holder.dielectricEpsReal, kDielectric.eps.real());
    ExpectFixtureMaterial();

    // The file of that measurement, opened again, recalculates through the dialog, which then
    // measures nothing.
    const std::string path = (dir / "stack.tst").string();
    ASSERT_TRUE(app->Document().OnSaveDocument(path));
    ASSERT_TRUE(app->App().OpenDocumentFile(path));
    app->Document().ResultSlot(0)->eArray.RemoveAll();
    app->Document().ResultSlot(0)->uArray.RemoveAll();
    meas->clearCalls();
    bool recalculateMeasures = true;
    velloran::ui::test::WhenModal([&](QWidget* dialog) {
        recalculateMeasures =
            Button(*dialog, "1115")->isEnabled() || Button(*dialog, "1116")->isEnabled();
        Button(*dialog, "1")->click();
    });
    Choose(vudo_cmd::kRecalculate);
    EXPECT_FALSE(recalculateMeasures);
    EXPECT_EQ(meas->count("MeasStd"), 0);
    ExpectFixtureMaterial();
}

// Calculate without the sample/backing stack, then without the one with the dielectric: each
// refusal names what is missing and the dialog stays; Cancel keeps the previous measurement.
TEST_F(VudoStack, CalculateIsRefusedUntilBothStacksAreMeasured) {
    Line().hasMeasurement = 0;
    bool stillOpen = false;
    velloran::ui::test::WhenModal([&](QWidget* dialog) {
        Button(*dialog, "1")->click();
        PutInHolder({kSample, kBacking});
        Button(*dialog, "1115")->click();
        Button(*dialog, "1")->click();
        stillOpen = dialog->isVisible();
        Button(*dialog, "2")->click();
    });
    Choose(vudo_cmd::kTriggerMeasurement);
    EXPECT_TRUE(stillOpen);
    const auto shown = Shown();
    ASSERT_GE(shown.size(), 2u);
    const auto& first = shown[0];
    const auto& second = shown[1];
    EXPECT_EQ(first.text,
              "A measurement of the sample/backing stack must be made before a calculation can "
              "be made.");
    EXPECT_EQ(first.caption, "Additional Measurements Required");
    EXPECT_EQ(second.text, "A measurement of the sample/backing/dielectric stack must be made "
                           "before a calculation can be made.");
    EXPECT_EQ(second.caption, "Additional Measurements Required");
    EXPECT_EQ(Line().hasMeasurement, 0);
}

// During a call nobody is at the dialog: a measurement is refused with the reason in the call's
// answer and no window opened; a recalculation takes the setup's stack.
TEST_F(VudoStack, DuringACallTheSetupAnswersTheDialog) {
    bool opened = false;
    velloran::ui::test::WhenModal(
        [&](QWidget* dialog) {
            opened = true;
            dialog->close();
        },
        20);
    {
        velloran::op::CallOperator call;
        EXPECT_NE(app->Document().TriggerMeasurement(), 0);
        const std::string answer = call.Text();
        EXPECT_NE(answer.find("A measurement of the sample/backing stack must be made before a "
                              "calculation can be made."),
                  std::string::npos)
            << answer;
        EXPECT_NE(answer.find("\"Measure Stacked Model\" needs the operator"), std::string::npos);
    }
    Wait(300);
    EXPECT_FALSE(opened);

    // A stored model-6 measurement of the fixture, and the fixture's stack in the setup.
    CLine& line = Line();
    line.holder.backingThickness = kBacking.thickness;
    line.holder.dielectricThickness = kDielectric.thickness;
    line.holder.backingEpsReal = kBacking.eps.real();
    line.holder.backingEpsImag = -kBacking.eps.imag();
    line.holder.dielectricEpsReal = kDielectric.eps.real();
    line.holder.dielectricEpsImag = -kDielectric.eps.imag();
    PutInHolder({kSample, kBacking});
    ASSERT_TRUE(line.MeasureStack(false));
    PutInHolder({kSample, kBacking, kDielectric});
    ASSERT_TRUE(line.MeasureStack(true));
    line.hasMeasurement = 1;
    line.options.measuredModel = STACK;
    {
        velloran::op::CallOperator call;
        EXPECT_TRUE(line.Recalculate());
        EXPECT_EQ(call.Text(), "");
    }
    ExpectFixtureMaterial();
}

} // namespace
