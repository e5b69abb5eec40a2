// The three-standard solve, the module refresh and the single-standard refresh, on raw readings
// made in the test from error terms it chose.

#include "methods/probe/models/Calibration.h"

#include "tests/methods/probe/models/ProbeReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace velloran::probe;
using probetest::cd;

// Simulates a reflection measurement and checks that calibration can undo it. Chosen error terms
// distort known reflections into raw readings, the library solves those readings for the terms,
// and the result is compared with the terms that were put in. The references come mostly from
// std::complex formulas in the test, so C and Z convert at the border with the library's CComplex.
// The later tests cover the refusals and the two refreshes, which start from stored module states
// or from existing terms.
cd C(CComplex z) {
    return {z.re, z.im};
}
CComplex Z(cd z) {
    return {z.real(), z.imag()};
}

// Error terms of point i of a sweep: smooth, with every term far from the ideal.
struct Terms {
    // Chosen terms are built by position in this order: ed is added to the reading, er multiplies
    // it and es sits in the denominator.
    cd ed, es, er;
};
// Er keeps the magnitude 0.9 at every i, so a raw reading never loses its dependence on the
// standard. At i = 0 the terms are Ed = 0.05 - 0.03j, Es about -0.101 + 0.08j and Er = 0.9.
Terms ChosenTerms(int i) {
    const double t = 0.1 * i;
    return {cd(0.05 + 0.01 * t, -0.03 * std::cos(t)), cd(-0.12 * std::sin(t + 1.0), 0.08),
            cd(0.9 * std::cos(t), -0.9 * std::sin(t))};
}

// m = Ed + Er G / (1 - Es G).
cd Raw(const Terms& e, cd g) {
    // The magnitude of Es stays below 0.15 for the chosen terms, so for a reflection no larger
    // than 1 the denominator keeps well away from zero.
    return e.ed + e.er * g / (1.0 - e.es * g);
}

// The corrected reading of a raw one through terms e.
cd Corrected(const Terms& e, cd m) {
    // Solving Raw for g gives this form: with x = m - Ed, x (1 - Es g) = Er g, hence g = x / (Er +
    // Es x).
    return (m - e.ed) / (e.er + e.es * (m - e.ed));
}

// The points start at 300 MHz and lie 100 MHz apart, so 24 of them end at 2.6 GHz.
CFreqList Sweep(int n) {
    CFreqList f;
    for (int i = 0; i < n; ++i)
        f.Add(300e6 + 100e6 * i);
    return f;
}

// The tolerance is absolute. The EXPECT form lets all three terms report at a point before the
// caller goes on to the next one.
void ExpectTerms(const ErrorTermArrays& got, int i, const Terms& want, double tol) {
    EXPECT_LT(std::abs(C(got.ed[i]) - want.ed), tol) << "Ed at " << i;
    EXPECT_LT(std::abs(C(got.es[i]) - want.es), tol) << "Es at " << i;
    EXPECT_LT(std::abs(C(got.er[i]) - want.er), tol) << "Er at " << i;
}

// The known reflections of each type, from the closed-form model in the test.
struct TypeCase {
    const char* what;
    // For a table standard this holds bare pointers to the frequency and value arrays, which have
    // to outlive the case.
    StandardSet standards;
    int probeType;
};

// k counts the standards from 1 in the order in which their readings are passed to the solve. A
// type that is neither of the two fixed ones is read as user-defined.
cd Known(const TypeCase& c, int k, double f) {
    const ProbeModel m = probetest::Model(c.probeType);
    const StandardSet& s = c.standards;
    const cd air = probetest::Reflection(m, f, 1.0);
    if (s.calType == kLoadAirShort)
        return k == 1 ? cd(0.0) : k == 2 ? air : cd(-1.0);
    if (s.calType == kAirShortWater) {
        if (k == 1)
            return air;
        if (k == 2)
            return -1.0;
        // Water's Debye parameters at the test's temperature.
        const double tk = s.waterCelsius + 273.15;
        // Worked out here rather than taken from WaterRelaxation, so the water case does not check
        // the library against itself. At 25 C epsInf is 5.77 - 0.685 = 5.085 and epsS is
        // 10^1.894265, about 78.4.
        const double epsInf = 5.77 - 0.0274 * s.waterCelsius;
        const double tau =
            3.745e-15 * (1.0 + 7e-5 * (tk - 300.65) * (tk - 300.65)) * std::exp(2295.7 / tk);
        const double epsS = std::pow(10.0, 1.94404 - 0.001991 * s.waterCelsius);
        return probetest::Reflection(m, f, probetest::Relaxation(0, epsS, epsInf, 0, tau, f));
    }
    // The user standards are stored from index 0 while k starts at 1.
    const UserStandardModel& u = s.user[static_cast<std::size_t>(k - 1)];
    // The permittivity comes from the library's own table lookup; the reference adds its own step
    // from permittivity to reflection.
    if (u.model == kTable)
        return probetest::Reflection(m, f, C(UserStdTableValue(*u.tableFreqs, *u.tableValues, f)));
    return probetest::Reflection(
        m, f,
        probetest::Relaxation(u.model, u.epsS, u.epsInf, u.model == kDebye ? 0 : u.p, u.tau, f));
}

