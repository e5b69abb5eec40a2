// What the drivers refuse, what they report to the operator and what they leave alone.

#include "engine/models/SlabSParameters.h"
#include "tests/engine/line_drivers/Channel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace drivertest;

// Base scene of the tests below: a 3 mm slab, lossy in both eps and mu, in a guide whose cutoff
// lies under the start of the sweep. Loss is a negative imaginary part here, while the result
// slots hold it as a positive one. Distance and thickness add up to 8 mm, inside the 20 mm holder;
// a test that changes one of the three has to keep the sample within the holder.
Scene Nrw() {
    Scene s;
    s.name = "nrw";
    s.holder = WAVEGUIDE;
    s.fc = 6.557e9;
    s.fStart = 8.2e9;
    s.fStop = 12.4e9;
    s.points = 51;
    s.holderLength = 0.02;
    s.distance = 0.005;
    s.thickness = 0.003;
    s.eps = {4.0, -0.1};
    s.mu = {1.3, -0.1};
    return s;
}

// Compares every point with one constant material, so it suits only scenes without dispersion. The
// imaginary part changes sign on the way: eps = 4 - j0.1 has to come back as re 4 and im +0.1. The
// tolerance is absolute. The size assertion protects the indexing after it, but it leaves only
// this helper; the calling test goes on.
void ExpectRecovered(const CMyTrace& slot, const Scene& s, double tol) {
    ASSERT_EQ(slot.eArray.GetSize(), s.points);
    for (int i = 0; i < s.points; ++i) {
        EXPECT_NEAR(slot.eArray[i].re, s.eps.real(), tol) << i;
        EXPECT_NEAR(slot.eArray[i].im, -s.eps.imag(), tol) << i;
        EXPECT_NEAR(slot.uArray[i].re, s.mu.real(), tol) << i;
        EXPECT_NEAR(slot.uArray[i].im, -s.mu.imag(), tol) << i;
    }
}

// Each driver is called directly instead of through Calculate, so that its own check and its own
// text are what is seen. Three drivers times three cutoffs give nine runs, three of which have to
// succeed.
TEST(Drivers, CutoffAtOrAboveTheStartIsRefusedByEachDriverWithItsMessage) {
    struct Row {
        const char* name;
        int which; // 0 average, 1 forward, 2 reverse
        const char* message;
    };
    // The texts are compared character by character, and the averaged driver's differs from that
    // of the other two. Changing a message in a driver means changing its row here.
    const Row rows[] = {
        {"averaged", 0, "The cutoff frequency must be less than the start frequency."},
        {"forward", 1, "The cutoff frequency must be less than the strat frequency."},
        {"reverse", 2, "The cutoff frequency must be less than the strat frequency."},
    };
    for (const Row& r : rows) {
        // A cutoff at the start is refused as one above it; a hertz below it calculates.
        for (double above : {-1.0, 0.0, 1.0}) {
            SCOPED_TRACE(std::string(r.name) + (above > 0    ? " above"
                                                : above == 0 ? " equal"
                                                             : " below"));
            // A new channel for each run, so that messages, opened pages and slots of one run
            // cannot satisfy or spoil the checks of the next.
            Channel ch;
            Scene s = Nrw();
            ch.Measure(s);
            ch.line.options.model = NRW;
            // Set after Measure, so the data remain those of the 6.557 GHz guide and only the
            // driver sees the moved cutoff. The run one hertz below the start is therefore checked
            // for completing, not for the material it yields.
            ch.line.holder.cutoffFrequency = s.fStart + above;
            auto run = [&] {
                return r.which == 0   ? ch.line.CalculateModel()
                       : r.which == 1 ? ch.line.CalculateForward(1)
                                      : ch.line.CalculateReverse();
            };
            const int slot = r.which == 0 ? 0 : r.which;
            if (above < 0.0) {
                EXPECT_TRUE(run());
                EXPECT_TRUE(ch.ops.Messages().empty());
                EXPECT_TRUE(ch.host.slots[slot].shown);
                continue;
            }
            EXPECT_FALSE(run());
            ASSERT_EQ(ch.ops.Messages().size(), 1u);
            EXPECT_EQ(ch.ops.Messages()[0].text, r.message);
            // Exactly one page is opened, number 3, so a refusal that opened none or opened the
            // same page twice would fail here.
            EXPECT_EQ(ch.host.sheetPages, std::vector<int>{3});
            EXPECT_FALSE(ch.host.slots[slot].shown);
            // The empty working set shows that the refusal comes before the driver has prepared
            // any data.
            EXPECT_EQ(ch.line.working.s11.GetSize(), 0);
        }
    }
}

