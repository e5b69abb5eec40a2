// The transmission-line models' branch end to end: vudo in this process (offscreen Qt) with its
// Trekmod module, vna-sim as its own process with the bare slab between the faces. Each case's
// sample is given to the simulator as a constant, Debye or Lorentz form and checked point by
// point against the same form written here: every point is the sample, or marked (9999), never
// another root or branch.

#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "programs/vudo/VudoApp.h"
#include "tests/programs/vudo/VudoOnSimulator.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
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

using cd = std::complex<double>;
using Form = std::function<cd(double)>; // losses negative, at f in Hz

Form Constant(cd value) {
    return [value](double) { return value; };
}
// x_inf + (x_s - x_inf) / (1 + j 2 pi f tau).
Form Debye(double xs, double xinf, double tau) {
    return [=](double f) { return xinf + (xs - xinf) / cd(1.0, 2.0 * std::numbers::pi * f * tau); };
}
// x_inf + (x_s - x_inf) f0^2 / (f0^2 - f^2 + j f width).
Form Lorentz(double xs, double xinf, double f0, double width) {
    return [=](double f) { return xinf + (xs - xinf) * f0 * f0 / cd(f0 * f0 - f * f, f * width); };
}

enum class Expect {
    Every,          // every point is the sample
    SolvedOrMarked, // every point the sample or marked, at least minSolved of them the sample
    Marked          // every point marked
};

struct BranchCase {
    const char* name;
    QStringList sim; // the sample and the medium
    int holderType;
    int model;
    double thickness; // m
    double cutoff;    // Hz
    double start, stop;
    int points;
    Form eps, mu;
    Expect expect;
    double minSolved = 1.0;
    double tolerance = 1e-6; // relative
};

constexpr double kWr90 = 299792458.0 / (2.0 * 0.02286);
constexpr double kWr187 = 299792458.0 / (2.0 * 0.047549);
const double kDebyeTau = 1.0 / (2.0 * std::numbers::pi * 8e9);
const double kSlowTau = 1.0 / (2.0 * std::numbers::pi * 2e9);
const double kLiquidTau = 1.0 / (2.0 * std::numbers::pi * 6e9);

// The simulator's --epsilon-debye values: static, high-frequency, relaxation time.
QString DebyeValues(double xs, double xinf, double tau) {
    return QString::number(xs) + "," + QString::number(xinf) + "," + QString::number(tau, 'g', 17);
}

