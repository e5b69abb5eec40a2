// The free-space response calibrations of vudo end to end: the application in this process
// (offscreen Qt) with its Trekmod module, vna-sim as its own process over loopback with the
// free-space fixture. The test is the operator: it runs each calibration from the menu,
// answers its wizard's pages and changes the standard between the faces through the
// simulator's control lines before each measuring page. The measurement that follows gives
// the simulated sample's e and u at every point. Each fixture has only the errors its
// calibration removes, so that the calibration is exact by construction.

#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/CallOperator.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/programs/vudo/VudoOnSimulator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWizard>
#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
constexpr const char* kDalqmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}";
constexpr double kSpeedOfLight = 299792458.0;
// The simulator's free-space time grid (201 points from 2 to 18 GHz): one step, s; and the
// air of the channel's constants, which the simulator's empty fixture has as well.
constexpr double kStep = 1.0 / (201 * 80e6);
constexpr double kAirVelocity = 0.9996756578651;
// The faces half a grid step of air apart: the simulator's boxes and faces then lie on the
// grid. The lossy sample there keeps its half-wave point (near 10.9 GHz) well conditioned.
const double kFaces = kSpeedOfLight * kAirVelocity * kStep / 2.0; // m

QString Number(double v) {
    return QString::number(v, 'g', 17);
}

