// The reflection-only models of vudo end to end: the application in this process (offscreen
// Qt) with its Trekmod module loaded by class id as the program loads it, and vna-sim as its
// own process over loopback with the transmission-line holder. The test is the operator: it
// calibrates at the analyzer's front panel, presses the step window's buttons and, between the
// steps, changes what the holder holds through the simulator's control lines. Every point's
// result is the simulated sample's e and u, which the test gave the simulator.

#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "app/frame/ui/MeasurementsTreeDialog.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "engine/line/LineEnums.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/programs/vudo/VudoOnSimulator.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWizard>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// The visible step window and its button of that text, if both are up.
QPushButton* StepButton(const QString& text) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible() ||
            dialog->windowTitle() != QStringLiteral("Measure/Retrieve")) {
            continue;
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == text) {
                return b;
            }
        }
    }
    return nullptr;
}

bool Filled(const CData& data, int points) {
    if (data.GetSize() != points) {
        return false;
    }
    for (int i = 0; i < points; ++i) {
        if (data[i].re == 0.0 && data[i].im == 0.0) {
            return false;
        }
    }
    return true;
}

class VudoLineModels : public vudotest::VudoOnSimulator {
protected:
    // One step of the operator: `act` when `ready` holds, polled while the sequence pumps.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void Start(const QStringList& simArguments) {
        VudoOnSimulator::Start({.folder = "velloran-vudo-line-", .clsid = kTrekmodClsid},
                               simArguments);
    }

    // The holder in millimetres, the sweep, the model and the operator's estimate; sent to the
    // analyzer, which is then calibrated at its front panel for this sweep.
    void Define(int model, double lengthMm, double distanceMm, double thicknessMm) {
        DefineChannel({.holderType = COAX,
                       .model = model,
                       .lengthMm = lengthMm,
                       .distanceMm = distanceMm,
                       .thicknessMm = thicknessMm,
                       .startHz = start,
                       .stopHz = stop,
                       .points = points});
        ASSERT_EQ(Control("analyzer calibrate"), "OK");
    }

    // Trigger Measurement with the operator's steps run as their moments come.
    long Measure(std::vector<Step> steps) {
        auto next = std::make_shared<std::size_t>(0);
        QTimer operatorAtWork;
        QObject::connect(&operatorAtWork, &QTimer::timeout, [&steps, next] {
            if (*next < steps.size() && steps[*next].ready()) {
                steps[(*next)++].act();
            }
        });
        operatorAtWork.start(20);
        const long result = app->Document().TriggerMeasurement();
        operatorAtWork.stop();
        EXPECT_EQ(*next, steps.size()) << "steps left undone";
        return result;
    }
    // Loads the holder, then presses the step's button; the step is done when its array is.
    std::vector<Step> StepOf(const std::string& load, const QString& button, const CData& target) {
        return {{[button] { return StepButton(button) != nullptr; },
                 [this, load, button] {
                     EXPECT_EQ(Control("line load " + load), "OK") << load;
                     StepButton(button)->click();
                 }},
                {[this, &target] { return Filled(target, points); }, [] {}}};
    }
    static Step Calculate() {
        return {[] { return StepButton(QStringLiteral("Calculate")) != nullptr; },
                [] { StepButton(QStringLiteral("Calculate"))->click(); }};
    }

    // Every point of the data slot against the sample's e and u, losses positive.
    void ExpectMaterial(double e1, double e2, double u1, double u2) {
        ExpectSlotMaterial(points, e1, e2, u1, u2);
    }

    double start = 1e9, stop = 4e9; // Hz
    int points = 31;
};

// Model 3: 5 mm of e = 4 - j0.2 on a short, 12 mm from port 1; one sweep, no step window.
TEST_F(VudoLineModels, ShortBackedSampleGivesItsPermittivity) {
    Start({QStringLiteral("--fixture"), QStringLiteral("line"), QStringLiteral("--line-end"),
           QStringLiteral("short"), QStringLiteral("--holder-length"), QStringLiteral("0.05"),
           QStringLiteral("--sample-distance"), QStringLiteral("0.012"),
           QStringLiteral("--thickness"), QStringLiteral("0.005"), QStringLiteral("--epsilon"),
           QStringLiteral("4,-0.2")});
    if (HasFatalFailure()) {
        return;
    }
    Define(SHORT_BACKED, 50, 12, 5);
    Line().estimate.estimateEpsReal = 3.5;
    Line().estimate.estimateEpsImag = 0.1;
    ASSERT_EQ(Measure({}), 0);
    ExpectMaterial(4.0, 0.2, 1.0, 0.0);
}

