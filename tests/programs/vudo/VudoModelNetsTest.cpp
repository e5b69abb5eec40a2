// The nets under the models, end to end: vudo in this process with its Trekmod module, vna-sim
// as its own process over loopback. A polynomial fit that finds a long magnetic slab at W band,
// one that cannot follow a conductor's loss and is marked rather than shown, and a line whose
// sample lies 2 mm from where the channel says, which gives NRW a gain that the measurement's
// uncertainty does not explain. Every expectation is the test's own closed form.

#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "tests/engine/models/LossReference.h"
#include "tests/programs/vudo/VudoOnSimulator.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace {

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
using cd = std::complex<double>;
constexpr double kC = 299792458.0;
constexpr double kAirVelocity = 0.9996756578651; // the holder's air, as channel and line take it

bool Unsolved(CComplex z) {
    return z.re == 9999.0 && z.im == 9999.0;
}

class VudoModelNets : public vudotest::VudoOnSimulator {
protected:
    void Start(const QStringList& simArguments) {
        VudoOnSimulator::Start({.folder = "velloran-vudo-nets-", .clsid = kTrekmodClsid},
                               simArguments);
    }
    const CMyTrace& Slot() { return app->Document().legacyTraces[0]; }
    // A zero-order polynomial fit over the channel, without its statistics window.
    void DefineFit(Channel c, int model) {
        c.model = model;
        DefineChannel(c);
        Line().options.polynomialOrder = 0;
        Line().options.showFitStatistics = 0;
    }
    // Calibrated at the analyzer's front panel, then measured.
    void CalibrateAndMeasure() {
        ASSERT_EQ(Control("analyzer calibrate"), "OK");
        ASSERT_EQ(app->Document().TriggerMeasurement(), 0);
    }
};

// Model 7 in free space from 75 to 110 GHz: 10 mm of e = 4 - j0.2, u = 1.5 - j0.1, some nine
// wavelengths long. Every point is the sample's material.
TEST_F(VudoModelNets, MuAndEpsFitFindsALongMagneticSlabAtWBand) {
    Start({QStringLiteral("--medium"), QStringLiteral("freespace"), QStringLiteral("--thickness"),
           QStringLiteral("0.01"), QStringLiteral("--epsilon"), QStringLiteral("4,-0.2"),
           QStringLiteral("--mu"), QStringLiteral("1.5,-0.1"), QStringLiteral("--max-frequency"),
           QStringLiteral("110e9")});
    if (HasFatalFailure()) {
        return;
    }
    const int points = 201;
    DefineFit(BetweenFaces(FREESPACE, 0.01, 75e9, 110e9, points), POLY_UE);
    ASSERT_NO_FATAL_FAILURE(CalibrateAndMeasure());
    const CMyTrace& slot = Slot();
    ASSERT_EQ(slot.eArray.GetSize(), points);
    for (int i = 0; i < points; ++i) {
        EXPECT_NEAR(slot.eArray[i].re, 4.0, 2e-4) << "point " << i;
        EXPECT_NEAR(slot.eArray[i].im, 0.2, 2e-4) << "point " << i;
        EXPECT_NEAR(slot.uArray[i].re, 1.5, 2e-4) << "point " << i;
        EXPECT_NEAR(slot.uArray[i].im, 0.1, 2e-4) << "point " << i;
    }
}

// Model 8 on 10 mm of e = 3 that conducts 0.05 S/m, 0.5 to 6 GHz in coax: the simulator's
// Debye form with a relaxation far below the band, whose loss falls as 1/f. The fit cannot
// follow it over the band: no point is shown off by 1 %, and the misfit is marked.
TEST_F(VudoModelNets, EpsFitOfAConductorIsMarkedWhereItCannotFollow) {
    const double tau = 1e-6, step = 0.05 * tau / 8.8541878176204e-12; // 0.05 S/m
    Start({QStringLiteral("--medium"), QStringLiteral("coax"), QStringLiteral("--thickness"),
           QStringLiteral("0.01"), QStringLiteral("--epsilon-debye"),
           QString::number(3.0 + step, 'g', 17) + QStringLiteral(",3,1e-6")});
    if (HasFatalFailure()) {
        return;
    }
    const int points = 201;
    DefineFit(BetweenFaces(COAX, 0.01, 0.5e9, 6e9, points), POLY_E);
    ASSERT_NO_FATAL_FAILURE(CalibrateAndMeasure());
    const CMyTrace& slot = Slot();
    ASSERT_EQ(slot.eArray.GetSize(), points);
    int marked = 0;
    for (int i = 0; i < points; ++i) {
        const double f = slot.frequencies[i];
        // Debye closed form, losses positive.
        const cd want = std::conj(3.0 + step / cd(1.0, 2.0 * std::numbers::pi * f * tau));
        if (Unsolved(slot.eArray[i])) {
            ++marked;
            continue;
        }
        EXPECT_LT(std::abs(cd(slot.eArray[i].re, slot.eArray[i].im) - want), 0.01 * std::abs(want))
            << "point " << i;
        EXPECT_LT(std::abs(slot.eArray[i].im - want.imag()), 0.01 * want.imag()) << "point " << i;
    }
    EXPECT_GT(marked, 0);
}