void Press(QWidget& page, const QString& text) {
    for (QPushButton* b : page.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            b->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// The operator at the wizards of one calibration: each page, by its title, worked once; the
// message box that starts with `confirm` answered with OK. Every page seen is recorded.
class CalibrationOperator {
public:
    using Work = std::function<void(QWizard&, QWizardPage&)>;

    CalibrationOperator(QString caption, std::map<std::string, Work> pages, QString confirm = {})
        : caption_(std::move(caption)), work_(std::move(pages)), confirm_(std::move(confirm)) {}

    bool operator()(QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            if (confirm_.isEmpty() || !box->text().startsWith(confirm_)) {
                return false;
            }
            confirmed = true;
            box->button(QMessageBox::Ok)->click();
            return true;
        }
        auto* wizard = qobject_cast<QWizard*>(&modal);
        if (wizard == nullptr || wizard->windowTitle() != caption_) {
            return false;
        }
        QWizardPage* page = wizard->currentPage();
        if (page == nullptr || page == worked_) {
            return true; // the page's own work is still under way
        }
        worked_ = page;
        const std::string title = page->title().trimmed().toStdString();
        pages.push_back(title);
        windows.push_back(wizard);
        const auto work = work_.find(title);
        if (work == work_.end()) {
            ADD_FAILURE() << "an unexpected page: " << title;
            wizard->reject();
            return true;
        }
        work->second(*wizard, *page);
        return true;
    }

    // The time-domain page: search window and gate span in ns, the gate's shape.
    static Work Times(double start, double stop, double span, const QString& shape) {
        return [=](QWizard& wizard, QWizardPage& page) {
            const QList<QLineEdit*> edits = page.findChildren<QLineEdit*>();
            edits.at(0)->setText(Number(start));
            edits.at(1)->setText(Number(stop));
            edits.at(2)->setText(Number(span));
            page.findChild<QComboBox*>()->setCurrentText(shape);
            wizard.next();
        };
    }
    // A page that measures one standard: it is put in, then measured; the last page is
    // finished by the operator, the others move on by themselves.
    static Work Standard(std::function<void()> load, bool last) {
        return [=](QWizard& wizard, QWizardPage& page) {
            load();
            Press(page, QStringLiteral("Measure"));
            if (last) {
                wizard.button(QWizard::FinishButton)->click();
            }
        };
    }
    static Work Describe(const QString& name) {
        return [=](QWizard& wizard, QWizardPage& page) {
            for (QLineEdit* edit : page.findChildren<QLineEdit*>()) {
                edit->setText(name);
            }
            wizard.button(QWizard::FinishButton)->click();
        };
    }

    // The description page that opens a wizard of more pages: named, then Next.
    static Work DescribeThenNext(const QString& name) {
        return [=](QWizard& wizard, QWizardPage& page) {
            for (QLineEdit* edit : page.findChildren<QLineEdit*>()) {
                edit->setText(name);
            }
            QAbstractButton* next = wizard.button(QWizard::NextButton);
            if (next == nullptr || !next->isVisible() || !next->isEnabled()) {
                ADD_FAILURE() << "the description page offers no Next";
                wizard.reject();
                return;
            }
            wizard.next();
        };
    }

    std::vector<std::string> pages;
    std::vector<const QWizard*> windows; // the window of each page seen
    bool confirmed = false;

private:
    QString caption_;
    std::map<std::string, Work> work_;
    QString confirm_;
    QPointer<QWizardPage> worked_; // cleared with its sheet, whose pages may share addresses
};

class VudoCalibrations : public vudotest::VudoOnSimulator {
protected:
    void Start(const QStringList& simArguments) {
        VudoOnSimulator::Start(
            {.folder = "velloran-vudo-cal-", .clsid = kTrekmodClsid, .guardMs = 100}, simArguments);
    }

    // The free-space fixture with only the given errors, holding a sample of e = 2 - j0.1 and
    // u = 1.1 - j0.05 between its faces.
    void StartLossySample(const char* fixtureErrors) {
        Start({QStringLiteral("--fixture"), QStringLiteral("freespace"),
               QStringLiteral("--fixture-errors"), QString::fromLatin1(fixtureErrors),
               QStringLiteral("--thickness"), Number(kFaces), QStringLiteral("--epsilon"),
               QStringLiteral("2,-0.1"), QStringLiteral("--mu"), QStringLiteral("1.1,-0.05")});
    }

    std::function<void()> Load(const std::string& standard) {
        return [this, standard] {
            EXPECT_EQ(Control("freespace load " + standard), "OK") << standard;
        };
    }

    // The holder (its length the sample's thickness: the faces are the sample's), NRW and the
    // sweep, sent to the analyzer.
    void Define(int holderType, double thicknessM) {
        DefineChannel(BetweenFaces(holderType, thicknessM, start, stop, points));
    }

    void Calibrate(CalibrationOperator& op, vudo_cmd::CommandId command) {
        operate = std::ref(op);
        EXPECT_TRUE(app->Document().ExecuteCommand(command));
        operate = nullptr;
    }

    // Every point of the data slot against the sample's e and u, losses positive.
    void ExpectMaterial(double e1, double e2, double u1, double u2) {
        ASSERT_EQ(Control("freespace load sample"), "OK");
        ASSERT_EQ(app->Document().TriggerMeasurement(), 0);
        ExpectSlotMaterial(points, e1, e2, u1, u2);
    }

    // A measurement whose points are each the sample's e and u (within tolerance of each
    // part) or marked (9999 in all four parts, S-parameters served marked too); at least
    // `unmarked` of them the sample's. What a call from another process is told comes back.
    std::string ExpectRightOrMarked(double e1, double e2, double u1, double u2, double tolerance,
                                    int unmarked) {
        EXPECT_EQ(Control("freespace load sample"), "OK");
        std::string told;
        {
            velloran::op::CallOperator call;
            EXPECT_EQ(app->Document().TriggerMeasurement(), 0);
            told = call.Text();
        }
        const CMyTrace& slot = app->Document().legacyTraces[0];
        EXPECT_EQ(slot.eArray.GetSize(), points);
        EXPECT_EQ(slot.uArray.GetSize(), points);
        int right = 0;
        for (int i = 0; i < points && i < slot.eArray.GetSize() && i < slot.uArray.GetSize(); ++i) {
            const CComplex e = slot.eArray[i], u = slot.uArray[i];
            if (e.re == 9999.0) {
                EXPECT_EQ(e.im, 9999.0) << "point " << i;
                EXPECT_EQ(u.re, 9999.0) << "point " << i;
                EXPECT_EQ(u.im, 9999.0) << "point " << i;
                continue;
            }
            ++right;
            EXPECT_NEAR(e.re, e1, tolerance) << "point " << i;
            EXPECT_NEAR(e.im, e2, tolerance) << "point " << i;
            EXPECT_NEAR(u.re, u1, tolerance) << "point " << i;
            EXPECT_NEAR(u.im, u2, tolerance) << "point " << i;
        }
        EXPECT_GE(right, unmarked);
        return told;
    }

    double start = 2e9, stop = 18e9; // Hz
    int points = 201;

    // A slab's material, losses positive.
    struct Slab {
        double e1, e2, u1, u2;
    };
    static constexpr Slab kLossySample{2.0, 0.1, 1.1, 0.05};

    // The slab's S-parameters at its faces in closed form (a slab of kFaces in air, the
    // transit at the speed of light over its index): the working arrays at every point of the
    // result not marked, against them.
    void ExpectFacesOfSlab(const Slab& slab, double tolerance) {
        using C = std::complex<double>;
        const C e(slab.e1, -slab.e2), u(slab.u1, -slab.u2);
        const C z = std::sqrt(u / e), g = (z - 1.0) / (z + 1.0);
        const CMyTrace& result = app->Document().legacyTraces[0];
        const CLine& line = Line();
        for (int i = 0; i < points && i < result.eArray.GetSize(); ++i) {
            if (result.eArray[i].re == 9999.0)
                continue;
            const double f = line.sweep.frequencyList[i];
            const C t = std::exp(C(0.0, -2.0 * M_PI * f * kFaces / kSpeedOfLight) * std::sqrt(u * e));
            const C s11 = g * (1.0 - t * t) / (1.0 - g * g * t * t);
            const C s21 = t * (1.0 - g * g) / (1.0 - g * g * t * t);
            const C m11(line.working.s11[i].re, line.working.s11[i].im);
            const C m21(line.working.s21[i].re, line.working.s21[i].im);
            EXPECT_LE(std::abs(m11 - s11), tolerance) << "S11 at point " << i;
            EXPECT_LE(std::abs(m21 - s21), tolerance) << "S21 at point " << i;
        }
    }

    // One gate of the transmission response/isolation calibration's time-domain page, and
    // what its gated correction gives: each part of e and u within tolerance where it is not
    // marked, at least `unmarked` points so.
    struct GatedCase {
        double gateNs;
        const char* shape;
        double tolerance = 5e-3;
        int unmarked = 0;
    };

    // "Perform 2-Port Transmission Response/Isolation Cal..." with the gate of c; the
    // operator at its pages.
    CalibrationOperator CalibrateTransmission(const GatedCase& c) {
        using Op = CalibrationOperator;
        Op op(QStringLiteral("Isolation/Response Calibration"),
              {{"Description", Op::DescribeThenNext(QStringLiteral("Transmission fixture"))},
               {"Set time domain parameters",
                Op::Times(-1, 1, c.gateNs, QString::fromLatin1(c.shape))},
               {"Measure Plate", Op::Standard(Load("plate"), false)},
               {"Measure Empty Fixture", Op::Standard(Load("empty"), true)}});
        Calibrate(op, vudo_cmd::kTransmissionResponseIsolationCal);
        return op;
    }

    // The gated correction applied by the operator on top of the calibration: every point the
    // sample's (material and faces) or marked; then turned off again.
    void ExpectGatedSample(const GatedCase& c, const Slab& slab) {
        EXPECT_TRUE(app->Document().ExecuteCommand(vudo_cmd::kApplyGatedResponseIsolation));
        ASSERT_TRUE(Line().calibration.gatedCalArmed);
        ExpectRightOrMarked(slab.e1, slab.e2, slab.u1, slab.u2, c.tolerance, c.unmarked);
        ExpectFacesOfSlab(slab, c.tolerance);
        EXPECT_TRUE(app->Document().ExecuteCommand(vudo_cmd::kApplyGatedResponseIsolation));
        ASSERT_FALSE(Line().calibration.gatedCalArmed);
    }
};

// "Perform 2-Port Transmission Response/Isolation Cal..." with the faces at the analyzer's
// ports and its transmissions' isolation and tracking as its only errors: exactly what the
// calibration removes (its reflection terms are ideal). The plate gives the isolation, the
// empty fixture the tracking once its length of air is taken out. One wizard names the cal
// set and measures the standards. The calibration alone gives the sample's material at every
// point; it leaves the gated correction available but off. Applied by the operator on top, the
// gate of the calibration's time-domain page shapes the readings: a 40 ns gate of the
// narrowest edges is 1 over +-18 ns about 0, the whole period of 12.5 ns of this sweep, and
// passes everything: exact everywhere, nothing marked. A gate of 1 ns of the narrowest edges,
// over this analyzer's transform without a window, ripples every response off the transform's
// grid (the sample's are, by half a step) from the band's edges deep into the band: e'' off
// by 0.02 at 6 and 13 GHz. Those points are marked, the others the sample's.
TEST_F(VudoCalibrations, TransmissionResponseIsolationCalGivesTheSamplesMaterial) {
    StartLossySample("transmission");
    if (HasFatalFailure()) {
        return;
    }
    Define(FREESPACE, kFaces);
    bool first = true;
    for (const GatedCase& c : {GatedCase{40.0, "Minimum", 1e-6, 201}, GatedCase{1.0, "Minimum"}}) {
        SCOPED_TRACE("gate " + std::to_string(c.gateNs) + " ns " + c.shape);
        const CalibrationOperator op = CalibrateTransmission(c);
        EXPECT_EQ(op.pages, (std::vector<std::string>{"Description", "Set time domain parameters",
                                                      "Measure Plate", "Measure Empty Fixture"}));
        ASSERT_EQ(op.windows.size(), 4u);
        EXPECT_EQ(std::count(op.windows.begin(), op.windows.end(), op.windows[0]), 4)
            << "the pages open in more than one window";
        ASSERT_FALSE(Line().calibration.gatedCalArmed);
        if (first) {
            ExpectMaterial(2.0, 0.1, 1.1, 0.05);
            first = false;
        }
        ExpectGatedSample(c, kLossySample);
    }
}

// The same calibration on a sample of more contrast (e = 3 - j0.2, u = 1), its half-wave point
// (9.3 GHz) mid-band: with a 1 ns gate of normal edges and a 2 ns
// gate of the narrowest, every point is the sample's or marked, in its material and in its
// S-parameters at the faces.
TEST_F(VudoCalibrations, TransmissionResponseIsolationCalGatedGivesEachPointRightOrMarked) {
    const Slab sample{3.0, 0.2, 1.0, 0.0};
    Start({QStringLiteral("--fixture"), QStringLiteral("freespace"),
           QStringLiteral("--fixture-errors"), QStringLiteral("transmission"),
           QStringLiteral("--thickness"), Number(kFaces), QStringLiteral("--epsilon"),
           QStringLiteral("3,-0.2"), QStringLiteral("--mu"), QStringLiteral("1,0")});
    if (HasFatalFailure()) {
        return;
    }
    Define(FREESPACE, kFaces);
    for (const GatedCase& c : {GatedCase{1.0, "Normal"}, GatedCase{2.0, "Minimum", 5e-3, 10}}) {
        SCOPED_TRACE("gate " + std::to_string(c.gateNs) + " ns " + c.shape);
        CalibrateTransmission(c);
        ASSERT_FALSE(Line().calibration.gatedCalArmed);
        ExpectGatedSample(c, sample);
    }
}

// "Perform Gated Response/Isolation Cal..." applied exactly. The normalisation by the gated
// plate and empty fixture removes each box's reflection towards the analyzer and its
// tracking whatever the gate; what it cannot remove, the antennas' own reflections towards
// the sample and their echoes with it, the gate must take out. It does so exactly when
//  - every response lies on the analyzer's transform grid (steps kStep, period N kStep): the
//    gate then multiplies each echo by the window's value at its time, with no spreading;
//  - the sample is lossless (a lossy one spreads over the grid) and its echoes, every
//    2 tau = 4 steps, are inside the gate's flat top until they are too small to matter;
//  - the antennas' reflections, each 40 steps (the round trip of the standoff) after the
//    face, and their echoes are where the window is 0.
// Geometry in steps: each box 20.5 (half a step of antenna, 20 of standoff), faces 1 step of
// air apart (so the empty fixture's thru is at 42), the sample's transit 2 steps
// (n = 2 / air velocity), so that plate echoes sit at 41, the thru at 42, the sample's
// transmission at 43 + 4 k and its reflection at 41 + 4 k.
// Bounds. Reflection echo k of a slab of Gamma = -0.163 is Gamma^(2k-1) (1 - Gamma^2):
// 5.7e-11 at 4 k = 28, 1.5e-12 at 32, 4e-14 at 36 steps after the face; transmission echo k
// is Gamma^(2k) (1 - Gamma^2), 1 + 4 k steps after the thru: 2.5e-13 at 33. A gate of span
// 72 steps and edges of 0.05 of it is flat to 32.4 steps from its centre and 0 from 39.6:
// it keeps every echo above 3e-13 whole, and the first antenna reflection (40 steps on) is
// out by 0.4 steps (25 ps), twenty times what the search grid of 2.5 ps can move the centre
// found at the peak. The sweep has N = 400 points: the antennas' echoes come back into the
// gate after 400 / 40 = 10 round trips, at |inner|^10 = 1.2e-9 of the tracking. The points
// lie half a step off the sample's half-wave points (every 100 points), where NRW is most
// sensitive (|S11| = 5e-3 there): the result is exact to well below 1e-6 where it is not
// marked. The rule marks as well the points where a response off the grid would be smeared
// beyond a gated result's few thousandths (it cannot know that these lie on it): some 150
// points are left. A gate passing everything leaves errors of some 0.4 in e.
TEST_F(VudoCalibrations, GatedResponseIsolationCalRemovesTheAntennasReflections) {
    points = 400;
    const double df = 1.0 / (points * kStep);
    start = 50.5 * df;
    stop = start + (points - 1) * df;
    const double faces = kSpeedOfLight * kAirVelocity * kStep;           // one step of air
    const double standoff = 20.0 * kSpeedOfLight * kAirVelocity * kStep; // m
    const double mu = 1.44;
    const double epsilon = 4.0 / (kAirVelocity * kAirVelocity) / mu; // n = 2 / air velocity
    Start({QStringLiteral("--fixture"), QStringLiteral("freespace"),
           QStringLiteral("--antenna-standoff"), Number(standoff), QStringLiteral("--thickness"),
           Number(faces), QStringLiteral("--epsilon"), Number(epsilon) + QStringLiteral(",0"),
           QStringLiteral("--mu"), Number(mu) + QStringLiteral(",0")});
    if (HasFatalFailure()) {
        return;
    }
    Define(FREESPACE, faces);
    // The analyzer's own errors corrected at its ports, as the front panel does it.
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    using Op = CalibrationOperator;
    const double span = 72.0 * kStep * 1e9; // ns
    Op op(QStringLiteral("Gated Calibration"),
          {{"Set time domain parameters", Op::Times(2.0, 3.0, span, QStringLiteral("Minimum"))},
           {"Measure Plate", Op::Standard(Load("plate"), false)},
           {"Measure Empty Fixture", Op::Standard(Load("empty"), true)}},
          QStringLiteral("A gated response isolation cal will be applied"));
    Calibrate(op, vudo_cmd::kGatedResponseIsolationCal);
    EXPECT_EQ(op.pages, (std::vector<std::string>{"Set time domain parameters", "Measure Plate",
                                                  "Measure Empty Fixture"}));
    EXPECT_TRUE(op.confirmed);
    ASSERT_TRUE(Line().calibration.gatedCalArmed);
    // The centres are the plate's echo and the empty fixture's thru.
    EXPECT_NEAR(Line().calibration.peakTimeS11, 41 * kStep, 0.05 * kStep);
    EXPECT_NEAR(Line().calibration.peakTimeS22, 41 * kStep, 0.05 * kStep);
    EXPECT_NEAR(Line().calibration.peakTimeS21, 42 * kStep, 0.05 * kStep);
    EXPECT_NEAR(Line().calibration.peakTimeS12, 42 * kStep, 0.05 * kStep);
    // The points the gate's rule takes as distorted (the band's edges, 0.8 GHz each for this
    // gate, the reflection's dips at the half-wave points, and where the smear of a response
    // off the grid would move the material) are marked, whatever the construction makes of
    // them; every other point is exact.
    ExpectRightOrMarked(epsilon, 0.0, mu, 0.0, 1e-6, 240);
}

// The corrugated-waveguide kit's "Perform Response Cal..." (its Calibration menu) on a kit
// whose only errors are reflection and transmission tracking, which is all it removes: the
// plate gives the reflection tracking, the empty fixture the transmission tracking once the
// holder's length of air is taken out, at the faces, where the corrugated holder's
// calculation takes the sample. The kit closed with nothing between its faces (a holder of
// no length) and the kit holding the sample's length of air both give the sample's material.
TEST_F(VudoCalibrations, CorrugatedWaveguideResponseCalGivesTheSamplesMaterial) {
    StartLossySample("tracking");
    if (HasFatalFailure()) {
        return;
    }
    struct Case {
        const char* empty; // the simulator's standard for the empty fixture
        double holderM;
    };
    for (const Case& c : {Case{"closed", 0.0}, Case{"empty", kFaces}}) {
        SCOPED_TRACE(c.empty);
        Channel channel = BetweenFaces(3, kFaces, start, stop, points); // corrugated waveguide
        channel.lengthMm = c.holderM * 1000.0;
        DefineChannel(channel);
        using Op = CalibrationOperator;
        const std::string empty = c.empty;
        Op op(QStringLiteral("Response Cal"),
              {{"Measure Standards",
                [this, empty](QWizard& wizard, QWizardPage& page) {
                    EXPECT_EQ(Control("freespace load " + empty), "OK");
                    Press(page, QStringLiteral("Measure Empty "));
                    EXPECT_EQ(Control("freespace load plate"), "OK");
                    Press(page, QStringLiteral("Measure Plate"));
                    wizard.next();
                }},
               {"Description", [](QWizard& wizard, QWizardPage& page) {
                    // The kit's own page names the cal set it makes, not a free-space one.
                    QStringList texts;
                    for (QLabel* label : page.findChildren<QLabel*>())
                        if (label->isVisible())
                            texts << label->text();
                    EXPECT_TRUE(
                        texts.contains(QStringLiteral("Enter a description for the new Cal Set:")))
                        << texts.join(QStringLiteral(" | ")).toStdString();
                    EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("freespace")));
                    Op::Describe(QStringLiteral("Corrugated kit"))(wizard, page);
                }}});
        Calibrate(op, vudo_cmd::kCorrugatedResponseCal);
        EXPECT_EQ(op.pages, (std::vector<std::string>{"Measure Standards", "Description"}));
        ExpectMaterial(2.0, 0.1, 1.1, 0.05);
    }
}

