// Discontinuity detection: its steps on small fixtures, and its ranges on Nicolson-Ross
// results of slabs whose half-wavelength resonances are known in closed form.

#include "engine/models/Nrw.h"
#include "setup/line/sheet/DiscontinuityDetector.h"
#include "setup/line/sheet/DiscontinuitySettings.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

constexpr double c = 299792458.0;

std::vector<double> Grid(double start, double stop, int n) {
    std::vector<double> f;
    for (int i = 0; i < n; ++i) {
        f.push_back(start + (stop - start) * i / (n - 1));
    }
    return f;
}

std::vector<CComplex> Real(const std::vector<double>& values) {
    std::vector<CComplex> out;
    for (double v : values) {
        out.emplace_back(v, 0.0);
    }
    return out;
}

CDiscontinuityDetector Detector(std::vector<double> eps, double length = 0.1,
                                double tolerance = 0.0, double threshold = 3.0,
                                double cutoff = 0.0) {
    const int n = static_cast<int>(eps.size());
    return CDiscontinuityDetector(cutoff, length, tolerance, threshold, Grid(1e9, 10e9, n),
                                  Real(eps), Real(std::vector<double>(n, 1.0)));
}

TEST(DiscontinuityCandidates, FewPointsOrConstantGiveNone) {
    EXPECT_TRUE(Detector({4.0, 9.0}).FindCandidates().empty());
    EXPECT_TRUE(Detector(std::vector<double>(30, 4.0)).FindCandidates().empty());
    std::vector<IndexRange> ranges{{1, 2}};
    Detector(std::vector<double>(30, 4.0)).FindOmitRanges(ranges);
    EXPECT_TRUE(ranges.empty());
}

TEST(DiscontinuityCandidates, SpikeFoundThroughItsGroupOfThree) {
    // 30 points, groups 0-2, 3-5, ...; a spike at 13 (the middle of 12-14) and one at 21 (the
    // first of 21-23): both groups qualify, each candidate is its group's middle frequency.
    for (int spike : {13, 21, 23}) {
        std::vector<double> eps(30, 4.0);
        eps[spike] = 40.0;
        const auto d = Detector(eps);
        const auto candidates = d.FindCandidates();
        ASSERT_EQ(candidates.size(), 1u) << spike;
        const int middle = spike / 3 * 3 + 1;
        EXPECT_DOUBLE_EQ(candidates[0], Grid(1e9, 10e9, 30)[middle]) << spike;
    }
    // The last point of 31 is in no group.
    std::vector<double> eps(31, 4.0);
    eps[30] = 40.0;
    EXPECT_TRUE(Detector(eps).FindCandidates().empty());
}

TEST(DiscontinuityResonances, HalfWavelengthsOfTheSample) {
    const auto d = CDiscontinuityDetector(0.0, 0.1, 0, 3, Grid(0.5e9, 5e9, 10), {}, {});
    // The arrays are cut to the shortest: give them points.
    const auto full = CDiscontinuityDetector(0.0, 0.1, 0, 3, Grid(0.5e9, 5e9, 10),
                                             Real(std::vector<double>(10, 4.0)),
                                             Real(std::vector<double>(10, 1.0)));
    const auto f = full.ExpectedResonances(4.0, 1.0);
    ASSERT_EQ(f.size(), 6u); // up to 5 GHz
    for (size_t n = 1; n <= f.size(); ++n) {
        const double expected = n * c / (2.0 * 0.1 * std::sqrt(4.0));
        EXPECT_NEAR(f[n - 1], expected, expected * 1e-15);
    }
    EXPECT_NEAR(f[0], 0.749481145e9, 1.0);
    EXPECT_NEAR(f[1], 1.49896229e9, 1.0);
    EXPECT_TRUE(d.ExpectedResonances(4.0, 1.0).empty());
}

TEST(DiscontinuityResonances, WaveguideDispersion) {
    const double fc = 6.557e9, L = 0.02, em = 3.0;
    const auto d =
        CDiscontinuityDetector(fc, L, 0, 3, Grid(8e9, 40e9, 5), Real(std::vector<double>(5, em)),
                               Real(std::vector<double>(5, 1.0)));
    const auto f = d.ExpectedWaveguideResonances(em, 1.0);
    ASSERT_FALSE(f.empty());
    for (size_t n = 1; n <= f.size(); ++n) {
        // Half a guided wavelength n times in L: (n c / 2L)^2 + fc^2 = f^2 em.
        const double expected = std::hypot(n * c / (2 * L), fc) / std::sqrt(em);
        EXPECT_NEAR(f[n - 1], expected, expected * 1e-14) << n;
    }
    EXPECT_GT(std::hypot((f.size() + 1) * c / (2 * L), fc) / std::sqrt(em), 40e9);
}

