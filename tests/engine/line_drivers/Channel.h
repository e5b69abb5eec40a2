#pragma once
// A channel with its host, and measured S-parameters of a known material built in the
// test from closed forms: the sample slab of SlabReference.h between two optional port
// sections, with lengths of empty line before and behind it, and the sample's air gap in the
// holder as series capacitances (coaxial line: logarithms of the diameters; waveguide: the
// small widths).

#include "engine/line/Line.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/engine/TestLineHost.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>

namespace drivertest {

using slabref::cd;
namespace op = velloran::op;

// The empty line's phase velocity over that of vacuum, as the channel assumes it.
constexpr double kAirVelocity = 0.9996756578651;

struct TwoPort {
    cd s11, s21, s12, s22;
};

inline TwoPort Cascade(const TwoPort& a, const TwoPort& b) {
    const cd den = 1.0 - a.s22 * b.s11;
    return {a.s11 + a.s21 * a.s12 * b.s11 / den, a.s21 * b.s21 / den, a.s12 * b.s12 / den,
            b.s22 + b.s21 * b.s12 * a.s22 / den};
}

inline TwoPort SlabTwoPort(double f, double fc, double d, cd eps, cd mu) {
    const slabref::Slab s = slabref::Compute(f, fc, d, eps, mu);
    return {s.s11, s.s21, s.s21, s.s11};
}

// exp(-j beta l) of l metres of the empty line.
inline cd AirDelay(double f, double fc, double length) {
    const double beta = 2.0 * std::numbers::pi * f * std::sqrt(1.0 - (fc / f) * (fc / f)) /
                        (slabref::kC * kAirVelocity);
    return std::exp(cd(0.0, -beta * length));
}

// Stored form (losses positive) of a kernel-sign value and back.
inline cd Stored(cd v) {
    return std::conj(v);
}

// What a sample of eps, mu looks like when it leaves an air gap in the holder.
struct Gap {
    bool on = false;
    double d1 = 0, d2 = 0, d3 = 0, d4 = 0; // coaxial diameters, m
    double b = 0, w = 0;                   // waveguide small width and sample width, m
};

inline cd GappedPermittivity(cd eps, double fc, const Gap& g) {
    if (!g.on) {
        return eps;
    }
    if (fc == 0.0) { // series capacitances of air and sample between the conductors
        const double l1 = std::log(g.d2 / g.d1) + std::log(g.d4 / g.d3);
        const double l2 = std::log(g.d3 / g.d2);
        const double l3 = std::log(g.d4 / g.d1);
        return l3 / (l1 + l2 / eps);
    }
    return g.b / (g.w / eps + (g.b - g.w));
}

inline cd GappedPermeability(cd mu, double fc, const Gap& g) {
    if (!g.on) {
        return mu;
    }
    if (fc == 0.0) { // series inductances of air and sample along the radius
        const double l1 = std::log(g.d2 / g.d1) + std::log(g.d4 / g.d3);
        const double l2 = std::log(g.d3 / g.d2);
        const double l3 = std::log(g.d4 / g.d1);
        return (l1 + l2 * mu) / l3;
    }
    return (mu * g.w + (g.b - g.w)) / g.b; // series inductances across the small width
}

struct Scene {
    const char* name = "";
    int holder = COAX;
    double fc = 0.0;
    double fStart = 1e9;
    double fStop = 12e9;
    int points = 201;
    double holderLength = 0.0; // m, at least distance + thickness + sections
    double distance = 0.0;     // m, port 1 plane to the sample (or its port 1 section)
    double thickness = 0.005;
    double port1 = 0.0, port2 = 0.0; // section thicknesses, m
    cd port1Eps{1.0, 0.0}, port2Eps{1.0, 0.0};
    bool deembed = false;
    Gap gap;
    cd eps{2.5, -0.05}; // kernel sign; at the first frequency when epsEnd is given
    cd mu{1.0, 0.0};
    bool dispersive = false;
    cd epsEnd{2.5, -0.05}; // at the last frequency, linear in between