std::vector<BranchCase> Cases() {
    const QStringList freeSpace = {"--medium", "freespace"};
    return {
        // The precision model on lossy, electrically thick samples.
        {"precision, 8 mm of 12 - j12 in free space",
         freeSpace + QStringList{"--epsilon", "12,-12", "--thickness", "0.008", "--max-frequency",
                                 "12.4e9"},
         FREESPACE, NIST, 0.008, 0.0, 8.2e9, 12.4e9, 201, Constant({12.0, -12.0}), Constant(1.0),
         Expect::Every, 1.0, 1e-5},
        {"precision, 4 mm of 12 - j18 in WR-90",
         {"--medium", "waveguide", "--broad-wall", "0.02286", "--epsilon", "12,-18", "--thickness",
          "0.004", "--max-frequency", "12.4e9"},
         WAVEGUIDE,
         NIST,
         0.004,
         kWr90,
         8.2e9,
         12.4e9,
         201,
         Constant({12.0, -18.0}),
         Constant(1.0),
         Expect::Every,
         1.0,
         1e-5},
        {"precision, 60 mm of 6 - j9 in coax",
         {"--epsilon", "6,-9", "--thickness", "0.06"},
         COAX,
         NIST,
         0.06,
         0.0,
         3e9,
         6e9,
         201,
         Constant({6.0, -9.0}),
         Constant(1.0),
         Expect::Every,
         1.0,
         1e-5},
        // Phase and group index apart.
        {"Debye liquid in coax, 20 mm",
         {"--epsilon-debye", DebyeValues(78.0, 5.0, kDebyeTau), "--thickness", "0.02"},
         COAX,
         NRW,
         0.02,
         0.0,
         1e9,
         6e9,
         201,
         Debye(78.0, 5.0, kDebyeTau),
         Constant(1.0),
         Expect::Every},
        {"Debye liquid in coax, 20 mm, fast model",
         {"--epsilon-debye", DebyeValues(78.0, 5.0, kDebyeTau), "--thickness", "0.02"},
         COAX,
         FAST,
         0.02,
         0.0,
         1e9,
         6e9,
         201,
         Debye(78.0, 5.0, kDebyeTau),
         Constant(1.0),
         Expect::Every,
         1.0,
         1e-4},
        {"Debye liquid in coax, 40 mm, relaxation below the band",
         {"--epsilon-debye", DebyeValues(40.0, 4.0, kSlowTau), "--thickness", "0.04"},
         COAX,
         NRW,
         0.04,
         0.0,
         3e9,
         6e9,
         201,
         Debye(40.0, 4.0, kSlowTau),
         Constant(1.0),
         Expect::SolvedOrMarked,
         0.0},
        {"foam in WR-187 from 1.01 fc, 150 mm",
         {"--medium", "waveguide", "--broad-wall", "0.047549", "--epsilon", "1.08,-0.0005",
          "--thickness", "0.15"},
         WAVEGUIDE,
         NRW,
         0.15,
         kWr187,
         1.01 * kWr187,
         5.85e9,
         201,
         Constant({1.08, -0.0005}),
         Constant(1.0),
         Expect::Every},
        // Phases that fall.
        {"Lorentz resonance in u, 1-18 GHz",
         {"--epsilon", "12,-0.05", "--mu-lorentz", "2.5,1,8e9,1e9", "--thickness", "0.003",
          "--max-frequency", "18e9"},
         COAX,
         NRW,
         0.003,
         0.0,
         1e9,
         18e9,
         341,
         Constant({12.0, -0.05}),
         Lorentz(2.5, 1.0, 8e9, 1e9),
         Expect::SolvedOrMarked,
         0.6},
        // Resonances of u inside the band: the phase index far below the group index on the
        // lower flank, and below zero above a ferrite's resonance in a Debye liquid.
        {"ferrite in WR-90, 8 mm",
         {"--medium", "waveguide", "--broad-wall", "0.02286", "--epsilon", "2,-0.05",
          "--mu-lorentz", "4,1,10e9,2e9", "--thickness", "0.008", "--max-frequency", "12.4e9"},
         WAVEGUIDE,
         NRW,
         0.008,
         kWr90,
         8.2e9,
         12.4e9,
         201,
         Constant({2.0, -0.05}),
         Lorentz(4.0, 1.0, 10e9, 2e9),
         Expect::SolvedOrMarked,
         0.9,
         1e-5},
        {"ferrite in a Debye liquid in free space, 6 mm",
         freeSpace + QStringList{"--epsilon-debye", DebyeValues(78.0, 4.0, kLiquidTau),
                                 "--mu-lorentz", "3,1,12e9,4e9", "--thickness", "0.006",
                                 "--max-frequency", "18e9"},
         FREESPACE, NRW, 0.006, 0.0, 2e9, 18e9, 201, Debye(78.0, 4.0, kLiquidTau),
         Lorentz(3.0, 1.0, 12e9, 4e9), Expect::SolvedOrMarked, 0.9, 1e-5},
        {"double-negative sample in free space",
         freeSpace + QStringList{"--epsilon", "-3,-0.2", "--mu", "-2,-0.1", "--thickness", "0.005",
                                 "--max-frequency", "12e9"},
         FREESPACE, NRW, 0.005, 0.0, 8e9, 12e9, 201, Constant({-3.0, -0.2}), Constant({-2.0, -0.1}),
         Expect::Every},
        {"long sample, coarse sweep",
         {"--epsilon", "6,-0.05", "--thickness", "0.1", "--max-frequency", "18e9"},
         COAX,
         NRW,
         0.1,
         0.0,
         1e9,
         18e9,
         11,
         Constant({6.0, -0.05}),
         Constant(1.0),
         Expect::SolvedOrMarked,
         0.0},
        // Fits: a constant loss, which the HT line holds only where e' falls, is no line; a
        // low-loss magnetic sample whose e'' and u'' errors cancel in S21.
        {"HT, lossy sample in coax",
         {"--epsilon", "4,-0.2", "--thickness", "0.01"},
         COAX,
         HT_LOW_LOSS,
         0.01,
         0.0,
         1e9,
         5e9,
         41,
         Constant({4.0, -0.2}),
         Constant(1.0),
         Expect::Marked},
        {"POLY_UE, low-loss magnetic sample in coax",
         {"--epsilon", "2.5,-0.01", "--mu", "1.2,-0.01", "--thickness", "0.01", "--max-frequency",
          "10e9"},
         COAX,
         POLY_UE,
         0.01,
         0.0,
         1e9,
         10e9,
         201,
         Constant({2.5, -0.01}),
         Constant({1.2, -0.01}),
         Expect::Every,
         1.0,
         1e-4},
        // A long sample on a coarse sweep: its phase steps by more than a quarter turn.
        {"FAST, 200 mm in WR-90 over 17 points",
         {"--medium", "waveguide", "--broad-wall", "0.02286", "--epsilon", "2.5,-0.001",
          "--thickness", "0.2", "--max-frequency", "12.4e9"},
         WAVEGUIDE,
         FAST,
         0.2,
         kWr90,
         8.2e9,
         12.4e9,
         17,
         Constant({2.5, -0.001}),
         Constant(1.0),
         Expect::Every,
         1.0,
         1e-5},
        {"precision, 200 mm in WR-90 over 17 points",
         {"--medium", "waveguide", "--broad-wall", "0.02286", "--epsilon", "2.5,-0.001",
          "--thickness", "0.2", "--max-frequency", "12.4e9"},
         WAVEGUIDE,
         NIST,
         0.2,
         kWr90,
         8.2e9,
         12.4e9,
         17,
         Constant({2.5, -0.001}),
         Constant(1.0),
         Expect::Every,
         1.0,
         1e-5},
        {"precision, half a metre in coax over 13 points",
         {"--epsilon", "2.05,-0.0005", "--thickness", "0.5"},
         COAX,
         NIST,
         0.5,
         0.0,
         0.05e9,
         6e9,
         13,
         Constant({2.05, -0.0005}),
         Constant(1.0),
         Expect::SolvedOrMarked,
         0.0},
        {"zero span at 12 GHz",
         freeSpace + QStringList{"--epsilon", "6,-0.3", "--mu", "1.6,-0.2", "--thickness", "0.01",
                                 "--max-frequency", "18e9"},
         FREESPACE, NRW, 0.01, 0.0, 12e9, 12e9, 5, Constant({6.0, -0.3}), Constant({1.6, -0.2}),
         Expect::Marked},
    };
}

