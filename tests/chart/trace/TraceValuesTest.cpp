// The values of a trace in every plot format, against closed forms computed here.
#include "chart/trace/NewTrace.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/chart/trace/TraceFixture.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Degrees per radian is the factor kDeg below. Multiplying std::arg by it gives degrees, and
// dividing a degree value by it gives the radians that std::polar takes.
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = 180.0 / kPi;

// One plot format with the closed form of its y value. twoValued marks the formats that plot the
// imaginary part against the real part, so their x is not the frequency.
struct NetworkCase {
    int format;
    const char* name;
    std::function<double(Cplx)> y; // expected y; x is the frequency unless twoValued
    bool twoValued;
};

class TraceValues : public ::testing::Test {
protected:
    CDataContainerMgr registry;
    const std::vector<double> f{1e9, 2e9, 3e9, 4e9};
    const std::vector<Cplx> s{{0.5, 0.25}, {-0.3, 0.4}, {0.0, -0.8}, {0.1, 0.0}};
};

// Each format gets its own trace over the same container. For the second point, -0.3 + 0.4i, the
// magnitude is 0.5, so Log Mag expects about -6.02 dB and SWR expects 1.5 / 0.5 = 3.
TEST_F(TraceValues, NetworkFormatsFollowTheirClosedForms) {
    const std::vector<NetworkCase> cases{
        {9, "Log Mag", [](Cplx z) { return 20.0 * std::log10(std::abs(z)); }, false},
        {10, "Linear Mag", [](Cplx z) { return std::abs(z); }, false},
        {11, "Phase", [](Cplx z) { return std::arg(z) * kDeg; }, false},
        {13, "Polar", [](Cplx z) { return z.imag(); }, true},
        {14, "Smith", [](Cplx z) { return z.imag(); }, true},
        {16, "SWR", [](Cplx z) { return (1 + std::abs(z)) / (1 - std::abs(z)); }, false},
        {17, "Real", [](Cplx z) { return z.real(); }, false},
        {18, "Imaginary", [](Cplx z) { return z.imag(); }, false},
    };
    CDataContainer* c = MakeContainer(registry, 22, f, s);
    for (const NetworkCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto t = MakeDataTrace(c, k.format);
        // The loop below indexes the trace's lists up to s.size(), so a wrong y count has to end
        // the test before the first read.
        ASSERT_EQ(t->GetYValues().size(), s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(t->GetYValues()[i], k.y(s[i]), 1e-12) << i;
            // A two-valued format takes x from the real part, while GetFrequencyList must still
            // give the frequency of the same point. The index therefore links x, y and frequency
            // in both kinds of format.
            EXPECT_DOUBLE_EQ(t->GetXValues()[i], k.twoValued ? s[i].real() : f[i]) << i;
            EXPECT_DOUBLE_EQ(t->GetFrequencyList()[i], f[i]);
        }
    }
}