// One StandardSet is altered from case to case. push_back stores a copy, so a later change leaves
// the earlier cases as they were, but the copies still point at the caller's table arrays.
std::vector<TypeCase> Cases(const CFreqList& tableFreqs, const CData& tableValues) {
    std::vector<TypeCase> cases;
    StandardSet s;
    s.calType = kLoadAirShort;
    cases.push_back({"load/air/short", s, kStandardProbe});
    s.calType = kAirShortWater;
    s.waterCelsius = 25.0;
    cases.push_back({"air/short/water 25C", s, kHighTemperatureProbe});
    s.waterCelsius = 20.0;
    cases.push_back({"air/short/water 20C, slim probe", s, kSlimFormProbe});
    s.calType = kUserDefined;
    // With epsS equal to epsInf the relaxation term vanishes, so the permittivity is 1 at every
    // frequency whatever tau is.
    s.user[0] = {kDebye, 1.0, 1.0, 0.0, 0.0, nullptr, nullptr}; // air
    s.user[1] = {kColeCole, 40.0, 4.0, 0.2, 2e-11, nullptr, nullptr};
    s.user[2] = {kColeDavidson, 20.0, 3.0, 0.3, 5e-11, nullptr, nullptr};
    cases.push_back({"user Debye/Cole-Cole/Cole-Davidson", s, kPerformanceProbe});
    s.user[0] = {kTable, 0, 0, 0, 0, &tableFreqs, &tableValues};
    s.user[1] = {kDebye, 80.4, 4.23, 0.0, 9.3e-12, nullptr, nullptr};
    // Both permittivities are 2 and tau is 0, so this Cole-Cole entry reduces to the constant 2.
    s.user[2] = {kColeCole, 2.0, 2.0, 0.0, 0.0, nullptr, nullptr};
    cases.push_back({"user table/Debye/constant", s, kStandardProbe});
    return cases;
}

TEST(ProbeCalibration, EveryTypeRecoversTheChosenTerms) {
    const int n = 24;
    const CFreqList f = Sweep(n);
    CFreqList tableFreqs;
    CData tableValues;
    // The table runs from 250 MHz to 2.86 GHz and so encloses the sweep of 300 MHz to 2.6 GHz. Its
    // 90 MHz step makes most sweep points fall between two entries; 700 MHz is one that meets an
    // entry exactly.
    for (int i = 0; i < 30; ++i) {
        tableFreqs.Add(250e6 + 90e6 * i);
        tableValues.Add(CComplex(12.0 - 0.1 * i, -0.5 - 0.02 * i));
    }
    for (const TypeCase& c : Cases(tableFreqs, tableValues)) {
        const ProbeModel model = probetest::Model(c.probeType);
        CData m1, m2, m3;
        for (int i = 0; i < n; ++i) {
            // Terms change with i, so a solve that mixed up the points of the sweep would not
            // reproduce them.
            const Terms e = ChosenTerms(i);
            m1.Add(Z(Raw(e, Known(c, 1, f[i]))));
            m2.Add(Z(Raw(e, Known(c, 2, f[i]))));
            m3.Add(Z(Raw(e, Known(c, 3, f[i]))));
        }
        const ErrorTermArrays terms = ComputeErrorTerms(model, c.standards, f, m1, m2, m3);
        // An ASSERT, because the loops below index the arrays up to n - 1.
        ASSERT_EQ(terms.ed.GetSize(), n) << c.what;
        for (int i = 0; i < n; ++i)
            ExpectTerms(terms, i, ChosenTerms(i), 1e-10);
        // Through the recovered terms every raw reading corrects to its standard.
        for (int i = 0; i < n; ++i) {
            const ErrorTerms t{terms.ed[i], terms.es[i], terms.er[i]};
            EXPECT_LT(std::abs(C(CorrectReflection(m3[i], t)) - Known(c, 3, f[i])), 1e-10);
        }
    }
}