// Model 4: the sample on a backing of 4 mm of e = 2.6 - j0.3 in front of the short; the
// operator puts the backing alone in for "Backing only" and the sample on it for "Sample &&
// backing".
TEST_F(VudoLineModels, ArbitraryBackedSampleGivesItsPermittivity) {
    Start({QStringLiteral("--fixture"), QStringLiteral("line"), QStringLiteral("--line-end"),
           QStringLiteral("short"), QStringLiteral("--holder-length"), QStringLiteral("0.05"),
           QStringLiteral("--sample-distance"), QStringLiteral("0.012"),
           QStringLiteral("--thickness"), QStringLiteral("0.005"), QStringLiteral("--epsilon"),
           QStringLiteral("3.3,-0.15"), QStringLiteral("--backing-thickness"),
           QStringLiteral("0.004"), QStringLiteral("--backing-epsilon"),
           QStringLiteral("2.6,-0.3")});
    if (HasFatalFailure()) {
        return;
    }
    Define(ARB_BACKED, 50, 12, 5);
    Line().estimate.estimateEpsReal = 3.0;
    Line().estimate.estimateEpsImag = 0.1;
    std::vector<Step> steps =
        StepOf("backing", QStringLiteral("Backing only"), Line().measured.s22);
    for (Step& s : StepOf("stack", QStringLiteral("Sample && backing"), Line().measured.s11)) {
        steps.push_back(std::move(s));
    }
    steps.push_back(Calculate());
    ASSERT_EQ(Measure(std::move(steps)), 0);
    ExpectMaterial(3.3, 0.15, 1.0, 0.0);
}

// Model 5: 4 mm of a magnetic sample against the short at the holder's end (16 mm from port
// 1), then twice the thickness against the same short.
TEST_F(VudoLineModels, TwoThicknessesGiveBothPermittivityAndPermeability) {
    Start({QStringLiteral("--fixture"), QStringLiteral("line"), QStringLiteral("--line-end"),
           QStringLiteral("short"), QStringLiteral("--holder-length"), QStringLiteral("0.05"),
           QStringLiteral("--sample-distance"), QStringLiteral("0.012"),
           QStringLiteral("--thickness"), QStringLiteral("0.004"), QStringLiteral("--epsilon"),
           QStringLiteral("3.2,-0.1"), QStringLiteral("--mu"), QStringLiteral("1.3,-0.04")});
    if (HasFatalFailure()) {
        return;
    }
    Define(TWO_THICKNESS, 16, 0, 4);
    Line().estimate.estimateEpsReal = 3.0;
    Line().estimate.estimateEpsImag = 0.1;
    Line().estimate.estimateMuReal = 1.2;
    Line().estimate.estimateMuImag = 0.05;
    std::vector<Step> steps =
        StepOf("sample", QStringLiteral("Single thickness"), Line().measured.s11);
    for (Step& s : StepOf("second", QStringLiteral("Double thickness"), Line().measured.s22)) {
        steps.push_back(std::move(s));
    }
    steps.push_back(Calculate());
    ASSERT_EQ(Measure(std::move(steps)), 0);
    ExpectMaterial(3.2, 0.1, 1.3, 0.04);
}

// ---- The free-space fixture ------------------------------------------------------------------

// The simulator's free-space fixture lies on the time grid of 201 points from 2 to 18 GHz;
// with the faces one grid step of round trip apart through the air the calculation assumes,
// the gate removes exactly what the calibration assumes it removes.
constexpr double kFreeSpaceStep = 1.0 / (201 * 80e6); // s
constexpr double kAirVelocity = 0.9996756578651;      // of the channel's constants
const double kFaces = 299792458.0 * kAirVelocity * kFreeSpaceStep / 2.0; // m

QString Number(double v) {
    return QString::number(v, 'g', 17);
}

// The operator on the "Freespace Calibration" wizard: the analyzer's own calibration chosen
// as the one to convert, the plate's echo searched from 50 ps to 0.5 ns, the plate and then
// the empty fixture put in before their pages measure them, the cal set named; then asked
// whether to apply the gated correction, No: the calibration alone corrects.
class GrlOperator {
public:
    explicit GrlOperator(std::function<std::string(const std::string&)> control)
        : control_(std::move(control)) {}

