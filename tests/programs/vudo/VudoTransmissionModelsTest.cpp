// The transmission/reflection models that solve for the permittivity alone or fit the whole
// sweep, end to end: the application in this process (offscreen Qt) with its Trekmod module
// loaded by class id as the program loads it, and vna-sim as its own process over loopback with
// the transmission-line holder. The test is the operator: it calibrates at the analyzer's front
// panel, triggers the measurement and closes the fit report. Every point's result is checked
// against the simulated sample's e and u, written here as the closed forms the simulator was
// given; a waveguide sweep that starts at the guide's cutoff is refused before it measures.

#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "setup/line/sheet/ui/LineSetupDialog.h"
#include "tests/programs/vudo/VudoOnSimulator.h"

#include <QDialog>
#include <QMessageBox>
#include <cmath>
#include <complex>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
constexpr double kC = 299792458.0;
using cplx = std::complex<double>;

// The simulator's forms, losses negative: Debye with its relaxation time in s.
cplx Debye(double f, double s, double inf, double tau) {
    return inf + (s - inf) / cplx(1.0, 2.0 * std::numbers::pi * f * tau);
}

QStringList Arguments(std::initializer_list<const char*> words) {
    QStringList out;
    for (const char* w : words) {
        out << QString::fromLatin1(w);
    }
    return out;
}