    cd EpsAt(double f) const {
        return dispersive ? eps + (epsEnd - eps) * ((f - fStart) / (fStop - fStart)) : eps;
    }
};

// The channel and its host; owns a scripted operator for the duration.
class Channel {
public:
    Channel() : use_(ops) { line.SetHost(&host); }

    // Frequencies, geometry and the four measured S-parameters of the setup.
    void Measure(const Scene& s) {
        line.holder.holderType = s.holder;
        line.holder.lengthUnit = 4; // metres
        line.holder.diameterUnit = 4;
        line.holder.widthUnit = 4;
        line.holder.cutoffUnit = "Hz";
        line.holder.cutoffFrequency = s.fc;
        line.sweep.startUnit = "Hz";
        line.sweep.startFrequency = s.fStart;
        line.sweep.stopUnit = "Hz";
        line.sweep.stopFrequency = s.fStop;
        line.sweep.numPoints = s.points;
        line.holder.sampleThickness = s.thickness;
        line.holder.holderLength = s.holderLength;
        line.holder.distanceToSample = s.distance;
        line.holder.port1Thickness = s.port1;
        line.holder.port2Thickness = s.port2;
        line.holder.port1EpsReal = s.port1Eps.real();
        line.holder.port1EpsImag = -s.port1Eps.imag();
        line.holder.port2EpsReal = s.port2Eps.real();
        line.holder.port2EpsImag = -s.port2Eps.imag();
        line.corrections.deembed = s.deembed ? 1 : 0;
        line.corrections.airGapCorrection = s.gap.on ? 1 : 0;
        line.holder.conductorInnerDiameter = s.gap.d1;
        line.holder.sampleInnerDiameter = s.gap.d2;
        line.holder.sampleOuterDiameter = s.gap.d3;
        line.holder.conductorOuterDiameter = s.gap.d4;
        line.holder.waveguideWidth = s.gap.b;
        line.holder.sampleWidth = s.gap.w;

        const bool corrugated = s.holder == kCorrugatedWaveguideHolder;
        const double behind = s.holderLength - s.distance - s.thickness - s.port1 - s.port2;
        const cd mu = GappedPermeability(s.mu, s.fc, s.gap);
        line.sweep.frequencyList.SetSize(0);
        for (CData* a :
             {&line.measured.s11, &line.measured.s21, &line.measured.s12, &line.measured.s22}) {
            a->SetSize(0);
        }
        for (int i = 0; i < s.points; ++i) {
            const double f = s.fStart + (s.fStop - s.fStart) * i / (s.points - 1);
            const cd eps = GappedPermittivity(s.EpsAt(f), s.fc, s.gap);
            TwoPort core = SlabTwoPort(f, s.fc, s.thickness, eps, mu);
            core = Cascade(SlabTwoPort(f, s.fc, s.port1, s.port1Eps, 1.0), core);
            core = Cascade(core, SlabTwoPort(f, s.fc, s.port2, s.port2Eps, 1.0));
            const cd before = corrugated ? 1.0 : AirDelay(f, s.fc, s.distance);
            const cd after = corrugated ? 1.0 : AirDelay(f, s.fc, behind);
            line.sweep.frequencyList.Add(f);
            Put(line.measured.s11, core.s11 * before * before);
            Put(line.measured.s21, core.s21 * before * after);
            Put(line.measured.s12, core.s12 * before * after);
            Put(line.measured.s22, core.s22 * after * after);
        }
    }

    static void Put(CData& a, cd v) { a.Add(CComplex(v.real(), v.imag())); }
    static cd Get(const CData& a, int i) { return {a[i].re, a[i].im}; }