void PrintTo(const BranchCase& c, std::ostream* os) {
    *os << c.name;
}

bool Marked(CComplex z) {
    return z.re == 9999.0 && z.im == 9999.0;
}

bool Near(CComplex stored, cd truth, double tolerance) {
    return std::abs(cd(stored.re, -stored.im) - truth) <=
           tolerance * std::max(1.0, std::abs(truth));
}

class VudoSweepBranch : public vudotest::VudoOnSimulator,
                        public ::testing::WithParamInterface<BranchCase> {};

TEST_P(VudoSweepBranch, EveryPointIsTheSampleOrMarked) {
    const BranchCase& c = GetParam();
    Start({.folder = "velloran-vudo-branch-", .clsid = kTrekmodClsid}, c.sim);
    if (HasFatalFailure()) {
        return;
    }
    DefineChannel({.holderType = c.holderType,
                   .model = c.model,
                   .lengthMm = c.thickness * 1000.0,
                   .distanceMm = 0.0,
                   .thicknessMm = c.thickness * 1000.0,
                   .startHz = c.start,
                   .stopHz = c.stop,
                   .points = c.points});
    if (c.cutoff > 0.0) {
        Line().holder.cutoffFrequency = c.cutoff / 1e9;
        Line().holder.cutoffUnit = "GHz";
        app->Document().SetupActiveInstrument();
    }
    // The fits' report is not shown: no operator reads it here.
    Line().options.showFitStatistics = 0;
    // Calibrated at the analyzer's front panel for this sweep.
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    ASSERT_EQ(app->Document().TriggerMeasurement(), 0);
    const CMyTrace& slot = app->Document().legacyTraces[0];
    const CFreqList& f = Line().sweep.frequencyList;
    ASSERT_EQ(slot.eArray.GetSize(), c.points);
    ASSERT_EQ(f.GetSize(), c.points);
    // The sweep as the case gives it.
    EXPECT_NEAR(f[0], c.start, 1.0);
    EXPECT_NEAR(f[c.points - 1], c.stop, 1.0);
    const bool magnetic = c.model == NRW || c.model == POLY_UE;
    int solved = 0;
    int wrong = 0;
    for (int i = 0; i < c.points && wrong < 4; ++i) {
        const CComplex e = slot.eArray[i];
        const CComplex u = slot.uArray[i];
        const bool marked = Marked(e) && (!magnetic || Marked(u));
        if (marked && c.expect != Expect::Every) {
            continue;
        }
        if (c.expect != Expect::Marked && Near(e, c.eps(f[i]), c.tolerance) &&
            (!magnetic || Near(u, c.mu(f[i]), c.tolerance))) {
            ++solved;
            continue;
        }
        ++wrong;
        ADD_FAILURE() << "point " << i << " at " << f[i] << " Hz: " << e.re << " " << e.im << " / "
                      << u.re << " " << u.im;
    }
    EXPECT_GE(solved, c.minSolved * c.points * (c.expect == Expect::Marked ? 0.0 : 1.0));
}

INSTANTIATE_TEST_SUITE_P(Samples, VudoSweepBranch, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BranchCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name)) {
                                 if (std::isalnum(static_cast<unsigned char>(ch))) {
                                     name += ch;
                                 }
                             }
                             return name;
                         });

} // namespace
