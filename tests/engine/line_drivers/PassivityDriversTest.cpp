// Every model through CLine::Calculate on a sample with gain, measured by the test's own slab
// whose wave grows along a gain medium: a point whose loss is negative beyond what the error
// band's moves of the measurement allow (the test's own first-order error) is marked, never
// shown; a lossless sample and one whose gain lies within the uncertainty come back as they are.

#include "tests/engine/line_drivers/Channel.h"
#include "tests/engine/models/LossReference.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace drivertest;

const cd kLoad{0.3, 0.4}; // the arbitrary backing's reflection

bool Magnetic(int model) {
    return model == NRW || model == TWO_THICKNESS || model == STACK || model == POLY_UE;
}

lossref::From SolvedFrom(int model) {
    switch (model) {
    case NRW:
    case STACK:
    case POLY_UE:
        return lossref::From::SlabPair;
    case SHORT_BACKED:
    case ARB_BACKED:
        return lossref::From::BackedReflection;
    case TWO_THICKNESS:
        return lossref::From::TwoThicknesses;
    default:
        return lossref::From::Transmission;
    }
}

TwoPort Slab(double f, double fc, double d, cd eps, cd mu) {
    const lossref::Pair p = lossref::Slab(f, fc, d, eps, mu);
    return {p.s11, p.s21, p.s21, p.s11};
}

// The channel set up for the holder, and the model's own measurement of the sample.
void MeasureSample(Channel& ch, Scene s, int model) {
    s.holderLength = model == TWO_THICKNESS ? 2.0 * s.thickness
                     : model == STACK       ? kStackBackingD + s.thickness + kStackDielectricD
                                            : s.thickness;
    s.distance = 0.0;
    if (model == POLY_UE || model == POLY_E || model == HT_LOW_LOSS) {
        s.points = 101;
    }
    ch.Measure(s);
    SetStackLayers(ch);
    const double d = s.thickness;
    for (int i = 0; i < s.points; ++i) {
        const double f = ch.line.sweep.frequencyList[i];
        const TwoPort p = Slab(f, s.fc, d, s.eps, s.mu);
        TwoPort m = p;
        switch (model) {
        case SHORT_BACKED:
            m.s11 = lossref::Backed(f, s.fc, d, s.eps, s.mu, -1.0);
            break;
        case ARB_BACKED:
            m.s11 = lossref::Backed(f, s.fc, d, s.eps, s.mu, kLoad);
            m.s22 = kLoad * AirDelay(f, s.fc, 2.0 * d);
            break;
        case TWO_THICKNESS:
            m.s11 = lossref::Backed(f, s.fc, d, s.eps, s.mu, -1.0) * AirDelay(f, s.fc, 2.0 * d);
            m.s22 = lossref::Backed(f, s.fc, 2.0 * d, s.eps, s.mu, -1.0);
            break;
        case STACK: {
            const TwoPort one = Cascade(p, Slab(f, s.fc, kStackBackingD, kStackBackingEps, 1.0));
            const TwoPort two =
                Cascade(one, Slab(f, s.fc, kStackDielectricD, kStackDielectricEps, 1.0));
            const cd behind = AirDelay(f, s.fc, kStackDielectricD);
            m = {one.s21 * behind, two.s21, two.s12, one.s12 * behind};
            break;
        }
        default:
            break;
        }
        ch.line.measured.s11[i] = CComplex(m.s11.real(), m.s11.imag());
        ch.line.measured.s21[i] = CComplex(m.s21.real(), m.s21.imag());
        ch.line.measured.s12[i] = CComplex(m.s12.real(), m.s12.imag());
        ch.line.measured.s22[i] = CComplex(m.s22.real(), m.s22.imag());
    }
}

Scene Holder(int holder) {
    Scene s;
    s.holder = holder;
    s.thickness = 0.004;
    if (holder == WAVEGUIDE) {
        s.fc = 6.557e9;
        s.fStart = 8.2e9;
        s.fStop = 12.4e9;
    } else {
        s.fStart = 1e9;
        s.fStop = 12e9;
    }
    return s;
}

const int kModels[] = {NRW,           NIST,  FAST,    SHORT_BACKED, ARB_BACKED,
                       TWO_THICKNESS, STACK, POLY_UE, POLY_E};

struct Material {
    const char* name;
    cd eps; // kernel sign: gain positive
    cd mu;  // for the magnetic models; 1 for the others
};

// The material in the holder, measured, and the channel set to calculate it with the model.
Scene Prepare(Channel& ch, int model, const Material& material, int holder) {
    Scene s = Holder(holder);
    s.eps = material.eps;
    s.mu = Magnetic(model) ? material.mu : cd(1.0, 0.0);
    MeasureSample(ch, s, model);
    ch.line.options.model = model;
    ch.line.options.showFitStatistics = 0;
    return s;
}