// A good NRW result is put in the slot first, because an empty slot after the refusal would prove
// nothing if it had been empty all along. The refusal has to remove both the displayed arrays and
// the calculated set.
TEST(Drivers, PrecisionModelRefusesDeembeddingAndShowsNoResult) {
    Channel ch;
    Scene s = Nrw();
    ch.Measure(s);
    ch.line.options.model = NRW;
    ASSERT_TRUE(ch.line.Calculate()); // an earlier result in the slot
    ch.line.options.model = NIST;
    ch.line.corrections.deembed = 1;
    // This refusal still returns true, unlike those for the cutoff and for short data, so a caller
    // learns of it from the message and the cleared slot, not from the return value.
    EXPECT_TRUE(ch.line.Calculate());
    ASSERT_EQ(ch.ops.Messages().size(), 1u);
    EXPECT_EQ(ch.ops.Messages()[0].text,
              "De-embedding is not allowed with this model.  See the 'Sample Holder' and "
              "'Measurement Model' tabs in the 'Define measurement...' menu.");
    EXPECT_EQ(ch.ops.Messages()[0].caption, "Lumex");
    const CMyTrace& slot = ch.host.slots[0];
    EXPECT_FALSE(slot.shown || slot.hasData);
    EXPECT_EQ(slot.eArray.GetSize(), 0);
    EXPECT_EQ(ch.line.results.calc.s11.GetSize(), 0);
}

// The check depends on what the chosen model and mode read: a short array matters only if the
// calculation uses it. Two rows cut an array that is needed, two cut one that is not.
TEST(Drivers, DataShorterThanTheSweepAreRefusedBeforeAnythingChanges) {
    struct Row {
        const char* name;
        int model;
        int mode;
        // A pointer to member, so that one loop can shorten a different S-parameter in each row.
        CData TwoPortData::*cut;
        bool refused;
    };
    const Row rows[] = {
        {"averaged, S22 short", NRW, 1, &TwoPortData::s22, true},
        {"averaged, S21 short", FAST, 1, &TwoPortData::s21, true},
        {"forward only, reverse not measured", NRW, 2, &TwoPortData::s12, false},
        {"short-backed, S21 not read", SHORT_BACKED, 1, &TwoPortData::s21, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Channel ch;
        Scene s = Nrw();
        ch.Measure(s);
        ch.line.options.model = r.model;
        ch.Mode(r.mode);
        (ch.line.measured.*r.cut).SetSize(s.points / 2);
        // The forward-only row loses both reverse parameters: S12 keeps 25 of its 51 points and
        // S22 none. The calculation still has to succeed from S11 and S21.
        if (r.mode == 2) {
            ch.line.measured.s22.SetSize(0);
        }
        EXPECT_EQ(ch.line.Calculate(), !r.refused);
        if (r.refused) {
            ASSERT_EQ(ch.ops.Messages().size(), 1u);
            EXPECT_EQ(ch.ops.Messages()[0].text,
                      "The measured data do not hold a point for every frequency of the sweep.");
            EXPECT_FALSE(ch.host.slots[0].shown);
            EXPECT_EQ(ch.line.working.s11.GetSize(), 0);
        } else {
            EXPECT_TRUE(ch.host.slots[0].shown);
            EXPECT_TRUE(ch.ops.Messages().empty());
        }
    }
    // The frequency list too.
    Channel ch;
    ch.Measure(Nrw());
    // Ten frequencies against a sweep of 51 points: the S-parameters are complete here, so only
    // the length of the list can cause the refusal.
    ch.line.sweep.frequencyList.SetSize(10);
    EXPECT_FALSE(ch.line.Calculate());
}

// Mode 3 runs the averaged, forward and reverse calculations in one Calculate, and the operator is
// to be asked once for the three. All three slots are then checked, since an estimate that reached
// only the first direction could leave the others on a wrong solution.
TEST(Drivers, EstimateIsAskedOnceForAllThreeDirections) {
    Channel ch;
    Scene s = Nrw();
    ch.Measure(s);
    ch.line.options.model = NRW;
    ch.line.options.verifyEstimate = 1;
    ch.Mode(3);
    ch.ops.AnswerEstimate(false, 0, 0); // Cancel keeps the computed estimate
    ASSERT_TRUE(ch.line.Calculate());
    EXPECT_EQ(ch.ops.Estimates().size(), 1u);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        ExpectRecovered(ch.host.slots[slot], s, 1e-8);
    }
    // The next calculation asks again.
    ch.ops.AnswerEstimate(false, 0, 0);
    ASSERT_TRUE(ch.line.Calculate());
    // The count runs over both calculations, so two means one question each; an estimate kept from
    // the first would leave it at one.
    EXPECT_EQ(ch.ops.Estimates().size(), 2u);
}