    bool operator()(QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            if (!box->text().startsWith(QStringLiteral("Do you want to apply the gated"))) {
                return false;
            }
            asked = true;
            box->button(QMessageBox::No)->click();
            return true;
        }
        auto* wizard = qobject_cast<QWizard*>(&modal);
        if (wizard == nullptr || wizard->windowTitle() != QStringLiteral("Freespace Calibration")) {
            return false;
        }
        QWizardPage* page = wizard->currentPage();
        if (page == nullptr || page == worked_) {
            return true; // the page's own work is still under way
        }
        worked_ = page;
        const QString title = page->title();
        pages.push_back(title.trimmed().toStdString());
        if (title == QStringLiteral("Cal Set")) {
            auto* list = page->findChild<QComboBox*>();
            const int index =
                list->findText(QStringLiteral("freespace-cal.sta"), Qt::MatchContains);
            EXPECT_GE(index, 0) << "the analyzer's calibration is not offered";
            list->setCurrentIndex(index);
            wizard->next();
        } else if (title == QStringLiteral("Set time domain parameters")) {
            const QList<QLineEdit*> edits = page->findChildren<QLineEdit*>();
            edits.at(0)->setText(QStringLiteral("0.05"));
            edits.at(1)->setText(QStringLiteral("0.5"));
            edits.at(2)->setText(QStringLiteral("0.2"));
            page->findChild<QComboBox*>()->setCurrentText(QStringLiteral("Normal"));
            wizard->next();
        } else if (title.trimmed() == QStringLiteral("Measure Plate")) {
            EXPECT_EQ(control_("freespace load plate"), "OK");
            Press(*page, QStringLiteral("Measure")); // a measured standard moves on by itself
        } else if (title == QStringLiteral("Measure Empty Fixture")) {
            EXPECT_EQ(control_("freespace load empty"), "OK");
            Press(*page, QStringLiteral("Measure"));
        } else if (title == QStringLiteral("Description")) {
            for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
                edit->setText(QStringLiteral("Horn fixture"));
            }
            wizard->button(QWizard::FinishButton)->click();
        } else {
            ADD_FAILURE() << "an unexpected page: " << title.toStdString();
            wizard->reject();
        }
        return true;
    }

    std::vector<std::string> pages;
    bool asked = false;

private:
    static void Press(QWidget& page, const QString& text) {
        for (QPushButton* b : page.findChildren<QPushButton*>()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    std::function<std::string(const std::string&)> control_;
    QWizardPage* worked_ = nullptr;
};

// GRL from the menu on the simulator's free-space fixture, then Trigger Measurement: NRW
// gives the sample between the faces (e = 2 - j0.1, u = 1.1 - j0.05, lossy enough that its
// half-wave point near 10.9 GHz stays well conditioned) at every point.
TEST_F(VudoLineModels, GrlCalibratedFreeSpaceFixtureGivesTheSamplesMaterial) {
    start = 2e9;
    stop = 18e9;
    points = 201;
    Start({QStringLiteral("--fixture"), QStringLiteral("freespace"), QStringLiteral("--thickness"),
           Number(kFaces), QStringLiteral("--epsilon"), QStringLiteral("2,-0.1"),
           QStringLiteral("--mu"), QStringLiteral("1.1,-0.05")});
    if (HasFatalFailure()) {
        return;
    }
    DefineChannel(BetweenFaces(FREESPACE, kFaces, start, stop, points));
    // The analyzer calibrated at its own ports, as the front panel does it.
    ASSERT_EQ(Control("analyzer calibrate"), "OK");

    GrlOperator grl([this](const std::string& l) { return Control(l); });
    operate = std::ref(grl);
    EXPECT_TRUE(app->Document().ExecuteCommand(vudo_cmd::kGrlFromCalSet));
    operate = nullptr;
    EXPECT_EQ(grl.pages,
              (std::vector<std::string>{"Cal Set", "Set time domain parameters", "Measure Plate",
                                        "Measure Empty Fixture", "Description"}));
    EXPECT_TRUE(grl.asked);
    ASSERT_TRUE(Line().calibration.grlCalDone);
    EXPECT_FALSE(Line().calibration.gatedCalArmed);

    ASSERT_EQ(Control("freespace load sample"), "OK");
    ASSERT_EQ(Measure({}), 0);
    ExpectMaterial(2.0, 0.1, 1.1, 0.05);
}

// ---- The stacked model ------------------------------------------------------------------------

// The Measurements window's leaves of these kinds, ticked and applied: each becomes a trace of
// the active chart holding one known value per sweep point. Their labels, in tree order.
std::vector<std::string> ShowLeaves(vudo::VudoApp& app, const std::set<int>& kinds, int points) {
    app.ShowMeasurements();
    frame::MeasurementsTreeDialog* tree = app.MeasurementsTree();
    std::vector<std::vector<int>> ticked;
    std::vector<std::string> labels;
    std::function<void(const std::vector<frame::tree::Node>&, std::vector<int>&)> walk =
        [&](const std::vector<frame::tree::Node>& nodes, std::vector<int>& path) {
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                path.push_back(static_cast<int>(i));
                if (nodes[i].IsLeaf() && nodes[i].available && kinds.count(nodes[i].kind)) {
                    ticked.push_back(path);
                    labels.push_back(nodes[i].label);
                }
                walk(nodes[i].children, path);
                path.pop_back();
            }
        };
    std::vector<int> path;
    walk(tree->Nodes(), path);
    for (const auto& p : ticked) {
        tree->Item(p)->setCheckState(0, Qt::Checked);
    }
    CPlotModel& chart = *app.View().GetActivePlot();
    const int before = chart.GetTraceCount();
    tree->ApplyTicks();
    EXPECT_EQ(chart.GetTraceCount(), before + static_cast<int>(ticked.size()));
    for (int t = before; t < chart.GetTraceCount(); ++t) {
        const CNewTrace& trace = *chart.GetTrace(t);
        SCOPED_TRACE(trace.GetName());
        EXPECT_EQ(trace.GetYValues().size(), static_cast<std::size_t>(points));
        for (double y : trace.GetYValues()) {
            EXPECT_TRUE(std::isfinite(y) && y > -1e5) << y;
        }
    }
    tree->close();
    return labels;
}

