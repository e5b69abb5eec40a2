// The models whose start comes from the sweep, through CLine::Calculate, on samples that
// disperse: Lorentz resonances of mu (the ferrites users measure) and of eps, Debye liquids,
// in coax, WR-90, WR-10 and free space. Each model gets its own measurement, built here from
// closed forms: the bare slab's S-parameters, the slab on a short or on a known termination,
// one and two thicknesses on a short, and the sample before a backing and a dielectric. Every
// point is the material the data were made from, or marked: never another branch or root.

#include "tests/engine/line_drivers/Channel.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace {

using namespace drivertest;

using Form = std::function<cd(double)>; // kernel sign (losses negative), at f in Hz

Form Constant(cd value) {
    return [value](double) { return value; };
}
// x_inf + (x_s - x_inf) / (1 + j f / fr).
Form Debye(double xs, double xinf, double fr) {
    return [=](double f) { return xinf + (xs - xinf) / cd(1.0, f / fr); };
}
// x_inf + (x_s - x_inf) f0^2 / (f0^2 - f^2 + j f width).
Form Lorentz(double xs, double xinf, double f0, double width) {
    return [=](double f) { return xinf + (xs - xinf) * f0 * f0 / cd(f0 * f0 - f * f, f * width); };
}

constexpr double kWr90 = 299792458.0 / (2.0 * 0.02286);
constexpr double kWr10 = 299792458.0 / (2.0 * 0.00254);
const cd kBackingLoad{0.3, 0.4}; // the arbitrary backing's reflection at its plane

struct Row {
    const char* name;
    int model;
    int holder;
    double fc;
    double d; // m
    double fStart, fStop;
    int points;
    Form eps, mu;
    double minSolved; // share of the points that must be the sample
    // The stack's dielectric of no thickness: both transmissions the same but for the
    // analyzer's last digits.
    bool noDielectric = false;
};

bool SolvesMu(int model) {
    return model == NRW || model == TWO_THICKNESS || model == STACK;
}

cd Backed(double f, double fc, double d, cd eps, cd mu, cd load) {
    const TwoPort p = SlabTwoPort(f, fc, d, eps, mu);
    return p.s11 + p.s21 * p.s21 * load / (1.0 - p.s11 * load);
}