TEST(DiscontinuityResonances, NoPositiveFirstResonanceGivesNone) {
    // The list would never end: no length, a negative length, or no positive e' u'.
    struct Case {
        double length, eps, mu;
    } cases[] = {{0.0, 4.0, 1.0},
                 {-0.1, 4.0, 1.0},
                 {0.1, -4.0, 1.0},
                 {0.1, 0.0, 1.0},
                 {0.1, std::numeric_limits<double>::quiet_NaN(), 1.0},
                 {0.1, std::numeric_limits<double>::infinity(), 1.0}};
    for (const Case& k : cases) {
        const auto d = CDiscontinuityDetector(0.0, k.length, 0.1, 3, Grid(1e9, 10e9, 30),
                                              Real(std::vector<double>(30, 4.0)),
                                              Real(std::vector<double>(30, 1.0)));
        EXPECT_TRUE(d.ExpectedResonances(k.eps, k.mu).empty()) << k.length << " " << k.eps;
        const auto w = CDiscontinuityDetector(5e9, k.length, 0.1, 3, Grid(6e9, 10e9, 30),
                                              Real(std::vector<double>(30, 4.0)),
                                              Real(std::vector<double>(30, 1.0)));
        EXPECT_TRUE(w.ExpectedWaveguideResonances(k.eps, k.mu).empty());
    }
    // And the whole run ends with no ranges.
    std::vector<double> eps(30, 4.0);
    eps[13] = 40.0;
    std::vector<IndexRange> ranges;
    Detector(eps, 0.0).FindOmitRanges(ranges);
    EXPECT_TRUE(ranges.empty());
}

TEST(DiscontinuityMatch, NearestResonanceAndBestCandidate) {
    const auto d = Detector(std::vector<double>(30, 4.0));
    // Candidates 1.3 and 1.1 are both nearest 1.0: the nearer stays. 2.5 lies halfway between
    // 2.0 and 3.0: the lower resonance takes it.
    const auto m = d.MatchResonances({1.3, 1.1, 2.5, 9.0}, {1.0, 2.0, 3.0});
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], 1.1);
    EXPECT_EQ(m[1], 2.5);
    EXPECT_EQ(m[2], 9.0); // far beyond the last still goes to the last
    EXPECT_TRUE(d.MatchResonances({1.0}, {}).empty());
}

TEST(DiscontinuityRanges, ToleranceMergeAndEnds) {
    // 91 points from 1 to 10 GHz (0.1 GHz apart), L = 0.1 m: e'_end u'_end = 4 gives
    // resonances at 0.7495 n GHz.
    std::vector<double> eps(91, 4.0);
    eps[40] = 60.0; // 5.0 GHz, group 39-41, candidate 40
    std::vector<IndexRange> ranges;
    Detector(eps, 0.1, 0.0).FindOmitRanges(ranges); // tolerance 0
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], IndexRange(40, 40));       // on a point: a = b
    Detector(eps, 0.1, 0.1).FindOmitRanges(ranges); // half width 0.45 GHz
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], IndexRange(35, 45));
    // Two spikes near two resonances whose ranges overlap merge into one.
    eps[49] = 60.0; // 5.9 GHz (group 48-50), nearest the eighth resonance, 5.996 GHz
    Detector(eps, 0.1, 0.1).FindOmitRanges(ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], IndexRange(35, 54));
    // At the sweep's start the range stops at index 0.
    std::vector<double> low(91, 4.0);
    low[1] = 60.0;
    Detector(low, 0.1, 0.1).FindOmitRanges(ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], IndexRange(0, 6));
}