bool IsUnsolvedPoint(CComplex z) {
    return z.re == 9999.0 && z.im == 9999.0;
}

const char* HolderName(int holder) {
    return holder == WAVEGUIDE ? "waveguide" : "coax";
}

std::string CaseName(int model, const Material& material, int holder) {
    return "model " + std::to_string(model) + ", " + material.name + ", " + HolderName(holder);
}

} // namespace

TEST(PassivityDrivers, GainBeyondTheUncertaintyIsMarkedInEveryModel) {
    const Material materials[] = {
        {"gain in eps", {3.5, 0.5}, {1.4, -0.1}},
        {"gain in mu", {3.5, -0.15}, {1.4, 0.3}},
    };
    for (int model : kModels) {
        for (const Material& material : materials) {
            if (material.mu.imag() > 0.0 && !Magnetic(model)) {
                continue; // gain in mu needs a model that solves mu
            }
            for (int holder : {COAX, WAVEGUIDE}) {
                SCOPED_TRACE(CaseName(model, material, holder));
                Channel ch;
                const Scene s = Prepare(ch, model, material, holder);
                ASSERT_TRUE(ch.line.Calculate());
                const CMyTrace& slot = ch.host.slots[0];
                ASSERT_EQ(slot.eArray.GetSize(), ch.line.sweep.numPoints);
                int beyond = 0;
                for (int i = 0; i < ch.line.sweep.numPoints; ++i) {
                    const double f = ch.line.sweep.frequencyList[i];
                    const lossref::Sigma sigma =
                        lossref::Uncertainty(SolvedFrom(model), f, s.fc, s.thickness, s.eps, s.mu,
                                             model == ARB_BACKED ? kLoad : cd(-1.0, 0.0));
                    const bool gainBeyond = s.eps.imag() > 2.0 * sigma.eps ||
                                            (Magnetic(model) && s.mu.imag() > 2.0 * sigma.mu);
                    if (gainBeyond) {
                        ++beyond;
                        // Models that keep mu at 1 may leave it there beside a marked eps.
                        EXPECT_TRUE(IsUnsolvedPoint(slot.eArray[i]) &&
                                    (IsUnsolvedPoint(slot.uArray[i]) || !Magnetic(model)))
                            << "point " << i << ": " << slot.eArray[i].re << ", "
                            << slot.eArray[i].im << " / " << slot.uArray[i].re << ", "
                            << slot.uArray[i].im;
                    }
                }
                EXPECT_GT(beyond, 0); // the case has gain the measurement cannot explain
            }
        }
    }
}

TEST(PassivityDrivers, LosslessSampleAndGainWithinTheUncertaintyStayInEveryModel) {
    const Material materials[] = {
        {"lossless", {3.5, 0.0}, {1.4, 0.0}},
        {"gain far within the uncertainty", {3.5, 1e-6}, {1.4, 1e-6}},
    };
    // The precision model folds a negative loss of its iterate and so cannot converge on a
    // gain of any size: it marks such points itself, and is held to the lossless sample.
    auto folds = [](int model, const Material& m) { return model == NIST && m.eps.imag() > 0.0; };
    std::vector<int> models(std::begin(kModels), std::end(kModels));
    models.push_back(HT_LOW_LOSS);
    for (int model : models) {
        for (const Material& material : materials) {
            if (folds(model, material)) {
                continue;
            }
            for (int holder : {COAX, WAVEGUIDE}) {
                SCOPED_TRACE(CaseName(model, material, holder));
                Channel ch;
                const Scene s = Prepare(ch, model, material, holder);
                ASSERT_TRUE(ch.line.Calculate());
                const CMyTrace& slot = ch.host.slots[0];
                ASSERT_EQ(slot.eArray.GetSize(), ch.line.sweep.numPoints);
                for (int i = 0; i < ch.line.sweep.numPoints; ++i) {
                    const cd e = Channel::Get(slot.eArray, i);
                    const cd u = Channel::Get(slot.uArray, i);
                    ASSERT_NEAR(e.real(), s.eps.real(), 1e-3 * std::abs(s.eps)) << "point " << i;
                    ASSERT_NEAR(e.imag(), -s.eps.imag(), 1e-3 * std::abs(s.eps)) << "point " << i;
                    ASSERT_NEAR(u.real(), s.mu.real(), 1e-3 * std::abs(s.mu)) << "point " << i;
                    ASSERT_NEAR(u.imag(), -s.mu.imag(), 1e-3 * std::abs(s.mu)) << "point " << i;
                }
            }
        }
    }
}