// Slots 1 and 2 are filled by NRW, then the model changes to one that has no forward or reverse
// result while the mode stays 3. The old directional results must go, or they would stand beside a
// slot 0 that belongs to another model.
TEST(Drivers, OneDirectionOfAReflectionOnlyModelClearsItsSlot) {
    Channel ch;
    Scene s = Nrw();
    ch.Measure(s);
    ch.line.options.model = NRW;
    ch.Mode(3);
    ASSERT_TRUE(ch.line.Calculate());
    ASSERT_TRUE(ch.host.slots[1].shown && ch.host.slots[2].shown);
    ch.line.options.model = SHORT_BACKED;
    ASSERT_TRUE(ch.line.Calculate());
    EXPECT_TRUE(ch.host.slots[0].shown);
    for (int slot : {1, 2}) {
        const CMyTrace& t = ch.host.slots[slot];
        EXPECT_FALSE(t.shown || t.hasData) << slot;
        EXPECT_EQ(t.eArray.GetSize(), 0) << slot;
        // Clearing takes the material away but keeps the frequency list at the full length of the
        // sweep.
        EXPECT_EQ(t.frequencies.GetSize(), s.points) << slot;
    }
    EXPECT_EQ(ch.line.results.calcForward.s11.GetSize(), 0);
}

// The place is 6 mm out, which turns S11 and S22 in opposite senses by 2 x beta x 6 mm each. In
// this guide beta is about 103 rad/m at 8.2 GHz and 221 rad/m at 12.4 GHz, so the two differ by
// about 2.5 rad at the bottom and 5.3 rad at the top. The half turn, 3.14 rad, is passed inside
// the sweep, so the correction has to follow the phase across it.
TEST(Drivers, AveragedCalculationFindsASampleOffItsPlace) {
    for (bool adjust : {false, true}) {
        SCOPED_TRACE(adjust);
        Channel ch;
        Scene s = Nrw();
        s.eps = {9.0, -0.1};
        s.mu = {1.0, 0.0};
        s.holderLength = 0.03;
        // Where the sample is and where the operator says it is: far enough apart for the two
        // reflections to differ by more than half a turn at the top of the band, where their
        // mean alone takes the wrong side.
        s.distance = 0.011;
        ch.Measure(s);
        // After Measure, so that the data keep the sample at 11 mm and only the driver is told 5
        // mm.
        ch.line.holder.distanceToSample = 0.005;
        ch.line.options.model = NRW;
        ch.line.corrections.adjustDistance = adjust;
        ASSERT_TRUE(ch.line.Calculate());
        const CMyTrace& slot = ch.host.slots[0];
        double worst = 0.0;
        for (int i = 0; i < s.points; ++i) {
            worst = std::max(worst, std::abs(slot.eArray[i].re - 9.0));
        }
        if (adjust) {
            EXPECT_LT(worst, 0.02);
        } else {
            // The run without the adjustment has to be clearly wrong; otherwise the misplacement
            // would be too small for the other run to prove anything.
            EXPECT_GT(worst, 0.2);
        }
    }
}