// The second permeability has a zero real part on purpose. Its ratio has no closed form, so format
// 7 is left out of the table and checked at the end with the same container.
TEST_F(TraceValues, MaterialFormatsReadPermittivityAndPermeability) {
    const std::vector<Cplx> e{{4.0, -0.5}, {3.5, -0.25}};
    const std::vector<Cplx> u{{1.2, -0.1}, {0.0, -0.3}};
    CDataContainer* c = MakeMaterial(registry, {1e9, 2e9}, e, u);
    struct Case {
        int format;
        std::function<double(Cplx)> y;
        bool fromU;
        bool twoValued;
    };
    // Formats 0 and 19 are expected to give the real part of the permittivity, just as format 1
    // does. In format 3 the ratio keeps its sign: the first point gives -0.5 / 4 = -0.125.
    const std::vector<Case> cases{
        {1, [](Cplx z) { return z.real(); }, false, false},
        {2, [](Cplx z) { return z.imag(); }, false, false},
        {3, [](Cplx z) { return z.imag() / z.real(); }, false, false},
        {4, [](Cplx z) { return z.imag(); }, false, true},
        {5, [](Cplx z) { return z.real(); }, true, false},
        {6, [](Cplx z) { return z.imag(); }, true, false},
        {8, [](Cplx z) { return z.imag(); }, true, true},
        {0, [](Cplx z) { return z.real(); }, false, false},
        {19, [](Cplx z) { return z.real(); }, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        auto t = MakeDataTrace(c, k.format);
        const std::vector<Cplx>& v = k.fromU ? u : e;
        ASSERT_EQ(t->GetYValues().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(t->GetYValues()[i], k.y(v[i]));
            EXPECT_DOUBLE_EQ(t->GetXValues()[i],
                             k.twoValued ? v[i].real() : c->GetFrequencies()[i]);
        }
    }
    // A zero real part gives the loss tangent 1000000 rather than a division by zero.
    auto loss = MakeDataTrace(c, 7);
    // The ratio is not negated or made absolute: -0.1 / 1.2 is about -0.083.
    EXPECT_DOUBLE_EQ(loss->GetYValues()[0], -0.1 / 1.2);
    EXPECT_EQ(loss->GetYValues()[1], 1000000.0);
}

// A magnitude of 0 would give minus infinity and 1e-20 would give -400 dB. Both must come out at
// the value of magnitude 1e-16, which is 20 * -16 = -320 dB, so the plot gets finite numbers.
TEST_F(TraceValues, LogMagnitudeIsFlooredAtMinus320Decibels) {
    CDataContainer* c = MakeContainer(registry, 21, {1e9, 2e9}, {{0, 0}, {1e-20, 0}});
    auto t = MakeDataTrace(c, 9);
    EXPECT_DOUBLE_EQ(t->GetYValues()[0], 20.0 * std::log10(1e-16));
    EXPECT_DOUBLE_EQ(t->GetYValues()[0], -320.0);
    EXPECT_DOUBLE_EQ(t->GetYValues()[1], -320.0);
}

TEST_F(TraceValues, PhaseWrapsAndUnwrappedPhaseContinues) {
    // -179 degrees followed by 179 degrees, then further down in steps of -100 degrees.
    const std::vector<double> deg{-179.0, 179.0, 79.0, -21.0, -121.0, 139.0};
    std::vector<Cplx> s;
    std::vector<double> freq;
    for (std::size_t i = 0; i < deg.size(); ++i) {
        // The angles are converted to radians at magnitude 1, so the wrapped trace has to give
        // back the degrees of the list.
        s.push_back(std::polar(1.0, deg[i] / kDeg));
        freq.push_back(1e9 + 1e6 * static_cast<double>(i));
    }
    CDataContainer* c = MakeContainer(registry, 21, freq, s);
    auto wrapped = MakeDataTrace(c, 11);
    auto unwrapped = MakeDataTrace(c, 12);
    // Unwrapped: -179, then -181 and every later point 100 degrees further down.
    const std::vector<double> expected{-179.0, -181.0, -281.0, -381.0, -481.0, -581.0};
    for (std::size_t i = 0; i < deg.size(); ++i) {
        EXPECT_NEAR(wrapped->GetYValues()[i], deg[i], 1e-9) << i;
        EXPECT_NEAR(unwrapped->GetYValues()[i], expected[i], 1e-9) << i;
    }
}

TEST_F(TraceValues, GroupDelayOfALinearPhaseIsConstant) {
    // Phase falls by 36 degrees per 1 MHz: delay = 36 / 360 / 1e6 s = 100 ns.
    std::vector<Cplx> s;
    std::vector<double> freq;
    for (int i = 0; i < 12; ++i) {
        freq.push_back(1e9 + 1e6 * i);
        // Twelve points cover 11 * 36 = 396 degrees, so the stored phase wraps on the way: -180 at
        // i = 5 is followed by -216, which reads as 144. The delay must not show that jump.
        s.push_back(std::polar(0.9, -36.0 * i / kDeg));
    }
    CDataContainer* c = MakeContainer(registry, 21, freq, s);
    auto t = MakeDataTrace(c, 15);
    ASSERT_EQ(t->GetYValues().size(), freq.size());
    for (std::size_t i = 0; i < freq.size(); ++i) {
        // The first and last points are checked too, although each has a neighbour on one side
        // alone. The tolerance is 1e-11 of the expected 100 ns.
        EXPECT_NEAR(t->GetYValues()[i], 100e-9, 1e-18) << i;
        EXPECT_DOUBLE_EQ(t->GetXValues()[i], freq[i]);
    }
}

// One point has no neighbour to form a phase difference with, so the delay is set to 0. The list
// must still hold one value to match the frequency count.
TEST_F(TraceValues, GroupDelayOfOnePointIsZero) {
    CDataContainer* c = MakeContainer(registry, 21, {1e9}, {{0.5, 0.5}});
    auto t = MakeDataTrace(c, 15);
    ASSERT_EQ(t->GetYValues().size(), 1u);
    EXPECT_EQ(t->GetYValues()[0], 0.0);
}

TEST_F(TraceValues, GapsAreBridgedByAStraightLineOverTheIndex) {
    std::vector<double> freq;
    std::vector<Cplx> s;
    for (int i = 0; i < 8; ++i) {
        freq.push_back(1e9 * (i + 1));
        // Points 3 and 4 get 99, far off the line y = i, so a value of 3 or 4 there can come from
        // bridging but not from the data.
        s.push_back({i == 3 || i == 4 ? 99.0 : i * 1.0, 0.0});
    }
    CDataContainer* c = MakeContainer(registry, 21, freq, s);
    c->SetGaps({{2, 5}});
    auto t = MakeDataTrace(c, 17);
    // Inside (2, 5): from y(2) = 2 to y(5) = 5 by index.
    EXPECT_DOUBLE_EQ(t->GetYValues()[3], 3.0);
    EXPECT_DOUBLE_EQ(t->GetYValues()[4], 4.0);
    // The end points of the pair are measured points and keep their own values; the bridge
    // replaces what lies strictly between them.
    EXPECT_DOUBLE_EQ(t->GetYValues()[2], 2.0);
    EXPECT_TRUE(t->HasGaps());
    CNewTrace::IndexPairs gaps;
    t->GetGaps(gaps);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0], std::make_pair(2, 5));
    // The switch sits on the container, and UpdateData then computes the trace's values anew. The
    // raw 99 comes back, which shows that bridging did not overwrite the container's data.
    c->SetInterpolateGaps(false);
    t->UpdateData();
    EXPECT_DOUBLE_EQ(t->GetYValues()[3], 99.0);
}