TEST(ProbeCalibration, IdealReadingsGiveIdealTerms) {
    const ProbeModel model = probetest::Model(kHighTemperatureProbe);
    StandardSet s;
    for (int type : {kLoadAirShort, kAirShortWater}) {
        s.calType = type;
        for (double f : {1e8, 5e9}) {
            const CComplex g1 = StandardReflection(model, s, 1, f);
            const CComplex g2 = StandardReflection(model, s, 2, f);
            const CComplex g3 = StandardReflection(model, s, 3, f);
            // The same three reflections serve as known and as measured values. The path that
            // changes nothing has Ed = 0, Es = 0 and Er = 1, and the solve has to find it.
            const ErrorTerms t = SolveErrorTerms(g1, g2, g3, g1, g2, g3);
            EXPECT_LT(std::abs(C(t.ed)), 1e-12) << type;
            EXPECT_LT(std::abs(C(t.es)), 1e-10) << type;
            EXPECT_LT(std::abs(C(t.er) - 1.0), 1e-10) << type;
        }
    }
}

TEST(ProbeCalibration, KnownReflectionsOfTheFixedStandards) {
    const ProbeModel model = probetest::Model(kStandardProbe);
    StandardSet s;
    s.calType = kLoadAirShort;
    // The load reflects exactly 0 and the short exactly -1, so these are compared without a
    // tolerance.
    EXPECT_EQ(StandardReflection(model, s, 1, 2e9).re, 0.0);
    EXPECT_EQ(StandardReflection(model, s, 3, 2e9).re, -1.0);
    s.calType = kAirShortWater;
    EXPECT_EQ(StandardReflection(model, s, 2, 2e9).re, -1.0);
    // Type 3 names no set of standards, and each of its three positions answers a zero reflection.
    s.calType = 3;
    for (int k : {1, 2, 3}) {
        const CComplex g = StandardReflection(model, s, k, 2e9);
        EXPECT_EQ(g.re, 0.0);
        EXPECT_EQ(g.im, 0.0);
    }
}

TEST(ProbeCalibration, AnUnknownTypeIsSingularAndGivesZeroTerms) {
    const ProbeModel model = probetest::Model(kStandardProbe);
    StandardSet s;
    // A type without standards leaves nothing to tell the three equations of a point apart. The
    // expected answer is zero in every term, not an exception.
    s.calType = 7;
    const CFreqList f = Sweep(3);
    CData m;
    for (int i = 0; i < 3; ++i)
        m.Add(CComplex(0.3, 0.1 * i));
    const ErrorTermArrays terms = ComputeErrorTerms(model, s, f, m, m, m);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(C(terms.ed[i]), cd(0.0));
        EXPECT_EQ(C(terms.es[i]), cd(0.0));
        EXPECT_EQ(C(terms.er[i]), cd(0.0));
    }
}

TEST(ProbeCalibration, ShortMeasurementsAreRefusedBeforeAnythingIsSolved) {
    const ProbeModel model = probetest::Model(kStandardProbe);
    const CFreqList f = Sweep(5);
    CData full, shortOne;
    full.SetSize(5);
    shortOne.SetSize(4);
    // Four readings against five frequencies must throw. The short array stands for the second
    // standard here and for the stored load state in the module call, so the check cannot be
    // limited to the first argument.
    EXPECT_THROW(ComputeErrorTerms(model, StandardSet{}, f, full, shortOne, full),
                 std::out_of_range);
    EXPECT_THROW(ComputeModuleErrorTerms(f, full, full, shortOne, full, full, full),
                 std::out_of_range);
}