// The holder keeps its 20 mm length and 5 mm distance on purpose of the check: a driver that used
// them would spoil the result. At 75 GHz with no cutoff the phase constant is about 1572 rad/m, so
// moving a plane by 5 mm would turn a reflection by some 15.7 rad, far beyond the 1e-8 allowed.
TEST(Drivers, CorrugatedWaveguideMovesNoReferencePlane) {
    Channel ch;
    Scene s = Nrw();
    s.holder = kCorrugatedWaveguideHolder;
    s.fc = 0.0;
    s.fStart = 75e9;
    s.fStop = 110e9;
    s.thickness = 0.0008;
    ch.Measure(s); // data at the sample's faces whatever the holder length
    ch.line.options.model = NRW;
    ch.Mode(3);
    ASSERT_TRUE(ch.line.Calculate());
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        ExpectRecovered(ch.host.slots[slot], s, 1e-8);
    }
}

// With a null host there is no slot to look at, so the calculated set in the channel itself is the
// evidence that the calculation ran to its end.
TEST(Drivers, ChannelWithoutDocumentStillCalculates) {
    Channel ch;
    Scene s = Nrw();
    ch.Measure(s);
    ch.line.SetHost(nullptr);
    ch.line.options.model = NRW;
    EXPECT_TRUE(ch.line.Calculate());
    EXPECT_EQ(ch.line.results.calc.s11.GetSize(), s.points);
}

// A stored material of e = 4 - j0.1, u = 1.3 - j0.1 at count points, and the channel's slab.
struct StoredSlab {
    CData eps, mu;
    velloran::engine::SlabGeometry geometry;
};
// count is the number of points that have a material, points the number the geometry asks for.
// With count below points the last frequencies have none, which the recomputing test relies on.
// The loss is positive here because this is the stored form.
StoredSlab Stored(const Channel& ch, int count, int points) {
    StoredSlab out{{},
                   {},
                   {ch.line.holder.GetSampleThicknessM(), ch.line.holder.GetCutoffFrequencyHz(),
                    ch.line.sweep.frequencyList, points, ch.line.constants}};
    for (int i = 0; i < count; ++i) {
        out.eps.Add({4.0, 0.1});
        out.mu.Add({1.3, 0.1});
    }
    return out;
}

// The value 9999 in both parts marks a point without a solution. Point 1 has it in eps alone and
// point 3 in mu alone, so either one has to be enough to mark all four S-parameters, while the
// points between them are calculated as usual.
TEST(Drivers, CalculatedSetIsTheSlabOfTheResultAndMarksUnsolvedPoints) {
    Channel ch;
    Scene s = Nrw();
    s.points = 5;
    ch.Measure(s);
    StoredSlab stored = Stored(ch, s.points, s.points);
    stored.eps[1] = CComplex(9999.0, 9999.0);
    stored.mu[3] = CComplex(9999.0, 9999.0);
    const velloran::engine::SlabSParameters slab =
        velloran::engine::RecomputeSlabSParameters(stored.eps, stored.mu, stored.geometry);
    const CData &s11 = slab.s11, &s21 = slab.s21, &s12 = slab.s12, &s22 = slab.s22;
    for (int i = 0; i < s.points; ++i) {
        if (i == 1 || i == 3) {
            for (const CData* a : {&s11, &s21, &s12, &s22}) {
                EXPECT_EQ((*a)[i].re, 9999.0) << i;
                EXPECT_EQ((*a)[i].im, 9999.0) << i;
            }
            continue;
        }
        // The closed form takes the loss with a negative sign, so the stored 4 + j0.1 is passed as
        // 4 - j0.1.
        const TwoPort p = SlabTwoPort(ch.line.sweep.frequencyList[i], s.fc, s.thickness,
                                      {4.0, -0.1}, {1.3, -0.1});
        EXPECT_NEAR(std::abs(Channel::Get(s11, i) - p.s11), 0.0, 1e-12) << i;
        EXPECT_NEAR(std::abs(Channel::Get(s21, i) - p.s21), 0.0, 1e-12) << i;
        EXPECT_NEAR(std::abs(Channel::Get(s22, i) - p.s22), 0.0, 1e-12) << i;
        EXPECT_NEAR(std::abs(Channel::Get(s12, i) - p.s12), 0.0, 1e-12) << i;
    }
}