// A slab measured with a small residual directivity: Nicolson-Ross loses its footing where
// S11 vanishes, at the half-wavelength resonances f_n = n c / (2 L sqrt(e' u')).
TEST(DiscontinuityOnNrw, RangesCoverTheSlabsResonances) {
    using slabref::cd;
    struct Slab {
        const char* name;
        double fc, L;
        cd eps, mu;
        double start, stop;
        int n;
    } slabs[] = {
        {"coax 50 mm", 0.0, 0.050, {2.5, -0.005}, {1.0, 0.0}, 100e6, 20e9, 1601},
        {"waveguide 40 mm", 6.557e9, 0.040, {4.0, -0.004}, {1.0, 0.0}, 8.2e9, 12.4e9, 801},
    };
    for (const Slab& s : slabs) {
        SCOPED_TRACE(s.name);
        CFreqList f;
        CData s11, s21;
        std::vector<double> grid = Grid(s.start, s.stop, s.n);
        for (double x : grid) {
            const slabref::Slab m = slabref::Compute(x, s.fc, s.L, s.eps, s.mu);
            f.Add(x);
            const cd r = m.s11 + cd(0.004, 0.002); // residual directivity
            s11.Add(CComplex(r.real(), r.imag()));
            s21.Add(CComplex(m.s21.real(), m.s21.imag()));
        }
        velloran::engine::SlabGeometry geometry{s.L, s.fc, f, s.n};
        velloran::engine::InitialEstimate estimate;
        estimate.estimateEpsReal = s.eps.real();
        estimate.estimateVerified = true;
        const auto material =
            velloran::engine::CalculateNrwModel(s11, s21, geometry, estimate, nullptr);
        std::vector<CComplex> eps, mu;
        for (int i = 0; i < s.n; ++i) {
            eps.push_back(material.permittivity[i]);
            mu.push_back(material.permeability[i]);
        }
        CDiscontinuityDetector detector(s.fc, s.L, 0.02, 3.0, grid, eps, mu);
        std::vector<IndexRange> ranges;
        detector.FindOmitRanges(ranges);
        // The resonances in closed form: half a guided wavelength n times in L.
        std::vector<double> resonances;
        for (int k = 1;; ++k) {
            const double fk = std::hypot(k * c / (2 * s.L), s.fc) / std::sqrt(s.eps.real());
            if (fk > s.stop) {
                break;
            }
            resonances.push_back(fk);
        }
        ASSERT_FALSE(ranges.empty());
        // Every range is the tolerance window around a resonance; one just below the sweep
        // shows its flank at the first points.
        const double half = (s.stop - s.start) * 0.02 * 0.5;
        for (const IndexRange& r : ranges) {
            bool holds = false;
            for (double fk : resonances) {
                holds = holds || (grid[r.first] - half <= fk && fk <= grid[r.second] + half);
            }
            EXPECT_TRUE(holds) << grid[r.first] << " .. " << grid[r.second];
        }
        int inside = 0;
        int covered = 0;
        for (double fk : resonances) {
            if (fk < s.start) {
                continue;
            }
            ++inside;
            for (const IndexRange& r : ranges) {
                if (grid[r.first] <= fk && fk <= grid[r.second]) {
                    ++covered;
                    break;
                }
            }
        }
        ASSERT_GT(inside, 0);
        EXPECT_GE(covered * 2, inside) << covered << " of " << inside;
    }
}

TEST(DiscontinuityDialog, PercentAndSliderRules) {
    using namespace discontinuity;
    EXPECT_EQ(SliderPosition(10), 1);
    EXPECT_EQ(SliderPosition(0.1), 10);
    EXPECT_EQ(SliderPosition(1.5), 7);
    EXPECT_EQ(SliderPosition(2.5), 0);
    for (int p = 1; p <= 10; ++p) {
        EXPECT_EQ(SliderPosition(ThresholdAt(p)), p);
    }
    EXPECT_EQ(ThresholdAt(1), 10.0); // "Low" sensitivity
    EXPECT_EQ(ThresholdAt(10), 0.1);
    EXPECT_EQ(PercentText(5), "5 %");
    EXPECT_EQ(PercentText(150), "100 %");
    EXPECT_EQ(PercentText(-3), "0 %");
    EXPECT_EQ(PercentOf(0.057), 5);
    EXPECT_EQ(PercentOf(0.0), 0);
    EXPECT_EQ(ReadPercent("5 %"), 5);
    EXPECT_EQ(ReadPercent("  12%% "), 12);
    EXPECT_EQ(ReadPercent("150"), 150);
    EXPECT_EQ(ReadPercent("abc"), 0);
    EXPECT_EQ(ReadPercent(""), 0);
}

} // namespace