// The test's own Nicolson-Ross inversion of a slab's faces in a TEM line (one branch: the
// sample is shorter than half a wavelength), kernel sign.
struct Solved {
    cd eps, mu;
};
Solved Invert(cd s11, cd s21, double f, double d) {
    const cd x = (s11 * s11 - s21 * s21 + 1.0) / (2.0 * s11);
    cd gamma = x + std::sqrt(x * x - 1.0);
    if (std::abs(gamma) > 1.0) {
        gamma = x - std::sqrt(x * x - 1.0);
    }
    const cd t = (s11 + s21 - gamma) / (1.0 - (s11 + s21) * gamma);
    const double k0 = 2.0 * std::numbers::pi * f / kC;
    const cd index = cd(0.0, -1.0) * std::log(1.0 / t) / (k0 * d); // t = exp(-j k0 index d)
    const cd z = (1.0 + gamma) / (1.0 - gamma);
    return {index / z, index * z};
}

// NRW, forward only, on 4 mm of e = 3 - j0.05 in a 50 mm line, the sample 12 mm from port 1
// where the channel says 10 mm: the reflection reaches the model turned by the 4 mm of air in
// and out, and at the upper frequencies that turns into a gain no move of the measurement
// within the error band explains. Those points are marked; where the gain is well within the
// uncertainty the point is the model's closed form.
TEST_F(VudoModelNets, GainFromAMisplacedSampleIsMarkedBeyondTheUncertaintyOnly) {
    const double holder = 0.05, distance = 0.012, told = 0.010, d = 0.004;
    const cd eps(3.0, -0.05);
    Start({QStringLiteral("--fixture"), QStringLiteral("line"), QStringLiteral("--holder-length"),
           QStringLiteral("0.05"), QStringLiteral("--sample-distance"), QStringLiteral("0.012"),
           QStringLiteral("--thickness"), QStringLiteral("0.004"), QStringLiteral("--epsilon"),
           QStringLiteral("3,-0.05")});
    if (HasFatalFailure()) {
        return;
    }
    const int points = 51;
    DefineChannel({.holderType = COAX,
                   .model = NRW,
                   .lengthMm = holder * 1000.0,
                   .distanceMm = told * 1000.0,
                   .thicknessMm = d * 1000.0,
                   .startHz = 1e9,
                   .stopHz = 6e9,
                   .points = points});
    Line().options.averageOnly = 1;
    Line().options.forwardOnly = 1;
    ASSERT_NO_FATAL_FAILURE(CalibrateAndMeasure());
    const CMyTrace& slot = Slot();
    ASSERT_EQ(slot.eArray.GetSize(), points);
    int beyond = 0, within = 0;
    for (int i = 0; i < points; ++i) {
        const double f = slot.frequencies[i];
        const lossref::Pair faces = lossref::Slab(f, 0.0, d, eps, 1.0);
        const double beta = 2.0 * std::numbers::pi * f / (kC * kAirVelocity);
        const cd s11 = faces.s11 * std::exp(cd(0.0, -2.0 * beta * (distance - told)));
        const Solved want = Invert(s11, faces.s21, f, d);
        const lossref::Sigma sigma =
            lossref::Uncertainty(lossref::From::SlabPair, f, 0.0, d, want.eps, want.mu);
        // Gain is a positive imaginary part in the kernel sign.
        const double gain = std::max(want.eps.imag() / sigma.eps, want.mu.imag() / sigma.mu);
        if (gain > 1.5) {
            ++beyond;
            EXPECT_TRUE(Unsolved(slot.eArray[i]) && Unsolved(slot.uArray[i])) << "point " << i;
        } else if (gain < 0.67) {
            ++within;
            EXPECT_NEAR(slot.eArray[i].re, want.eps.real(), 1e-5) << "point " << i;
            EXPECT_NEAR(slot.eArray[i].im, -want.eps.imag(), 1e-5) << "point " << i;
            EXPECT_NEAR(slot.uArray[i].re, want.mu.real(), 1e-5) << "point " << i;
            EXPECT_NEAR(slot.uArray[i].im, -want.mu.imag(), 1e-5) << "point " << i;
        }
    }
    EXPECT_GT(beyond, 0);
    EXPECT_GT(within, 0);
}

} // namespace