// Model 6: 4 mm of a magnetic sample on a backing of 3 mm of e = 2.2 - j0.01, then with 2.25 mm
// of e = 6.89 - j0.12 behind that, in the matched line 12 mm from port 1. The operator puts
// each stack in before its button in "Measure Stacked Model", then presses Calculate; the
// dialog shows the known layers of the channel's set-up. Afterwards the Measurements window
// shows both stacks' transmissions.
TEST_F(VudoLineModels, TheStackedModelGivesTheSamplesMaterial) {
    Start({QStringLiteral("--fixture"),
           QStringLiteral("line"),
           QStringLiteral("--holder-length"),
           QStringLiteral("0.05"),
           QStringLiteral("--sample-distance"),
           QStringLiteral("0.012"),
           QStringLiteral("--thickness"),
           QStringLiteral("0.004"),
           QStringLiteral("--epsilon"),
           QStringLiteral("3,-0.2"),
           QStringLiteral("--mu"),
           QStringLiteral("1.5,-0.1"),
           QStringLiteral("--backing-thickness"),
           QStringLiteral("0.003"),
           QStringLiteral("--backing-epsilon"),
           QStringLiteral("2.2,-0.01"),
           QStringLiteral("--dielectric-thickness"),
           QStringLiteral("0.00225"),
           QStringLiteral("--dielectric-epsilon"),
           QStringLiteral("6.89,-0.12"),
           QStringLiteral("--line-load"),
           QStringLiteral("empty")});
    if (HasFatalFailure()) {
        return;
    }
    Define(STACK, 50, 12, 4);
    CLine& line = Line();
    line.holder.backingThickness = 3;
    line.holder.dielectricThickness = 2.25;
    line.holder.backingEpsReal = 2.2;
    line.holder.backingEpsImag = 0.01;
    line.holder.dielectricEpsReal = 6.89;
    line.holder.dielectricEpsImag = 0.12;
    line.estimate.estimateEpsReal = 2.8;
    line.estimate.estimateEpsImag = 0.1;
    line.estimate.estimateMuReal = 1.4;
    line.estimate.estimateMuImag = 0.05;

    bool worked = false;
    operate = [this, &worked](QWidget& modal) {
        if (modal.windowTitle() != QStringLiteral("Measure Stacked Model")) {
            return false;
        }
        if (worked) {
            return true;
        }
        worked = true;
        auto press = [&modal](const char* id) {
            auto* b = modal.findChild<QPushButton*>(QString::fromLatin1(id));
            ASSERT_NE(b, nullptr) << id;
            b->click();
        };
        EXPECT_EQ(Control("line load stack"), "OK");
        press("1115");
        EXPECT_EQ(Control("line load stack-dielectric"), "OK");
        press("1116");
        press("1"); // Calculate
        return true;
    };
    ASSERT_EQ(Measure({}), 0);
    operate = nullptr;
    EXPECT_TRUE(worked);
    ExpectMaterial(3.0, 0.2, 1.5, 0.1);

    EXPECT_EQ(ShowLeaves(*app, {15, 16}, points),
              (std::vector<std::string>{"Sample/backing measurements",
                                        "Sample/backing/dielectric measurements"}));
}

} // namespace