TEST(ProbeCalibration, ModuleRefreshRecoversTheDriftedTerms) {
    // Just after the calibration the module's open, short and load read through it as these.
    const int n = 12;
    const CFreqList f = Sweep(n);
    CData open, shortState, load, m1, m2, m3;
    for (int i = 0; i < n; ++i) {
        // Open and short lie nearly opposite each other, with magnitudes 0.95 and about 0.92, and
        // the load stays within about 0.11 of zero. Three reflections this far apart keep the
        // solve well conditioned.
        const cd o(0.95 * std::cos(0.2 * i), -0.95 * std::sin(0.2 * i));
        const cd s = -0.97 * o;
        const cd l(0.02, -0.01 * i);
        open.Add(Z(o));
        shortState.Add(Z(s));
        load.Add(Z(l));
        // Later the path has drifted to other terms; the states measured raw through them.
        Terms drifted = ChosenTerms(i + 3);
        m1.Add(Z(Raw(drifted, o)));
        m2.Add(Z(Raw(drifted, s)));
        m3.Add(Z(Raw(drifted, l)));
    }
    // The stored states take the place of the known reflections and must come in the same order as
    // their raw readings: open, short, load.
    const ErrorTermArrays terms = ComputeModuleErrorTerms(f, open, shortState, load, m1, m2, m3);
    for (int i = 0; i < n; ++i)
        ExpectTerms(terms, i, ChosenTerms(i + 3), 1e-10);
}

TEST(ProbeCalibration, SingleStandardRefreshFollowsMovedSourceMatchAndTracking) {
    const int n = 16;
    const CFreqList f = Sweep(n);
    for (int probeType : {kStandardProbe, kPerformanceProbe}) {
        const ProbeModel model = probetest::Model(probeType);
        for (int refreshStd : {kRefreshAir, kRefreshShort, kRefreshWater}) {
            CData es, er, refresh;
            std::vector<Terms> moved;
            for (int i = 0; i < n; ++i) {
                // A single standard gives one complex equation per point, enough for one complex
                // unknown. Ed therefore stays as it was, and Es and Er move by a common factor.
                const Terms old = ChosenTerms(i);
                es.Add(Z(old.es));
                er.Add(Z(old.er));
                // The path moved Es and Er by one complex factor per point.
                const cd q = std::polar(1.0 + 0.01 * i, 0.05 * i - 0.2);
                // With both terms scaled by q, correcting through the old terms leaves exactly q
                // times the known reflection, because the Es parts cancel. A short therefore reads
                // -q, and dividing by -1 gives the factor back.
                const Terms now{old.ed, old.es * q, old.er * q};
                moved.push_back(now);
                cd known;
                if (refreshStd == kRefreshAir) {
                    known = probetest::Reflection(model, f[i], 1.0);
                } else if (refreshStd == kRefreshShort) {
                    known = -1.0;
                } else {
                    // The 22 C used here has to match the temperature passed to
                    // ApplyRefreshStandard below, or the known reflection would differ from the
                    // library's.
                    const WaterParameters w = WaterRelaxation(22.0);
                    known = probetest::Reflection(
                        model, f[i], probetest::Relaxation(0, w.epsS, w.epsInf, 0, w.tau, f[i]));
                }
                // The standard, measured through the moved path and corrected by the old terms.
                refresh.Add(Z(Corrected(old, Raw(now, known))));
            }
            // es and er go in as the old terms and are updated in place, which is why they are
            // compared with moved afterwards.
            ASSERT_TRUE(ApplyRefreshStandard(model, refreshStd, 22.0, f, refresh, es, er));
            for (int i = 0; i < n; ++i) {
                EXPECT_LT(std::abs(C(es[i]) - moved[static_cast<std::size_t>(i)].es), 1e-10)
                    << refreshStd << " at " << i;
                EXPECT_LT(std::abs(C(er[i]) - moved[static_cast<std::size_t>(i)].er), 1e-10)
                    << refreshStd << " at " << i;
            }
        }
    }
}

TEST(ProbeCalibration, RefreshRefusesWithoutChangingTheTerms) {
    const ProbeModel model = probetest::Model(kStandardProbe);
    const CFreqList f = Sweep(4);
    CData es, er, refresh;
    for (int i = 0; i < 4; ++i) {
        es.Add(CComplex(0.1, i));
        er.Add(CComplex(0.9, -i));
        refresh.Add(CComplex(-0.5, 0.5));
    }
    // Kept before the first call and compared after both, so a change to es by the false return or
    // by the throw would show.
    const CData es0 = es;
    // The module refresh is no single-standard refresh, so it is declined with false, while arrays
    // of unequal length throw.
    EXPECT_FALSE(ApplyRefreshStandard(model, kRefreshModule, 25.0, f, refresh, es, er));
    CData shortEr = er;
    shortEr.SetSize(3);
    EXPECT_THROW(ApplyRefreshStandard(model, kRefreshShort, 25.0, f, refresh, es, shortEr),
                 std::out_of_range);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(C(es[i]), C(es0[i]));
}

} // namespace