// The slab S-parameters into arrays that hold a longer earlier result: nothing of it stays.
TEST(Drivers, RecomputingIntoUsedArraysLeavesNothingOfTheirOldPoints) {
    Channel ch;
    Scene s = Nrw();
    s.points = 5;
    ch.Measure(s);
    const StoredSlab stored = Stored(ch, 3, s.points);
    velloran::engine::SlabSParameters slab;
    // Eight old points against a sweep of five and a material of three: the arrays have to shrink
    // to five, points 0 to 2 be calculated, and points 3 and 4 be overwritten with zero. The odd
    // value 7 + j7 would show up in any place left alone.
    for (CData* a : {&slab.s11, &slab.s21, &slab.s12, &slab.s22}) {
        for (int i = 0; i < 8; ++i) {
            a->Add({7.0, 7.0});
        }
    }
    velloran::engine::RecomputeSlabSParameters(stored.eps, stored.mu, stored.geometry, slab);
    for (const CData* a : {&slab.s11, &slab.s21, &slab.s12, &slab.s22}) {
        ASSERT_EQ(a->GetSize(), s.points);
        for (int i = 3; i < s.points; ++i) {
            EXPECT_EQ(Channel::Get(*a, i), cd(0.0, 0.0)) << i; // no material there
        }
    }
    for (int i = 0; i < 3; ++i) {
        const TwoPort p = SlabTwoPort(ch.line.sweep.frequencyList[i], s.fc, s.thickness,
                                      {4.0, -0.1}, {1.3, -0.1});
        EXPECT_NEAR(std::abs(Channel::Get(slab.s11, i) - p.s11), 0.0, 1e-12) << i;
        EXPECT_NEAR(std::abs(Channel::Get(slab.s21, i) - p.s21), 0.0, 1e-12) << i;
    }
}

// A channel calculated before, over arrays that keep their storage, ends exactly where a new
// channel calculating the same measurement ends; long sweeps take the workers' path.
TEST(Drivers, ACalculationOverAnEarlierOneEqualsAFreshOne) {
    for (int points : {51, 20001}) {
        SCOPED_TRACE(points);
        Scene first = Nrw();
        first.points = points;
        // Copied from the first scene, so both have the same number of points and the second
        // calculation fits into arrays of unchanged length, where leftovers are hardest to notice.
        Scene second = first;
        second.eps = {2.2, -0.03};
        second.mu = {1.0, 0.0};
        Channel used;
        used.Measure(first);
        used.line.options.model = NRW;
        ASSERT_TRUE(used.line.Calculate());
        used.Measure(second);
        ASSERT_TRUE(used.line.Calculate());
        Channel fresh;
        fresh.Measure(second);
        fresh.line.options.model = NRW;
        ASSERT_TRUE(fresh.line.Calculate());
        // Exact equality, not a tolerance: a trace of the first sample in the last digits counts
        // as a failure. The size test comes first because std::equal is given no end for the
        // second array.
        auto same = [](const CData& a, const CData& b) {
            return a.GetSize() == b.GetSize() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](CComplex x, CComplex y) {
                       return x.re == y.re && x.im == y.im;
                   });
        };
        EXPECT_TRUE(same(used.host.slots[0].eArray, fresh.host.slots[0].eArray));
        EXPECT_TRUE(same(used.host.slots[0].uArray, fresh.host.slots[0].uArray));
        const auto& u = used.line.results.calc;
        const auto& f = fresh.line.results.calc;
        EXPECT_TRUE(same(u.s11, f.s11) && same(u.s21, f.s21) && same(u.s12, f.s12) &&
                    same(u.s22, f.s22));
        EXPECT_TRUE(same(used.line.working.s11, fresh.line.working.s11));
        EXPECT_TRUE(same(used.line.working.s22, fresh.line.working.s22));
        EXPECT_TRUE(same(used.line.results.resultA, fresh.line.results.resultA));
        // And the material is the second sample's, not the first's.
        EXPECT_NEAR(used.host.slots[0].eArray[points / 2].re, 2.2, 1e-6);
    }
}

} // namespace