// "Perform GRL Calibration from Cal Set..." on the mnemonic analyzer with the Dalqmod module,
// from the window: the fixture with every error of analyzer and boxes (the boxes' delays on
// the time grid, the faces half a step of air apart). The operator has calibrated at the
// analyzer's ports and saved that into cal set 1, as its front panel does; the wizard's Cal
// Set page recalls it and the module copies it for the fixture's terms. The plate's echo is
// searched from 50 ps to 0.5 ns (the boxes' round trip is one step, 62 ps).
class VudoGrlCalibration : public VudoCalibrations {
protected:
    void SetUp() override {
        VudoOnSimulator::Start({.folder = "velloran-vudo-cal-",
                                .clsid = kDalqmodClsid,
                                .link = "VXI11",
                                .guardMs = 100,
                                .connectPolls = 400},
                               {QStringLiteral("--personality"), QStringLiteral("mnemonic"),
                                QStringLiteral("--fixture"), QStringLiteral("freespace"),
                                QStringLiteral("--thickness"), Number(kFaces),
                                QStringLiteral("--epsilon"), QStringLiteral("2,-0.1"),
                                QStringLiteral("--mu"), QStringLiteral("1.1,-0.05")});
    }

    // The calibration with a gate of gateNs; apply answers its question on the gated
    // response/isolation correction.
    void Calibrate(double gateNs, bool apply) {
        Define(FREESPACE, kFaces);
        ASSERT_EQ(Control("analyzer calibrate"), "OK");
        ASSERT_EQ(app->Document().instrument->SaveCalSet("1"), 0);
        using Op = CalibrationOperator;
        Op op(
            QStringLiteral("Freespace Calibration"),
            {{"Cal Set",
              [](QWizard& wizard, QWizardPage& page) {
                  auto* list = page.findChild<QComboBox*>();
                  ASSERT_NE(list, nullptr);
                  ASSERT_GT(list->count(), 0);
                  EXPECT_EQ(list->itemText(0), QStringLiteral("CAL SET :1"));
                  list->setCurrentIndex(0);
                  wizard.next();
              }},
             {"Set time domain parameters", Op::Times(0.05, 0.5, gateNs, QStringLiteral("Normal"))},
             {"Measure Plate", Op::Standard(Load("plate"), false)},
             {"Measure Empty Fixture", Op::Standard(Load("empty"), false)},
             {"Description", Op::Describe(QStringLiteral("Horn fixture"))}});
        const auto answer = [&op, apply](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                if (box->text().startsWith(QStringLiteral("Do you want to apply the gated"))) {
                    box->button(apply ? QMessageBox::Yes : QMessageBox::No)->click();
                    return true;
                }
            }
            return op(modal);
        };
        operate = answer;
        EXPECT_TRUE(app->Document().ExecuteCommand(vudo_cmd::kGrlFromCalSet));
        operate = nullptr;
        EXPECT_EQ(op.pages, (std::vector<std::string>{"Cal Set", "Set time domain parameters",
                                                      "Measure Plate", "Measure Empty Fixture",
                                                      "Description"}));
        ASSERT_TRUE(Line().calibration.grlCalDone);
        EXPECT_EQ(Line().calibration.gatedCalArmed, apply);
    }
};