// Switching to a format whose array is absent must not empty the trace: it still holds the four
// real parts of format 17, such as -0.3 at index 1.
TEST_F(TraceValues, AMissingArrayLeavesTheOldValues) {
    CDataContainer* c = MakeContainer(registry, 21, f, s);
    auto t = MakeDataTrace(c, 17);
    t->SetPlotFormat(1); // an S-parameter set has no permittivity
    ASSERT_EQ(t->GetYValues().size(), s.size());
    EXPECT_DOUBLE_EQ(t->GetYValues()[1], s[1].real());
    // The container's data flag is the answer; the lists of the failed format stay empty.
    std::vector<double> a, b, y;
    // A true result does not promise values, so a caller has to look at the size of the lists
    // before indexing them.
    EXPECT_TRUE(t->GetFormattedValues(1, a, b, y));
    EXPECT_TRUE(y.empty());
}

TEST_F(TraceValues, SetValuesNeedsThreeEqualCounts) {
    velloran::op::ScriptedOperator op;
    // The operator is declared first, so it outlives the scope object that puts it in use and can
    // still be read for messages below.
    velloran::op::ScopedOperator use(op);
    CNewTrace t;
    EXPECT_TRUE(t.SetValues({1, 2}, {3, 4}, {5, 6}));
    EXPECT_FALSE(t.SetValues({1, 2}, {3}, {5, 6}));
    // One message after two calls shows that the accepted call reported nothing. The refused call
    // must leave the earlier y list 5, 6 in place instead of storing part of the new data.
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "Incomplete data for display!");
    EXPECT_EQ(t.GetYValues(), (std::vector<double>{5, 6}));
}