// The sample's true material at frequency f: losses negative, as the simulator was given.
struct Material {
    std::function<cplx(double)> epsilon;
    std::function<cplx(double)> mu;
};
struct Case {
    const char* name;
    int model;
    QStringList sim;    // the simulator's holder and sample
    int holderType;     // COAX or WAVEGUIDE
    double broadWall;   // m, waveguide only
    double thicknessMm; // 50 mm holder, the sample 12 mm from port 1
    double start, stop; // Hz
    int points;
    Material truth;
    double tolerance; // of every point's e', e'', u', u''
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class VudoTransmissionModels : public vudotest::VudoOnSimulator {
protected:
    void Start(const QStringList& simArguments) {
        VudoOnSimulator::Start({.folder = "velloran-vudo-transmission-", .clsid = kTrekmodClsid},
                               simArguments);
    }

    // The channel defined for the case and sent to the analyzer, which is then calibrated at
    // its front panel; cutoff in GHz, as the band table gives it.
    void Define(const Case& c, double cutoffGHz) {
        CLine& line = Line();
        line.holder.holderType = c.holderType;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = 50;
        line.holder.distanceToSample = 12;
        line.holder.sampleThickness = c.thicknessMm;
        line.holder.cutoffFrequency = cutoffGHz;
        line.holder.cutoffUnit = "GHz";
        line.options.model = c.model;
        line.SetStartFrequency(c.start);
        line.SetStopFrequency(c.stop);
        line.sweep.numPoints = c.points;
        app->Document().SetupActiveInstrument();
        ASSERT_EQ(Control("analyzer calibrate"), "OK");
    }

    // The operator at the windows a measurement may show: the fit report is read and closed.
    void OperateFitReport() {
        operate = [this](QWidget& modal) {
            if (modal.windowTitle() != QStringLiteral("Measurement Statistics")) {
                return false;
            }
            ++reports;
            if (auto* dialog = qobject_cast<QDialog*>(&modal)) {
                dialog->accept();
            }
            return true;
        };
    }

    void ExpectMaterial(const Case& c) {
        const CMyTrace& slot = app->Document().legacyTraces[0];
        const CFreqList& f = Line().sweep.frequencyList;
        ASSERT_EQ(f.GetSize(), c.points);
        ASSERT_EQ(slot.eArray.GetSize(), c.points);
        ASSERT_EQ(slot.uArray.GetSize(), c.points);
        for (int i = 0; i < c.points; ++i) {
            const cplx e = c.truth.epsilon(f[i]);
            const cplx u = c.truth.mu(f[i]);
            EXPECT_NEAR(slot.eArray[i].re, e.real(), c.tolerance) << "e' at " << f[i];
            EXPECT_NEAR(slot.eArray[i].im, -e.imag(), c.tolerance) << "e'' at " << f[i];
            EXPECT_NEAR(slot.uArray[i].re, u.real(), c.tolerance) << "u' at " << f[i];
            EXPECT_NEAR(slot.uArray[i].im, -u.imag(), c.tolerance) << "u'' at " << f[i];
        }
    }

    int reports = 0;
};

Material Constant(cplx e, cplx u = 1.0) {
    return {[e](double) { return e; }, [u](double) { return u; }};
}

// The sample's material with the permittivity of a Debye form and no magnetism.
Material DebyeDielectric(double s, double inf, double tau) {
    return {[=](double f) { return Debye(f, s, inf, tau); }, [](double) { return cplx(1.0); }};
}

// The fits search their nodes down to steps of 1e-4: a fit holds the sample to that.
constexpr double kFitStep = 1e-4;

class EveryModel : public VudoTransmissionModels, public ::testing::WithParamInterface<Case> {};

// Each model on its sample: the point models (precision, fast transmission) on dispersive
// samples too, the fits on samples their polynomial or line holds; the waveguides are swept on
// the analyzer extended past its own 6 GHz.
TEST_P(EveryModel, GivesTheSamplesMaterialAtEveryPoint) {
    const Case& c = GetParam();
    Start(c.sim);
    if (HasFatalFailure()) {
        return;
    }
    OperateFitReport();
    Define(c, c.broadWall > 0 ? kC / (2.0 * c.broadWall) / 1e9 : 0.0);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(app->Document().TriggerMeasurement(), 0);
    operate = nullptr;
    // The fits report how well they fit; the point models have nothing to report.
    EXPECT_EQ(reports, c.model == POLY_UE || c.model == POLY_E || c.model == HT_LOW_LOSS ? 1 : 0);
    ExpectMaterial(c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryModel,
    ::testing::Values(
        // Model 1: a Debye liquid relaxing in X band, 5 mm in WR-90; a low-loss dielectric.
        Case{"PrecisionDebyeWr90", NIST,
             Arguments({"--fixture", "line", "--medium", "waveguide", "--broad-wall", "0.02286",
                        "--thickness", "0.005", "--epsilon-debye", "6,3,1.6e-11", "--max-frequency",
                        "18e9"}),
             WAVEGUIDE, 0.02286, 5, 8.2e9, 12.4e9, 21, DebyeDielectric(6, 3, 1.6e-11), 1e-6},
        Case{"PrecisionCoax", NIST,
             Arguments({"--fixture", "line", "--thickness", "0.01", "--epsilon", "5,-0.05"}), COAX,
             0, 10, 1e9, 4e9, 31, Constant({5.0, -0.05}), 1e-6},
        // Model 2: a Debye liquid relaxing above the band, 5 mm in the coaxial line.
        Case{"FastDebyeCoax", FAST,
             Arguments({"--fixture", "line", "--thickness", "0.005", "--epsilon-debye",
                        "10,4,3e-11"}),
             COAX, 0, 5, 1e9, 4e9, 31, DebyeDielectric(10, 4, 3e-11), 1e-6},
        // Model 7: a magnetic sample, e and u constant over the sweep.
        Case{"PolynomialMuEpsilonCoax", POLY_UE,
             Arguments({"--fixture", "line", "--thickness", "0.006", "--epsilon", "3,-0.2", "--mu",
                        "1.5,-0.1"}),
             COAX, 0, 6, 1e9, 4e9, 31, Constant({3.0, -0.2}, {1.5, -0.1}), kFitStep},
        // Model 8: a lossy dielectric, constant.
        Case{"PolynomialEpsilonCoax", POLY_E,
             Arguments({"--fixture", "line", "--thickness", "0.008", "--epsilon", "4,-0.1"}), COAX,
             0, 8, 1e9, 4e9, 31, Constant({4.0, -0.1}), kFitStep},
        // Model 9: a lossless dielectric, whose flat e' the line holds with no loss; in the
        // coaxial line and, 2 mm of it, in WR-10 over W band.
        Case{"HtCoax", HT_LOW_LOSS,
             Arguments({"--fixture", "line", "--thickness", "0.01", "--epsilon", "2.5,0"}), COAX, 0,
             10, 1e9, 4e9, 31, Constant({2.5, 0.0}), kFitStep},
        Case{"HtWr10", HT_LOW_LOSS,
             Arguments({"--fixture", "line", "--medium", "waveguide", "--broad-wall", "0.00254",
                        "--thickness", "0.002", "--epsilon", "2.6,0", "--max-frequency", "110e9"}),
             WAVEGUIDE, 0.00254, 2, 75e9, 110e9, 36, Constant({2.6, 0.0}), kFitStep}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---- The waveguide's cutoff ----------------------------------------------------------------

struct Guide {
    const char* name;
    const char* broadWall; // m
    double stop;           // Hz
};

void PrintTo(const Guide& g, std::ostream* out) {
    *out << g.name;
}

class CutoffStart : public VudoTransmissionModels, public ::testing::WithParamInterface<Guide> {};

// A sweep that starts at the guide's cutoff, where no point can be solved, is refused before
// anything is measured, with the message of a start below the cutoff and the sheet opened for
// the operator to mend it; a start 1 % above the cutoff measures the sample's material (5 mm of
// e = 4 - j0.1) at every point.
TEST_P(CutoffStart, AtTheCutoffIsRefusedAndJustAboveItMeasures) {
    const Guide& g = GetParam();
    Start(Arguments({"--fixture", "line", "--medium", "waveguide", "--broad-wall", g.broadWall,
                     "--thickness", "0.005", "--epsilon", "4,-0.1", "--max-frequency", "18e9"}));
    if (HasFatalFailure()) {
        return;
    }
    const double cutoffGHz = kC / (2.0 * std::stod(g.broadWall)) / 1e9;
    Case c{g.name, NRW, {},     WAVEGUIDE, std::stod(g.broadWall),
           5,      0.0, g.stop, 21,        Constant({4.0, -0.1}),
           1e-6};
    Define(c, cutoffGHz);
    if (HasFatalFailure()) {
        return;
    }
    // The start in the cutoff's own unit and number: the two are the same frequency.
    Line().sweep.startFrequency = cutoffGHz;
    Line().sweep.startUnit = "GHz";
    app->Document().SetupActiveInstrument();
    ASSERT_EQ(Control("analyzer calibrate"), "OK");

    std::vector<std::string> told;
    operate = [&told](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            return false;
        }
        told.push_back(box->text().toStdString());
        box->accept();
        return true;
    };
    EXPECT_NE(app->Document().TriggerMeasurement(), 0);
    operate = nullptr;
    EXPECT_EQ(told, (std::vector<std::string>{
                        "The cutoff frequency must be less than the start frequency."}));
    // The sheet is up for the operator to mend the sweep; the test closes it.
    LineSetupDialog* sheet = LineSetupWindow();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
    EXPECT_EQ(app->Document().legacyTraces[0].eArray.GetSize(), 0);

    c.start = 1.01 * cutoffGHz * 1e9;
    Define(c, cutoffGHz);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(app->Document().TriggerMeasurement(), 0);
    ExpectMaterial(c);
}

INSTANTIATE_TEST_SUITE_P(Guides, CutoffStart,
                         ::testing::Values(Guide{"Wr90", "0.02286", 12.4e9},
                                           Guide{"Wr430", "0.10922", 2.6e9}),
                         [](const ::testing::TestParamInfo<Guide>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
