// Air-gap and sample-position corrections, de-embedding, the gated normalisation and the
// rotated upload sets, against closed forms written here.

#include "engine/models/Corrections.h"

#include "tests/engine/line_drivers/Channel.h"

#include <gtest/gtest.h>

namespace {

using namespace drivertest;

// Both parts of a point hold this value when no solution was found; the corrections must pass such
// points through.
constexpr double kMark = 9999.0;

CData One(cd v) {
    CData a;
    a.Add(CComplex(v.real(), v.imag()));
    return a;
}

// Each row's true material is turned into what a gapped sample would show, then corrected back. In
// the waveguide row, eps 4 with b = 10.16 mm and w = 9.7 mm looks like 10.16 / (9.7 / 4 + 0.46) =
// 3.52, and the correction has to return 4. In the first coaxial row, 2.5 looks like about 2.33.
TEST(AirGap, UndoesTheSeriesCapacitanceOfTheGap) {
    struct Row {
        const char* name;
        double fc;
        Gap gap;
        cd eps; // stored form, lossless: the corrections are exact there
        cd mu;
    };
    // The rows that fill the holder may carry a lossy eps: with d1 = d2 and d3 = d4, or w = b, the
    // gap terms vanish, the effective value equals the true one and the correction must be an
    // identity.
    const Row rows[] = {
        {"coax", 0.0, {true, 0.00304, 0.00312, 0.00690, 0.00700, 0, 0}, {2.5, 0.0}, {1.0, 0.0}},
        // Gaps of 0.06 mm at the inner and 0.05 mm at the outer conductor of a 7 mm line.
        {"coax, magnetic",
         0.0,
         {true, 0.00304, 0.00316, 0.00690, 0.00700, 0, 0},
         {2.5, 0.0},
         {1.6, 0.1}},
        {"coax, magnetic, thin gaps",
         0.0,
         {true, 0.00304, 0.00312, 0.00690, 0.00700, 0, 0},
         {9.0, 0.0},
         {4.0, 1.5}},
        {"coax filling the line",
         0.0,
         {true, 0.00304, 0.00304, 0.007, 0.007, 0, 0},
         {2.5, 0.3},
         {1.7, 0.2}},
        {"waveguide", 6.5e9, {true, 0, 0, 0, 0, 0.01016, 0.0097}, {4.0, 0.0}, {1.3, 0.1}},
        {"waveguide, sample fills",
         6.5e9,
         {true, 0, 0, 0, 0, 0.01016, 0.01016},
         {4.0, 0.2},
         {1.3, 0.1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows are in stored form while the gap formulas take kernel sign, hence the
        // conjugation on the way in and again on the way out.
        const cd effEps = Stored(GappedPermittivity(Stored(r.eps), r.fc, r.gap));
        const cd effMu = Stored(GappedPermeability(Stored(r.mu), r.fc, r.gap));
        CData e = One(effEps), u = One(effMu), e2 = One(effEps);
        const Gap& g = r.gap;
        // The holder's dimensions come first (d1, d4, b), then the sample's (d2, d3, w), which is
        // not the order of the fields in Gap.
        velloran::engine::CorrectAirGap(e, u, r.fc, 1, g.d1, g.d4, g.b, g.d2, g.d3, g.w);
        velloran::engine::CorrectAirGapPermittivity(e2, r.fc, 1, g.d1, g.d4, g.b, g.d2, g.d3, g.w);
        EXPECT_NEAR(e[0].re, r.eps.real(), 1e-12);
        EXPECT_NEAR(e[0].im, r.eps.imag(), 1e-12);
        EXPECT_NEAR(u[0].re, r.mu.real(), 1e-12);
        EXPECT_NEAR(u[0].im, r.mu.imag(), 1e-12);
        // The permittivity-only variant must agree to the last bit, not just within the tolerance
        // above.
        EXPECT_EQ(e2[0].re, e[0].re);
        EXPECT_EQ(e2[0].im, e[0].im);
    }
}

// Three points share one call: eps marked, mu marked, both solved. A mark in either array must
// leave the pair as it was, and must not stop the loop before the third point, which has to
// change.
TEST(AirGap, LeavesUnsolvedPointsAlone) {
    const Gap g{true, 0.00304, 0.00312, 0.00690, 0.00700, 0, 0};
    CData e, u;
    e.Add({kMark, kMark});
    u.Add({1.2, 0.1});
    e.Add({2.0, 0.1});
    u.Add({kMark, kMark}); // permeability alone failed: the permittivity stays too
    e.Add({2.0, 0.1});
    u.Add({1.0, 0.0});
    velloran::engine::CorrectAirGap(e, u, 0.0, 3, g.d1, g.d4, g.b, g.d2, g.d3, g.w);
    EXPECT_EQ(e[0].re, kMark);
    EXPECT_EQ(u[0].re, 1.2);
    EXPECT_EQ(e[1].re, 2.0);
    EXPECT_EQ(u[1].re, kMark);
    EXPECT_NE(e[2].re, 2.0);
    CData p;
    p.Add({kMark, kMark});
    // A nonzero cutoff selects the waveguide formula, so the coaxial diameters can be zero here.
    velloran::engine::CorrectAirGapPermittivity(p, 6e9, 1, 0, 0, 0.01, 0, 0, 0.009);
    EXPECT_EQ(p[0].re, kMark);
    EXPECT_EQ(p[0].im, kMark);
}

// Reflections seen from misplaced planes, with the bare slab's reflection kept as the expected
// result.
struct Offset {
    CFreqList f;
    CData s11, s22;
    std::vector<cd> slab;
};

// The slab is symmetric, so S11 and S22 start equal and delta turns them in opposite directions.
// Their product does not depend on delta, while their ratio has the phase -4 beta delta: about
// 0.84 rad for 1 mm at 10 GHz in coax. That ratio is what reveals the offset.
Offset Displaced(cd eps, double delta, double fc = 0.0) {
    Offset o;
    for (int i = 0; i < 201; ++i) {
        const double f = 2e9 + 10e9 * i / 200.0;
        const cd s = SlabTwoPort(f, fc, 0.004, eps, 1.0).s11;
        o.f.Add(f);
        o.slab.push_back(s);
        // Planes put delta too far from port 1, so too near to port 2.
        Channel::Put(o.s11, s * AirDelay(f, fc, 2.0 * delta));
        // A negative length makes AirDelay advance the phase instead of delaying it.
        Channel::Put(o.s22, s * AirDelay(f, fc, -2.0 * delta));
    }
    return o;
}

TEST(SamplePosition, MovesBothPlanesOnceByTheOffsetTheReflectionsShow) {
    // Both signs are tried, so a correction that moves the planes the wrong way doubles the error
    // and fails.
    for (double delta : {0.001, -0.0015}) {
        SCOPED_TRACE(delta);
        CLine line;
        Offset o = Displaced({6.0, -0.1}, delta);
        velloran::engine::AdjustSamplePosition(line.constants, o.s11, o.s22, o.f, 0.0, 201);
        for (int i = 0; i < 201; ++i) {
            // The planes move by the offset to within the air factor squared (6.5e-4).
            const double tol =
                4.0 * std::abs(o.slab[i]) * 2.1e3 * std::abs(delta) * 6.5e-4 * o.f[i] / 1e10 +
                1e-12;
            // At 10 GHz and 1 mm the tolerance is about 0.0055 of the slab's reflection, while an
            // uncorrected trace would be off by about 0.42 of it, so doing nothing cannot pass.
            EXPECT_NEAR(std::abs(Channel::Get(o.s11, i) - o.slab[i]), 0.0, tol) << i;
            EXPECT_NEAR(std::abs(Channel::Get(o.s22, i) - o.slab[i]), 0.0, tol) << i;
        }
    }
}

TEST(SamplePosition, WeakReflectionsOrNoOffsetChangeNothing) {
    // With eps 1.05 each face reflects about 0.012, so the slab stays below 0.025 and its phase is
    // too weak a guide to the offset. The second pair reflects well but has nothing to correct.
    for (const auto& [eps, delta] :
         {std::pair{cd(1.05, 0.0), 0.001}, std::pair{cd(6.0, -0.1), 0.0}}) {
        CLine line;
        Offset o = Displaced(eps, delta);
        const CData before11 = o.s11, before22 = o.s22;
        velloran::engine::AdjustSamplePosition(line.constants, o.s11, o.s22, o.f, 0.0, 201);
        for (int i = 0; i < 201; ++i) {
            // Exact equality: the arrays must not even pick up rounding from a turn by a zero
            // angle.
            EXPECT_EQ(o.s11[i].re, before11[i].re);
            EXPECT_EQ(o.s22[i].im, before22[i].im);
        }
    }
}

TEST(Deembedding, RemovesThePortSectionsFromTheWorkingArrays) {
    struct Row {
        double t1, t2;
        cd e1, e2;
        double fc;
    };
    // Two sections in coax, two in waveguide, and none at all; sections of zero thickness must
    // leave the sample's data as they are.
    for (const Row& r : {Row{0.002, 0.001, {2.1, 0.0}, {2.6, -0.01}, 0.0},
                         Row{0.0015, 0.003, {3.0, -0.05}, {1.8, 0.0}, 6.557e9},
                         Row{0.0, 0.0, {1.0, 0.0}, {1.0, 0.0}, 0.0}}) {
        SCOPED_TRACE(r.t1);
        Channel ch;
        Scene s;
        s.fc = r.fc;
        // The waveguide sweep has to start above its 6.557 GHz cutoff, since below it the square
        // root in AirDelay gets a negative argument and returns NaN.
        s.fStart = r.fc > 0 ? 8.2e9 : 1e9;
        s.fStop = r.fc > 0 ? 12.4e9 : 10e9;
        s.port1 = r.t1;
        s.port2 = r.t2;
        s.port1Eps = r.e1;
        s.port2Eps = r.e2;
        s.eps = {3.0, -0.1};
        s.mu = {1.4, -0.1};
        // The holder is exactly as long as the sample and its sections, so no empty line remains
        // and the sections are all that separates the data from the bare slab.
        s.holderLength = s.thickness + r.t1 + r.t2;
        ch.Measure(s);
        // Measure fills the measured arrays, but de-embedding acts on the working ones, so they
        // must be loaded first.
        ch.line.working.s11.Copy(ch.line.measured.s11);
        ch.line.working.s21.Copy(ch.line.measured.s21);
        ch.line.working.s12.Copy(ch.line.measured.s12);
        ch.line.working.s22.Copy(ch.line.measured.s22);
        ch.line.DeembedWorkingArrays();
        for (int i = 0; i < s.points; ++i) {
            const TwoPort p =
                SlabTwoPort(ch.line.sweep.frequencyList[i], s.fc, s.thickness, s.eps, s.mu);
            EXPECT_NEAR(std::abs(Channel::Get(ch.line.working.s11, i) - p.s11), 0.0, 1e-12);
            EXPECT_NEAR(std::abs(Channel::Get(ch.line.working.s21, i) - p.s21), 0.0, 1e-12);
            EXPECT_NEAR(std::abs(Channel::Get(ch.line.working.s12, i) - p.s12), 0.0, 1e-12);
            EXPECT_NEAR(std::abs(Channel::Get(ch.line.working.s22, i) - p.s22), 0.0, 1e-12);
        }
    }
}

// A standard is presented as if it were the sample, so the ideal answer is known: the plate
// reflects -1 and transmits nothing, the empty fixture reflects nothing and transmits the delay of
// its length.
TEST(GatedCorrection, MapsPlateAndEmptyFixtureOntoTheirIdealResponses) {
    for (int model : {NRW, STACK}) {
        for (bool forwardOnly : {false, true}) {
            for (bool plate : {true, false}) {
                SCOPED_TRACE(std::to_string(model) + (forwardOnly ? " fwd" : "") +
                             (plate ? " plate" : " empty"));
                Channel ch;
                Scene s;
                s.points = 11;
                s.holderLength = 0.006; // the plate's thickness
                // Supplies the frequency list; the S-parameters it computes are replaced by the
                // standards below.
                ch.Measure(s);
                CLine& l = ch.line;
                l.options.model = model;
                l.options.forwardOnly = forwardOnly;
                l.calibration.gatedCalArmed = true;
                const int n = s.points;
                // The values drift along the sweep so that a correction reading the wrong point
                // shows up: plate S11 runs from -0.9 + j0.1 to -0.8 + j0 over the 11 points.
                auto fill = [n](CData& a, cd v, double step) {
                    a.SetSize(n);
                    for (int i = 0; i < n; ++i) {
                        a[i] = CComplex(v.real() + step * i, v.imag() - step * i);
                    }
                };
                fill(l.standards.plate.s11, {-0.9, 0.1}, 0.01);
                fill(l.standards.plate.s22, {-0.8, 0.2}, 0.01);
                fill(l.standards.plate.s21, {0.01, 0.02}, 0.001);
                fill(l.standards.plate.s12, {0.02, 0.01}, 0.001);
                fill(l.standards.empty.s11, {0.05, -0.02}, 0.002);
                fill(l.standards.empty.s22, {0.04, 0.03}, 0.002);
                fill(l.standards.empty.s21, {0.9, -0.3}, 0.003);
                fill(l.standards.empty.s12, {0.85, -0.35}, 0.003);
                // For the stack the S11 and S22 slots hold transmissions too, so both are filled
                // from the standards' S21 and must come out as transmissions.
                const CData& std11 = model == STACK
                                         ? (plate ? l.standards.plate.s21 : l.standards.empty.s21)
                                         : (plate ? l.standards.plate.s11 : l.standards.empty.s11);
                const CData& std22 = model == STACK
                                         ? (plate ? l.standards.plate.s21 : l.standards.empty.s21)
                                         : (plate ? l.standards.plate.s22 : l.standards.empty.s22);
                l.measured.s11.Copy(std11);
                l.measured.s22.Copy(std22);
                l.measured.s21.Copy(plate ? l.standards.plate.s21 : l.standards.empty.s21);
                l.measured.s12.Copy(plate ? l.standards.plate.s12 : l.standards.empty.s12);
                const CData untouched12 = l.measured.s12, untouched22 = l.measured.s22;
                l.ApplyGatedResponseIsolation();
                for (int i = 0; i < n; ++i) {
                    const double f = l.sweep.frequencyList[i];
                    // Transmissions come back referred to the plate's faces.
                    const cd back = AirDelay(f, 0.0, s.holderLength);
                    // For the empty fixture the expected phase over 6 mm runs from about -0.13 rad
                    // at 1 GHz to -1.51 rad at 12 GHz.
                    const cd t = plate ? cd(0.0) : back;
                    const cd r = model == STACK ? t : (plate ? cd(-1.0) : cd(0.0));
                    EXPECT_NEAR(std::abs(Channel::Get(l.measured.s11, i) - r), 0.0, 1e-12);
                    EXPECT_NEAR(std::abs(Channel::Get(l.measured.s21, i) - t), 0.0, 1e-12);
                    if (forwardOnly) {
                        // Without reverse data to correct, S12 and S22 must keep their exact
                        // values.
                        EXPECT_EQ(l.measured.s12[i].re, untouched12[i].re);
                        EXPECT_EQ(l.measured.s22[i].im, untouched22[i].im);
                    } else {
                        EXPECT_NEAR(std::abs(Channel::Get(l.measured.s12, i) - t), 0.0, 1e-12);
                        EXPECT_NEAR(std::abs(Channel::Get(l.measured.s22, i) - r), 0.0, 1e-12);
                    }
                }
            }
        }
    }
}

TEST(GatedCorrection, StandardsShorterThanTheSweepLeaveTheDataAsMeasured) {
    Channel ch;
    Scene s;
    s.points = 11;
    s.holderLength = 0.006;
    ch.Measure(s);
    ch.line.calibration.gatedCalArmed = true;
    for (CData* a :
         {&ch.line.standards.plate.s11, &ch.line.standards.plate.s21, &ch.line.standards.plate.s12,
          &ch.line.standards.plate.s22, &ch.line.standards.empty.s11, &ch.line.standards.empty.s21,
          &ch.line.standards.empty.s12, &ch.line.standards.empty.s22}) {
        // Five points against a sweep of 11. The correction is all or nothing: the first five
        // points, which do have standards, must stay as measured as well.
        a->SetSize(5);
    }
    const CData before = ch.line.measured.s21;
    ch.line.ApplyGatedResponseIsolation();
    for (int i = 0; i < s.points; ++i) {
        EXPECT_EQ(ch.line.measured.s21[i].re, before[i].re);
    }
}

// The setup leaves 8 mm of empty line before the sections and 30 - 8 - 2 - 5 - 1 = 14 mm behind
// them, so the de-embedded set matches the bare slab only if both the air and the sections are
// removed.
TEST(RotatedSets, ShowWhatTheModelsSee) {
    Channel ch;
    Scene s;
    s.holderLength = 0.03;
    s.distance = 0.008;
    s.port1 = 0.002;
    s.port1Eps = {2.1, 0.0};
    s.port2 = 0.001;
    s.port2Eps = {2.6, -0.01};
    s.deembed = true;
    s.eps = {3.0, -0.1};
    s.mu = {1.6, -0.2};
    ch.Measure(s);
    CLine& l = ch.line;
    l.options.model = NRW;
    l.options.measuredModel = NRW;
    l.hasMeasurement = 1;
    l.ComputeRotatedSParameters();
    // Stops the test before the loop indexes arrays that were never filled.
    ASSERT_EQ(l.uploads.deembedded.s22.GetSize(), s.points);
    for (int i = 0; i < s.points; ++i) {
        const TwoPort p = SlabTwoPort(l.sweep.frequencyList[i], s.fc, s.thickness, s.eps, s.mu);
        EXPECT_NEAR(std::abs(Channel::Get(l.uploads.deembedded.s11, i) - p.s11), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(Channel::Get(l.uploads.deembedded.s21, i) - p.s21), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(Channel::Get(l.uploads.deembedded.s12, i) - p.s12), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(Channel::Get(l.uploads.deembedded.s22, i) - p.s22), 0.0, 1e-12);
        EXPECT_EQ(l.uploads.raw.s22[i].re, l.measured.s22[i].re);
    }

    // Analyzers that measure forward only: the forward arrays alone, no de-embedding.
    ch.host.forwardOnly = true;
    // The uploads still hold the full sets of the first call, so the zero sizes below also show
    // that stale arrays are cleared.
    l.ComputeRotatedSParameters();
    EXPECT_EQ(l.uploads.rotated.s21.GetSize(), s.points);
    EXPECT_EQ(l.uploads.rotated.s12.GetSize(), 0);
    EXPECT_EQ(l.uploads.deembedded.s11.GetSize(), 0);
    ch.host.forwardOnly = false;

    struct Row {
        const char* name;
        int model, measuredModel, points;
    };
    // Each row has its own reason to offer no sets: the model, a measurement taken for a different
    // model, or 202 sweep points against arrays of 201.
    for (const Row& r : {Row{"transmission polynomial fit", POLY_E, POLY_E, s.points},
                         Row{"another model's measurement", FAST, NRW, s.points},
                         Row{"arrays not of the sweep", NRW, NRW, s.points + 1}}) {
        SCOPED_TRACE(r.name);
        l.options.model = r.model;
        l.options.measuredModel = r.measuredModel;
        l.sweep.numPoints = r.points;
        l.ComputeRotatedSParameters();
        for (const CData* a : {&l.uploads.raw.s11, &l.uploads.rotated.s11, &l.uploads.rotated.s22,
                               &l.uploads.deembedded.s21}) {
            EXPECT_EQ(a->GetSize(), 0);
        }
    }
    // The last row left the point count one too high, which would keep the next call from
    // producing anything.
    l.sweep.numPoints = s.points;
    l.options.model = l.options.measuredModel = SHORT_BACKED;
    l.ComputeRotatedSParameters();
    // A short-backed measurement has a single reflection, which gets an array of its own and is
    // passed on as measured, while the rotated set stays empty.
    ASSERT_EQ(l.uploads.shortBackedData.GetSize(), s.points);
    EXPECT_EQ(l.uploads.shortBackedData[3].im, l.measured.s11[3].im);
    EXPECT_EQ(l.uploads.rotated.s11.GetSize(), 0);
}

} // namespace