// The model's own measurement of the row's sample, every plane at the sample's faces.
void Measure(Channel& ch, const Row& r) {
    const double dielectricD = r.noDielectric ? 0.0 : kStackDielectricD;
    Scene s;
    s.holder = r.holder;
    s.fc = r.fc;
    s.fStart = r.fStart;
    s.fStop = r.fStop;
    s.points = r.points;
    s.thickness = r.d;
    s.holderLength = r.model == TWO_THICKNESS ? 2.0 * r.d
                     : r.model == STACK       ? kStackBackingD + r.d + dielectricD
                                              : r.d;
    ch.Measure(s);
    SetStackLayers(ch);
    ch.line.holder.dielectricThickness = dielectricD;
    ch.line.options.model = r.model;
    ch.Mode(1);
    for (int i = 0; i < r.points; ++i) {
        const double f = ch.line.sweep.frequencyList[i];
        const cd eps = r.eps(f), mu = r.mu(f);
        TwoPort m = SlabTwoPort(f, r.fc, r.d, eps, mu);
        switch (r.model) {
        case SHORT_BACKED:
            m.s11 = Backed(f, r.fc, r.d, eps, mu, -1.0);
            break;
        case ARB_BACKED:
            m.s11 = Backed(f, r.fc, r.d, eps, mu, kBackingLoad);
            m.s22 = kBackingLoad * AirDelay(f, r.fc, 2.0 * r.d);
            break;
        case TWO_THICKNESS: // on the short at the holder's end
            m.s11 = Backed(f, r.fc, r.d, eps, mu, -1.0) * AirDelay(f, r.fc, 2.0 * r.d);
            m.s22 = Backed(f, r.fc, 2.0 * r.d, eps, mu, -1.0);
            break;
        case STACK: {
            const TwoPort one =
                Cascade(m, SlabTwoPort(f, r.fc, kStackBackingD, kStackBackingEps, 1.0));
            const TwoPort two =
                Cascade(one, SlabTwoPort(f, r.fc, dielectricD, kStackDielectricEps, 1.0));
            const cd behind = AirDelay(f, r.fc, dielectricD);
            const cd digits = r.noDielectric ? cd(1.0, 1e-12 * ((i % 3) - 1)) : cd(1.0);
            m = {one.s21 * behind, two.s21 * digits, two.s12 * digits, one.s12 * behind};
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

const Row kRows[] = {
    // Resonances of mu inside the band: on the lower flank the phase index lies far below the
    // group index, above the resonance mu' falls below zero.
    {"NRW, ferrite in WR-90, 8 mm", NRW, WAVEGUIDE, kWr90, 0.008, 8.2e9, 12.4e9, 201,
     Constant({2.0, -0.05}), Lorentz(4.0, 1.0, 10e9, 2e9), 0.9},
    {"NRW, narrow ferrite in WR-90, 5 mm", NRW, WAVEGUIDE, kWr90, 0.005, 8.2e9, 12.4e9, 201,
     Constant({6.0, -0.1}), Lorentz(3.0, 1.0, 10.5e9, 0.8e9), 0.9},
    {"NRW, ferrite in free space, 8 mm", NRW, FREESPACE, 0.0, 0.008, 8e9, 12e9, 201, Constant(1.0),
     Lorentz(4.0, 1.0, 10e9, 2e9), 0.9},
    // A Debye liquid with a ferrite: above the resonance the phase index falls below zero.
    {"NRW, Debye eps and Lorentz mu in free space, 6 mm", NRW, FREESPACE, 0.0, 0.006, 2e9, 18e9,
     201, Debye(78.0, 4.0, 6e9), Lorentz(3.0, 1.0, 12e9, 4e9), 0.9},
    {"two thicknesses, ferrite in WR-90, 4 mm", TWO_THICKNESS, WAVEGUIDE, kWr90, 0.004, 8.2e9,
     12.4e9, 201, Constant({3.0, -0.05}), Lorentz(3.0, 1.0, 10e9, 1.5e9), 0.9},
    {"two thicknesses, ferrite in free space, 5 mm", TWO_THICKNESS, FREESPACE, 0.0, 0.005, 8e9,
     12e9, 201, Constant({2.0, -0.01}), Lorentz(3.0, 1.0, 10e9, 1e9), 0.9},
    {"stack, ferrite in WR-90, 8 mm", STACK, WAVEGUIDE, kWr90, 0.008, 8.2e9, 12.4e9, 201,
     Constant(1.0), Lorentz(4.0, 1.0, 10e9, 2e9), 0.9},
    {"stack, ferrite in free space, 101 points", STACK, FREESPACE, 0.0, 0.004, 8e9, 12e9, 101,
     Constant({5.0, -0.1}), Lorentz(3.5, 1.0, 10e9, 0.7e9), 0.5},
    {"stack, dielectric of no thickness", STACK, COAX, 0.0, 0.004, 2e9, 10e9, 51,
     Constant({3.0, -0.1}), Constant({1.5, -0.05}), 0.0, true},
    // Debye samples through the two thicknesses on a short: the half turns of a root's sign
    // lie closer than a dispersive start can tell.
    {"two thicknesses, Debye eps in WR-10, 2 mm", TWO_THICKNESS, WAVEGUIDE, kWr10, 0.002, 75e9,
     110e9, 201, Debye(10.0, 4.0, 60e9), Constant(1.0), 0.0},
    {"two thicknesses, Debye eps and mu in coax, 10 mm", TWO_THICKNESS, COAX, 0.0, 0.010, 0.5e9,
     18e9, 201, Debye(78.0, 4.0, 20e9), Debye(3.0, 1.0, 4e9), 0.0},
    {"two thicknesses, Debye eps and Lorentz mu in free space, 6 mm", TWO_THICKNESS, FREESPACE, 0.0,
     0.006, 2e9, 18e9, 201, Debye(78.0, 4.0, 6e9), Lorentz(3.0, 1.0, 12e9, 4e9), 0.0},
    // Two points: one step, nothing to check it by.
    {"two thicknesses, two points", TWO_THICKNESS, FREESPACE, 0.0, 0.006, 4e9, 9e9, 2,
     Constant({7.0, -0.2}), Constant({1.8, -0.1}), 0.0},
    // A strongly dispersive liquid on a short, and a plasma-like eps on a termination.
    {"short-backed, Debye liquid in coax, 3 mm", SHORT_BACKED, COAX, 0.0, 0.003, 1e9, 18e9, 201,
     Debye(78.0, 5.0, 20e9), Constant(1.0), 0.9},
    {"short-backed, Debye liquid in free space, 2 mm", SHORT_BACKED, FREESPACE, 0.0, 0.002, 2e9,
     18e9, 201, Debye(78.0, 5.0, 20e9), Constant(1.0), 0.9},
    {"arbitrary-backed, Lorentz eps through zero, coax 3 mm", ARB_BACKED, COAX, 0.0, 0.003, 1e9,
     18e9, 201, Lorentz(6.0, 2.0, 9e9, 1.5e9), Constant(1.0), 0.9},
    {"arbitrary-backed, Lorentz eps through zero, free space 3 mm", ARB_BACKED, FREESPACE, 0.0,
     0.003, 8e9, 18e9, 201, Lorentz(4.0, 1.0, 10e9, 2e9), Constant(1.0), 0.0},
};

bool Marked(CComplex z) {
    return z.re == 9999.0 && z.im == 9999.0;
}

bool Near(CComplex stored, cd truth) {
    return std::abs(Stored(cd(stored.re, stored.im)) - truth) <=
           1e-5 * std::max(1.0, std::abs(truth));
}

TEST(DispersiveSamples, EveryPointIsTheSampleOrMarked) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        Channel ch;
        Measure(ch, r);
        ASSERT_TRUE(ch.line.Calculate());
        const CMyTrace& slot = ch.host.slots[0];
        ASSERT_EQ(slot.eArray.GetSize(), r.points);
        int solved = 0, wrong = 0;
        for (int i = 0; i < r.points; ++i) {
            const double f = ch.line.sweep.frequencyList[i];
            const CComplex e = slot.eArray[i];
            const CComplex u = slot.uArray[i];
            if (Marked(e) && (Marked(u) || !SolvesMu(r.model))) {
                continue;
            }
            if (Near(e, r.eps(f)) && (!SolvesMu(r.model) || Near(u, r.mu(f)))) {
                ++solved;
                continue;
            }
            if (++wrong <= 3) {
                ADD_FAILURE() << "point " << i << " at " << f << " Hz: " << e.re << " - j" << e.im
                              << " / " << u.re << " - j" << u.im;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GE(solved, r.minSolved * r.points);
    }
}

} // namespace
