/*
 * Checks the numbered plot formats from two sides: the tables of names, units, families and scale
 * groups, and the computation that turns frequencies and complex samples into x and y values. The
 * rule test derives the expected answers from the unit tables, so predicates and tables have to
 * change together. The value tests start with formulas that need one sample, then take unwrapped
 * phase and group delay, where a result depends on neighbouring samples.
 */
#include "model/format/PlotFormat.h"

#include "model/format/PlotValues.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

TEST(PlotFormat, NamesFamiliesGroupsAndUnits) {
    struct Row {
        int format;
        const char* shortName;
        const char* longName;
        const wchar_t* wide;
        int family, group;
        const char *xUnit, *yUnit;
    };
    // Family 1 is the material formats, 2 the network formats, 0 neither. The material curves over
    // frequency share scale group 1 and the two Cole - Cole formats group 4, while each network
    // format is a group of its own. Numbers outside the table (19 and -1) read "Unknown" and fall
    // back to group 1 and "Hz".
    const Row rows[] = {
        {0, "", "", L"", 0, 1, "Hz", ""},
        {1, "e'", "e'", L"\u03B5'", 1, 1, "Hz", ""},
        {2, "e''", "e''", L"\u03B5''", 1, 1, "Hz", ""},
        {3, "e''/e'", "Loss Tangent e", L"Loss Tangent \u03B5", 1, 1, "Hz", ""},
        {4, "e',e''", "Cole - Cole e", L"Cole - Cole \u03B5", 1, 4, "", ""},
        {5, "u'", "u'", L"\u03BC'", 1, 1, "Hz", ""},
        {6, "u''", "u''", L"\u03BC''", 1, 1, "Hz", ""},
        {7, "u''/u'", "Loss Tangent u", L"Loss Tangent \u03BC", 1, 1, "Hz", ""},
        {8, "u',u''", "Cole - Cole u", L"Cole - Cole \u03BC", 1, 4, "", ""},
        {9, "LogM", "Log Mag", L"Log Mag", 2, 9, "Hz", "dB"},
        {10, "LinM", "Linear Mag", L"Linear Mag", 2, 10, "Hz", "U"},
        {11, "Phase", "Phase", L"Phase", 2, 11, "Hz", "deg"},
        {12, "PhaseU", "Phase Unwrapped", L"Phase Unwrapped", 2, 12, "Hz", "deg"},
        {13, "Polar", "Polar", L"Polar", 2, 13, "U", "U"},
        {14, "Smith", "Smith Chart", L"Smith Chart", 2, 14, "U", "U"},
        {15, "Delay", "Group Delay", L"Group Delay", 2, 15, "Hz", "s"},
        {16, "SWR", "SWR", L"SWR", 2, 16, "Hz", "U"},
        {17, "Real", "Real", L"Real", 2, 17, "Hz", "U"},
        {18, "Imag", "Imaginary", L"Imaginary", 2, 18, "Hz", "U"},
        {19, "Unknown", "Unknown", L"Unknown", 0, 1, "Hz", ""},
        {-1, "Unknown", "Unknown", L"Unknown", 0, 1, "Hz", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        EXPECT_EQ(PlotFormatShortName(r.format), r.shortName);
        EXPECT_EQ(PlotFormatLongName(r.format), r.longName);
        EXPECT_EQ(PlotFormatLongNameW(r.format), r.wide);
        EXPECT_EQ(GetPlotFormatFamily(r.format), r.family);
        EXPECT_EQ(GetScaleGroup(r.format), r.group);
        EXPECT_EQ(PlotFormatXUnit(r.format), r.xUnit);
        EXPECT_EQ(PlotFormatYUnit(r.format), r.yUnit);
        // Only 1 to 18 can be found again by name: the name of 0 is empty, and "Unknown" maps to 0
        // rather than back to 19 or -1.
        if (r.format >= 1 && r.format <= 18) {
            EXPECT_EQ(PlotFormatFromName(r.shortName), r.format);
        }
    }
    // "TE" and "TM" are accepted as further names for formats 1 and 2. The lookup is
    // case-sensitive, so "logm" gives 0 although "LogM" is format 9.
    EXPECT_EQ(PlotFormatFromName("TE"), 1);
    EXPECT_EQ(PlotFormatFromName("TM"), 2);
    EXPECT_EQ(PlotFormatFromName("logm"), 0);
    EXPECT_EQ(PlotFormatFromName("Unknown"), 0);
    EXPECT_EQ(PlotFormatFromName(""), 0);
}

// The rules every user of a format asks, against the formats' own axes: a two-dimensional
// format is one whose x axis is not the frequency, a material format has no y unit.
TEST(PlotFormat, Rules) {
    EXPECT_EQ(kPlotFormatCount, 19);
    // Runs from -2 to 20, past both ends of the valid numbers, so the predicates must also answer
    // false for numbers that are no format.
    for (int f = -2; f <= kPlotFormatCount + 1; ++f) {
        SCOPED_TRACE(f);
        // The name alone does not settle it: format 0 has an empty name, not "Unknown", so
        // kPlotNone is excluded explicitly.
        const bool known = PlotFormatShortName(f) != "Unknown" && f != kPlotNone;
        EXPECT_EQ(IsPlotFormat(f), known);
        EXPECT_EQ(IsTwoDimensionalFormat(f), known && PlotFormatXUnit(f) != "Hz");
        EXPECT_EQ(IsNetworkFormat(f), known && !PlotFormatYUnit(f).empty());
        const bool material = known && PlotFormatYUnit(f).empty();
        EXPECT_EQ(IsPermittivityFormat(f) || IsPermeabilityFormat(f), material);
        EXPECT_FALSE(IsPermittivityFormat(f) && IsPermeabilityFormat(f));
        // The permittivity formats name e, the permeability formats u.
        EXPECT_EQ(IsPermittivityFormat(f), material && PlotFormatShortName(f)[0] == 'e');
        // The four two-dimensional formats split by y unit: 4 and 8 have none and are Cole - Cole,
        // 13 and 14 have "U" and are polar or Smith.
        EXPECT_EQ(IsColeColeFormat(f), IsTwoDimensionalFormat(f) && material);
        EXPECT_EQ(IsPolarOrSmithFormat(f), IsTwoDimensionalFormat(f) && !material);
    }
}

TEST(PlotFormat, SmallHelpers) {
    // The statistics operations are the closed range 5 to 7, tested at both edges.
    EXPECT_FALSE(IsStatisticsMathOp(4));
    EXPECT_TRUE(IsStatisticsMathOp(5));
    EXPECT_TRUE(IsStatisticsMathOp(7));
    EXPECT_FALSE(IsStatisticsMathOp(8));
    // Case is ignored here, unlike in the format names. An unrecognised unit such as "THz" gives
    // 1, so its values pass through unscaled.
    EXPECT_EQ(GetFrequencyUnitFactor("ghz"), 1e9);
    EXPECT_EQ(GetFrequencyUnitFactor("MHz"), 1e6);
    EXPECT_EQ(GetFrequencyUnitFactor("kHz"), 1e3);
    EXPECT_EQ(GetFrequencyUnitFactor("Hz"), 1.0);
    EXPECT_EQ(GetFrequencyUnitFactor(""), 1.0);
    EXPECT_EQ(GetFrequencyUnitFactor("THz"), 1.0);
    // Single-digit ports are run together. A port of two digits brings in an underscore, because
    // "S101" could not be told apart as 10,1 or 1,01.
    EXPECT_EQ(FormatPortLabel("EX", 2, 1, ""), "EX21");
    EXPECT_EQ(FormatPortLabel("S", 10, 1, "(R)"), "S10_1(R)");
    EXPECT_EQ(FormatPortLabel("S", 9, 9, ""), "S99");
    EXPECT_EQ(FormatPortLabel("S", 1, 12, "(D)"), "S1_12(D)");
}

struct Values {
    std::vector<double> x, y;
};

// The number of points comes from `z`, so `f` must hold at least as many entries; only bare
// pointers and that count are passed on.
Values Compute(int format, const std::vector<double>& f, const std::vector<CComplex>& z) {
    Values v;
    ComputePlotValues(format, f.data(), z.data(), static_cast<int>(z.size()), v.x, v.y);
    return v;
}

TEST(PlotValues, PointFormulas) {
    const double deg = 180.0 / std::numbers::pi;
    struct Case {
        int format;
        CComplex z;
        double x, y; // x NaN: the frequency
    };
    const double F = NAN;
    // Loss tangent is imaginary over real, 0.5 / 2 = 0.25, and 1000000 when the real part is 0.
    // Log magnitude is 20 * log10(0.1) = -20, with -320 for zero. SWR is (1 + 0.5) / (1 - 0.5) = 3
    // and becomes infinite at magnitude 1. A tiny negative imaginary part puts the phase of -1 at
    // -180, not 180. Formats 0 and 42 fall back to the real part.
    const Case cases[] = {
        {1, {2, 0.5}, F, 2},          {2, {2, 0.5}, F, 0.5},
        {3, {2, 0.5}, F, 0.25},       {3, {0, 0.5}, F, 1000000},
        {4, {2, 0.5}, 2, 0.5},        {5, {3, 0.1}, F, 3},
        {6, {3, 0.1}, F, 0.1},        {7, {0, 0.1}, F, 1000000},
        {8, {3, 0.1}, 3, 0.1},        {9, {0, 0}, F, -320},
        {9, {0.1, 0}, F, -20},        {9, {0, -10}, F, 20},
        {10, {3, -4}, F, 5},          {11, {-1, -1e-300}, F, -180},
        {11, {0, 1}, F, 90},          {11, {1, 1}, F, std::atan2(1, 1) * deg},
        {13, {0.3, -0.2}, 0.3, -0.2}, {14, {-0.3, 0.2}, -0.3, 0.2},
        {16, {0.5, 0}, F, 3},         {16, {0, 0.5}, F, 3},
        {16, {1, 0}, F, INFINITY},    {17, {-7, 8}, F, -7},
        {18, {-7, 8}, F, 8},          {0, {-7, 8}, F, -7},
        {42, {-7, 8}, F, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const Values v = Compute(c.format, {5e9}, {c.z});
        ASSERT_EQ(v.y.size(), 1u);
        EXPECT_NEAR(v.x[0], std::isnan(c.x) ? 5e9 : c.x, 1e-12);
        // Infinity needs an exact comparison: the difference of two infinities is NaN, which
        // EXPECT_NEAR would reject.
        if (std::isinf(c.y))
            EXPECT_EQ(v.y[0], c.y);
        else
            EXPECT_NEAR(v.y[0], c.y, 1e-9 * std::max(1.0, std::fabs(c.y)));
    }
}

TEST(PlotValues, UnwrappedPhaseContinuesAcrossTheCut) {
    const double rad = std::numbers::pi / 180.0;
    std::vector<CComplex> z;
    for (double d : {150.0, 170.0, -170.0, -150.0, 170.0})
        z.push_back({std::cos(d * rad), std::sin(d * rad)});
    const Values v = Compute(12, {1, 2, 3, 4, 5}, z);
    // From 170 to -170 is a jump of -340, so 360 is added and the curve goes on at 190, then 210.
    // The last sample is back at 170, a step of -40, and needs no offset any more.
    const double want[] = {150, 170, 190, 210, 170};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(v.y[i], want[i], 1e-9) << i;
}

TEST(PlotValues, GroupDelay) {
    const double rad = std::numbers::pi / 180.0;
    std::vector<double> f;
    std::vector<CComplex> falling90, falling360;
    for (int i = 0; i < 6; ++i) {
        f.push_back(1e9 + 250e6 * i);
        // The phase falls 90 degrees per 250 MHz, so the delay is (90 / 360) / 250e6 = 1e-9 s.
        // Every point must give it, the first and last included, though they have a neighbour on
        // one side only.
        falling90.push_back({std::cos(-90.0 * i * rad), std::sin(-90.0 * i * rad)});
        // A full turn per step lands on the same complex value each time and cannot be told from
        // no turn, so the delay comes out as 0.
        falling360.push_back({0.5, 0.5});
    }
    const Values a = Compute(15, f, falling90);
    const Values b = Compute(15, f, falling360);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(a.y[i], 1e-9, 1e-18) << i;
        EXPECT_EQ(a.x[i], f[i]);
        EXPECT_EQ(b.y[i], 0.0) << i;
    }
    // One point has no neighbour to difference with; none gives nothing.
    EXPECT_EQ(Compute(15, {1e9}, {{1, 0}}).y, std::vector<double>{0.0});
    // With no samples the count is 0 and the vectors' data pointers may be null, so nothing may be
    // read through them.
    EXPECT_TRUE(Compute(15, {}, {}).y.empty());
}

} // namespace