    void Mode(int mode) {
        line.options.averageOnly = mode == 3 ? 0 : 1;
        line.options.forwardOnly = mode == 2 ? 1 : 0;
    }

public:
    TestLineHost host;
    op::ScriptedOperator ops;
    CLine line;

private:
    op::ScopedOperator use_;
};

// The stack model's backing and dielectric, as the holder is told them.
constexpr double kStackBackingD = 0.002, kStackDielectricD = 0.004;
inline const cd kStackBackingEps{2.2, -0.01}, kStackDielectricEps{6.89, -0.12};

inline void SetStackLayers(Channel& ch) {
    ch.line.holder.backingThickness = kStackBackingD;
    ch.line.holder.backingEpsReal = kStackBackingEps.real();
    ch.line.holder.backingEpsImag = -kStackBackingEps.imag();
    ch.line.holder.dielectricThickness = kStackDielectricD;
    ch.line.holder.dielectricEpsReal = kStackDielectricEps.real();
    ch.line.holder.dielectricEpsImag = -kStackDielectricEps.imag();
}

// Measured data of a model's own measurement: the sample's two-port for the two-port models;
// the short-backed (3), arbitrary-backed (4, with the backing alone in S22), single and
// double thickness (5) reflections; the two stack transmissions (6) with a backing of
// 2 mm, 2.2 - j0.01 and a dielectric of 4 mm, 6.89 - j0.12.
inline void MeasureModel(Channel& ch, const Scene& s, int model, cd backingLoad = {0.3, 0.4}) {
    ch.Measure(s);
    const bool corrugated = s.holder == kCorrugatedWaveguideHolder;
    auto backed = [&](double f, double d, cd load) {
        const TwoPort p = SlabTwoPort(f, s.fc, d, s.EpsAt(f), s.mu);
        return p.s11 + p.s21 * p.s21 * load / (1.0 - p.s11 * load);
    };
    auto delay = [&](double f, double length) {
        return corrugated ? cd(1.0) : AirDelay(f, s.fc, length);
    };
    const double backingD = kStackBackingD, dielectricD = kStackDielectricD;
    const cd backingEps = kStackBackingEps, dielectricEps = kStackDielectricEps;
    if (model == STACK) {
        SetStackLayers(ch);
    }
    for (int i = 0; i < s.points; ++i) {
        const double f = ch.line.sweep.frequencyList[i];
        cd a, b, c, e;
        switch (model) {
        case SHORT_BACKED:
            a = backed(f, s.thickness, -1.0) * delay(f, 2.0 * s.distance);
            break;
        case ARB_BACKED:
            a = backed(f, s.thickness, backingLoad) * delay(f, 2.0 * s.distance);
            e = backingLoad * delay(f, 2.0 * (s.distance + s.thickness));
            break;
        case TWO_THICKNESS: // the samples lie on the short at the end of the holder
            a = backed(f, s.thickness, -1.0) * delay(f, 2.0 * (s.holderLength - s.thickness));
            e = backed(f, 2.0 * s.thickness, -1.0) *
                delay(f, 2.0 * (s.holderLength - 2.0 * s.thickness));
            break;
        case STACK: {
            const TwoPort sample = SlabTwoPort(f, s.fc, s.thickness, s.eps, s.mu);
            const TwoPort one = Cascade(sample, SlabTwoPort(f, s.fc, backingD, backingEps, 1.0));
            const TwoPort two = Cascade(one, SlabTwoPort(f, s.fc, dielectricD, dielectricEps, 1.0));
            a = one.s21 * delay(f, s.holderLength - backingD - s.thickness);
            e = one.s12 * delay(f, s.holderLength - backingD - s.thickness);
            b = two.s21 * delay(f, s.holderLength - backingD - s.thickness - dielectricD);
            c = two.s12 * delay(f, s.holderLength - backingD - s.thickness - dielectricD);
            break;
        }
        default:
            return;
        }
        ch.line.measured.s11[i] = CComplex(a.real(), a.imag());
        ch.line.measured.s21[i] = CComplex(b.real(), b.imag());
        ch.line.measured.s12[i] = CComplex(c.real(), c.imag());
        ch.line.measured.s22[i] = CComplex(e.real(), e.imag());
    }
}

} // namespace drivertest