// Measured ungated, with a gate of 0.2 ns: the calibration alone gives the sample's e and u at
// every point.
TEST_F(VudoGrlCalibration, FromACalSetOnTheMnemonicAnalyzerGivesTheSamplesMaterial) {
    if (HasFatalFailure()) {
        return;
    }
    Calibrate(0.2, false);
    ExpectMaterial(2.0, 0.1, 1.1, 0.05);
}

// The same calibration with the gated correction applied: the gated plate and empty fixture
// normalise gated readings. A gate of 1 ns smears the band's edges (3.6 GHz of them for a
// material, where the transform window falls steeply), the reflection's dip at the half-wave
// point (10.9 GHz) and, over this analyzer's transform without a window, the sample's
// responses off its time grid from the edges well into the band: those points are marked,
// the others are the sample's to a few thousandths, the phase branch taken from them. A gate of 0.2 ns is
// narrower than the transform window's main lobe over 16 GHz (4.31 / 16 GHz = 0.27 ns): it
// distorts every point, each is marked, the answer says why and the S-parameters at the
// faces are served marked.
TEST_F(VudoGrlCalibration, TheGatedCorrectionGivesEachPointRightOrMarked) {
    if (HasFatalFailure()) {
        return;
    }
    struct Case {
        double gateNs;
        int unmarked;
        const char* told; // the start of what the measurement tells
    };
    for (const Case& c :
         {Case{1.0, 50, ""}, Case{0.2, 0,
                                  "Every point of the measurement is marked (9999): the "
                                  "gate of 0.2 ns of the gated response/isolation "
                                  "correction is narrower than the analyzer's transform "
                                  "window resolves over this band (0.269 ns)"}}) {
        SCOPED_TRACE("gate " + std::to_string(c.gateNs) + " ns");
        Calibrate(c.gateNs, true);
        if (HasFatalFailure()) {
            return;
        }
        const std::string told = ExpectRightOrMarked(2.0, 0.1, 1.1, 0.05, 5e-3, c.unmarked);
        EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
        for (int i = 0; i < points; ++i) {
            const CComplex s21 = Line().working.s21[i];
            if (Line().GateDistorted(i))
                continue;
            EXPECT_LE(CComplex::Abs(s21), 1.0) << "a gain unmarked at point " << i;
        }
    }
}

} // namespace