// A number, id and palette index of -1 mean none is assigned yet, whereas format 0 is the starting
// format. Asking such a trace for formatted values returns false.
TEST(TraceDefaults, ANewTraceIsUnregisteredAndEmpty) {
    CNewTrace t;
    EXPECT_EQ(t.GetNumber(), -1);
    EXPECT_EQ(t.GetId(), -1);
    EXPECT_EQ(t.GetPlot(), nullptr);
    EXPECT_EQ(t.GetPlotFormat(), 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsShown());
    EXPECT_TRUE(t.GetXValues().empty());
    EXPECT_EQ(t.GetAttribute().paletteIndex, -1);
    std::vector<double> a, b, c;
    EXPECT_FALSE(t.GetFormattedValues(9, a, b, c));
    t.SetNumber(3);
    t.SetName("S21");
    EXPECT_EQ(t.GetLabelText(), "Tr 3  S21");
    // The cast makes the argument a typed null C string. It must clear the earlier name "S21" to
    // an empty one.
    t.SetName(static_cast<const char*>(nullptr));
    EXPECT_EQ(t.GetName(), "");
}

TEST(TraceDefaults, DefaultPlotFormatFollowsTheDataKind) {
    // The first element names its type so that the list's element type can be deduced; the other
    // pairs convert to it. Kind 2 starts in Log Mag, kinds 1 and 0 in format 1.
    for (auto [kind, format] : {std::pair{2, 9}, {1, 1}, {0, 1}}) {
        CNewTrace t;
        t.SetDataKind(kind);
        t.SetDefaultPlotFormat();
        EXPECT_EQ(t.GetPlotFormat(), format) << kind;
    }
}

TEST_F(TraceValues, InterpolateAtBlendsBetweenFrequencies) {
    CDataContainer* c = MakeContainer(registry, 21, f, s);
    auto t = MakeDataTrace(c, 17);
    double x = 0, y = 0;
    ASSERT_TRUE(t->InterpolateAt(3e9, x, y));
    EXPECT_DOUBLE_EQ(y, s[2].real());
    EXPECT_DOUBLE_EQ(x, 3e9);
    ASSERT_TRUE(t->InterpolateAt(2.25e9, x, y));
    EXPECT_DOUBLE_EQ(y, s[1].real() + 0.25 * (s[2].real() - s[1].real()));
    EXPECT_DOUBLE_EQ(x, 2.25e9);
    ASSERT_TRUE(t->InterpolateAt(0.5e9, x, y));
    EXPECT_DOUBLE_EQ(y, s[0].real());
    EXPECT_DOUBLE_EQ(x, f[0]);
    // Beyond the last frequency: the last point, never a read past the end.
    ASSERT_TRUE(t->InterpolateAt(9e9, x, y));
    EXPECT_DOUBLE_EQ(y, s[3].real());
    EXPECT_DOUBLE_EQ(x, f[3]);
    // Not a number is below no frequency: the first point.
    ASSERT_TRUE(t->InterpolateAt(std::nan(""), x, y));
    EXPECT_DOUBLE_EQ(y, s[0].real());
    // Polar interpolates its x values too.
    auto polar = MakeDataTrace(c, 13);
    ASSERT_TRUE(polar->InterpolateAt(1.5e9, x, y));
    // Halfway between the first two points x is (0.5 - 0.3) / 2 = 0.1 and y is (0.25 + 0.4) / 2 =
    // 0.325. The argument is a frequency even though the plot's x is a real part.
    EXPECT_DOUBLE_EQ(x, (s[0].real() + s[1].real()) / 2);
    EXPECT_DOUBLE_EQ(y, (s[0].imag() + s[1].imag()) / 2);
    CNewTrace empty;
    EXPECT_FALSE(empty.InterpolateAt(1e9, x, y));
}

// The container now has six frequencies while the trace holds four values. 5.5e9 falls between
// indexes 4 and 5, which the y list does not have, so the lookup must stop at index 3.
TEST_F(TraceValues, InterpolateAtReadsOnlyWhatAllListsHold) {
    CDataContainer* c = MakeContainer(registry, 21, f, s);
    auto t = MakeDataTrace(c, 17);
    // The container grows after the values were computed.
    c->SetFrequencies(std::vector<double>{1e9, 2e9, 3e9, 4e9, 5e9, 6e9});
    double x = 0, y = 0;
    ASSERT_TRUE(t->InterpolateAt(5.5e9, x, y));
    EXPECT_DOUBLE_EQ(y, s[3].real());
}

} // namespace
