// End to end through CLine::Calculate: measured S-parameters of a known material, built from
// closed forms in the test, come back as that material in the slots the mode asks for.

#include "tests/engine/line_drivers/Channel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace drivertest;

// One row of the parameterized suite. The two flags work both ways: they say which slots and sets
// must be filled, and the test demands that the others stay empty. The rows are filled by
// position, and since tolerance has no default after order, a row has to give the order even when
// it is 0; backing may be left out.
struct Case {
    Scene setup;
    int model;
    int order = 0;        // polynomialOrder for the fits
    double tolerance;     // relative to |eps| and |mu|
    bool directions;      // the forward and reverse drivers serve the model
    bool calculatedSet;   // the solved material's S-parameters are recomputed
    cd backing{0.0, 0.0}; // model 4: reflection of the backing alone
};

// Starting point for the coaxial rows. No cutoff is set, and eps and mu are left for the row to
// change. The 4 mm sample begins at 8 mm and ends at 12 mm, within the 30 mm holder.
Scene Coax(const char* name) {
    Scene s;
    s.name = name;
    s.holder = COAX;
    s.fStart = 1e9;
    s.fStop = 10e9;
    s.holderLength = 0.03;
    s.distance = 0.008;
    s.thickness = 0.004;
    return s;
}

// The sweep starts above the 6.557 GHz cutoff, as the drivers require; a row that moves one of the
// two has to keep that order.
Scene Waveguide(const char* name) {
    Scene s;
    s.name = name;
    s.holder = WAVEGUIDE;
    s.fc = 6.557e9;
    s.fStart = 8.2e9;
    s.fStop = 12.4e9;
    s.holderLength = 0.02;
    s.distance = 0.005;
    s.thickness = 0.003;
    return s;
}

Scene FreeSpace(const char* name) {
    Scene s;
    s.name = name;
    s.holder = FREESPACE;
    s.fStart = 2e9;
    s.fStop = 12e9;
    s.holderLength = 0.1;
    s.distance = 0.04;
    s.thickness = 0.003;
    return s;
}

// Takes the scene by value, changes the copy and returns it, so that a row can adjust a ready-made
// scene inside a single expression.
template <class F> Scene With(Scene s, F&& change) {
    change(s);
    return s;
}

// The coaxial gap uses the first four dimensions and the waveguide gap the last two; the rest stay
// zero. The coaxial pairs differ by 0.00006 on each side, the waveguide pair by 0.00036.
const Gap kCoaxGap{true, 0.00304, 0.00310, 0.00694, 0.00700, 0.0, 0.0};
const Gap kGuideGap{true, 0.0, 0.0, 0.0, 0.0, 0.01016, 0.0098};

// Sixteen rows written by hand cover gaps, port sections, long samples and dispersion; the loop at
// the end adds ten models in three holders, 30 more. A new model needs a row in that table, and an
// entry in the lists of magnetic models if its mu is solved.
std::vector<Case> Cases() {
    std::vector<Case> c;
    const cd magEps{3.0, -0.1}, magMu{1.6, -0.2};
    // The two port sections differ in length and material, so exchanging them in the de-embedding
    // would not go unnoticed. The second one is also slightly lossy.
    c.push_back({With(Coax("NRW coax, de-embedded port sections"),
                      [&](Scene& s) {
                          s.eps = magEps;
                          s.mu = magMu;
                          s.port1 = 0.002;
                          s.port1Eps = {2.1, 0.0};
                          s.port2 = 0.001;
                          s.port2Eps = {2.6, -0.01};
                          s.deembed = true;
                      }),
                 NRW, 0, 1e-8, true, true});
    // The expected material is always that of the sample itself, so in the gap rows the solver has
    // to take the effect of the air out again before the result can match.
    c.push_back({With(Waveguide("NRW waveguide, air gap"),
                      [&](Scene& s) {
                          s.eps = {4.0, -0.02};
                          s.mu = {1.3, -0.1};
                          s.gap = kGuideGap;
                      }),
                 NRW, 0, 2e-5, true, true});
    c.push_back({With(FreeSpace("NRW free space"),
                      [&](Scene& s) {
                          s.eps = {6.0, -0.5};
                          s.mu = {2.0, -0.3};
                      }),
                 NRW, 0, 1e-8, true, true});
    c.push_back({With(Coax("NRW coax, air gap"),
                      [&](Scene& s) {
                          s.eps = {2.5, -0.01};
                          s.gap = kCoaxGap;
                      }),
                 NRW, 0, 2e-5, true, true});
    c.push_back({With(Coax("NRW coax, air gap, magnetic"),
                      [&](Scene& s) {
                          s.eps = {3.0, -0.01};
                          s.mu = {1.6, -0.2};
                          s.gap = kCoaxGap;
                      }),
                 NRW, 0, 2e-5, true, true});
    // The precision model takes the air beside the sample as vacuum, so the sample fills it.
    c.push_back({With(Coax("precision coax"),
                      [&](Scene& s) {
                          s.eps = {2.5, -0.05};
                          s.holderLength = s.thickness;
                          s.distance = 0.0;
                      }),
                 NIST, 0, 1e-5, false, true});
    // Through 100 radians of sample near 5.3 GHz, up to 150 at the top.
    c.push_back({With(Coax("precision coax, 300 mm"),
                      [&](Scene& s) {
                          s.eps = {9.0, -0.009};
                          s.thickness = 0.3;
                          s.holderLength = s.thickness;
                          s.distance = 0.0;
                          s.fStop = 8e9;
                      }),
                 NIST, 0, 1e-5, false, true});
    c.push_back({With(Waveguide("fast waveguide, air gap"),
                      [&](Scene& s) {
                          s.eps = {4.0, -0.02};
                          s.gap = kGuideGap;
                      }),
                 FAST, 0, 2e-5, true, true});
    c.push_back({With(Coax("fast coax, port sections"),
                      [&](Scene& s) {
                          s.eps = {2.5, -0.05};
                          s.port1 = 0.002;
                          s.port1Eps = {2.1, 0.0};
                          s.port2 = 0.001;
                          s.port2Eps = {2.6, -0.01};
                          s.deembed = true;
                      }),
                 FAST, 0, 1e-5, true, true});
    c.push_back({With(Coax("short-backed coax"),
                      [&](Scene& s) {
                          s.eps = {4.0, -0.3};
                      }),
                 SHORT_BACKED, 0, 1e-6, false, false});
    // The one row that gives a backing: 0.3 + j0.4 has magnitude 0.5 and a phase of its own, so a
    // solver that took the backing for a short or for a match would miss the material.
    c.push_back({With(Waveguide("arbitrary-backed waveguide"),
                      [&](Scene& s) {
                          s.eps = {4.0, -0.3};
                      }),
                 ARB_BACKED, 0, 1e-6, false, false, cd(0.3, 0.4)});
    c.push_back({With(Coax("two thicknesses coax"),
                      [&](Scene& s) {
                          s.eps = {3.0, -0.1};
                          s.mu = {1.5, -0.1};
                          s.thickness = 0.002;
                      }),
                 TWO_THICKNESS, 0, 1e-6, false, false});
    c.push_back({With(FreeSpace("stack free space"),
                      [&](Scene& s) {
                          s.eps = {5.0, -0.4};
                          s.mu = {1.8, -0.2};
                          s.holderLength = 0.05;
                      }),
                 STACK, 0, 1e-6, true, false});
    c.push_back({With(Coax("polynomial mu and eps coax"),
                      [&](Scene& s) {
                          s.eps = magEps;
                          s.mu = magMu;
                          s.points = 101;
                      }),
                 POLY_UE, 0, 3e-4, true, true});
    // The real part of eps goes from 4.2 to an end value of 3.8 with the loss unchanged. The
    // expected value therefore differs from point to point, and a fit that returned one constant
    // would be up to 0.2 or more off, far outside 3e-4. This is also the one row with an order
    // other than 0.
    c.push_back({With(Waveguide("polynomial eps waveguide, linear"),
                      [&](Scene& s) {
                          s.eps = {4.2, -0.05};
                          s.dispersive = true;
                          s.epsEnd = {3.8, -0.05};
                          s.points = 101;
                      }),
                 POLY_E, 2, 3e-4, true, true});
    c.push_back({With(FreeSpace("HT free space"),
                      [&](Scene& s) {
                          s.eps = {2.6, -0.2206 * 0.1};
                          s.dispersive = true;
                          s.epsEnd = {2.5, -0.2206 * 0.1};
                          s.points = 101;
                      }),
                 HT_LOW_LOSS, 0, 1e-6, true, false});
    // Every model in each of the three holders, with the material of its kind.
    struct Kind {
        int model;
        const char* name;
        double tolerance;
        bool directions, calculatedSet;
    };
    const Kind kinds[] = {
        {NRW, "NRW", 1e-8, true, true},
        {NIST, "precision", 1e-5, false, true},
        {FAST, "fast", 1e-5, true, true},
        {SHORT_BACKED, "short-backed", 1e-6, false, false},
        {ARB_BACKED, "arbitrary-backed", 1e-6, false, false},
        {TWO_THICKNESS, "two thicknesses", 1e-6, false, false},
        {STACK, "stack", 1e-6, true, false},
        {POLY_UE, "polynomial mu and eps", 3e-4, true, true},
        {POLY_E, "polynomial eps", 3e-4, true, true},
        {HT_LOW_LOSS, "HT", 1e-6, true, false},
    };
    static std::vector<std::string> names; // the scenes keep pointers to their names
    // The scenes hold bare pointers into these strings. Room for all 30 is reserved up front,
    // because a growing vector moves its strings, and one that keeps its characters inside the
    // object would leave its scene with a dangling pointer. The static storage keeps them alive
    // after the function returns.
    names.reserve(3 * std::size(kinds));
    for (const Kind& kind : kinds) {
        for (int holder : {COAX, WAVEGUIDE, FREESPACE}) {
            names.push_back(std::string(kind.name) + " in every holder, " +
                            (holder == COAX        ? "coax"
                             : holder == WAVEGUIDE ? "waveguide"
                                                   : "free space"));
            Scene s = holder == COAX        ? Coax("")
                      : holder == WAVEGUIDE ? Waveguide("")
                                            : FreeSpace("");
            // Only now is the name set, from the string already in its final place; the scene was
            // built with an empty one.
            s.name = names.back().c_str();
            // This list has to agree with the one in ExpectMaterial. A model named here but not
            // there would be measured with mu = 1.4 - j0.1 and then expected to return 1.
            const bool magnetic = kind.model == NRW || kind.model == TWO_THICKNESS ||
                                  kind.model == STACK || kind.model == POLY_UE;
            s.eps = {3.5, -0.15};
            s.mu = magnetic ? cd(1.4, -0.1) : cd(1.0, 0.0);
            switch (kind.model) {
            case NIST: // the precision model takes the air beside the sample as vacuum
                s.holderLength = s.thickness;
                s.distance = 0.0;
                break;
            case TWO_THICKNESS:
                s.thickness = 0.002;
                break;
            case STACK:
                s.holderLength = std::max(s.holderLength, 0.02);
                break;
            case POLY_UE:
            case POLY_E:
                s.points = 101;
                break;
            case HT_LOW_LOSS:
                s.points = 101;
                // Replaces the eps set above for all models. Only the real part changes over the
                // sweep, from 3.0 to 2.8; the loss is the same at both ends.
                s.eps = {3.0, -0.2206 * 0.2};
                s.dispersive = true;
                s.epsEnd = {2.8, -0.2206 * 0.2};
                break;
            default:
                break;
            }
            // The backing is left at its default of zero, so the arbitrary-backed rows made here
            // have a backing that reflects nothing, unlike the hand-written row.
            c.push_back({s, kind.model, 0, kind.tolerance, kind.directions, kind.calculatedSet});
        }
    }
    return c;
}

void MeasureForModel(Channel& ch, const Case& k) {
    MeasureModel(ch, k.setup, k.model, k.backing);
}

void ExpectMaterial(const CMyTrace& slot, const Case& k, const char* where) {
    SCOPED_TRACE(where);
    const Scene& s = k.setup;
    ASSERT_TRUE(slot.shown && slot.hasData);
    ASSERT_EQ(slot.eArray.GetSize(), s.points);
    ASSERT_EQ(slot.uArray.GetSize(), s.points);
    ASSERT_EQ(slot.frequencies.GetSize(), s.points);
    const bool magnetic =
        k.model == NRW || k.model == TWO_THICKNESS || k.model == STACK || k.model == POLY_UE;
    for (int i = 0; i < s.points; ++i) {
        const cd eps = Stored(s.EpsAt(slot.frequencies[i]));
        // Models that do not solve for mu must still fill the array, with exactly the value of a
        // nonmagnetic material as the target.
        const cd mu = magnetic ? Stored(s.mu) : cd(1.0, 0.0);
        const cd e = Channel::Get(slot.eArray, i);
        const cd u = Channel::Get(slot.uArray, i);
        ASSERT_NEAR(e.real(), eps.real(), k.tolerance * std::abs(eps)) << "point " << i;
        ASSERT_NEAR(e.imag(), eps.imag(), k.tolerance * std::abs(eps)) << "point " << i;
        ASSERT_NEAR(u.real(), mu.real(), k.tolerance * std::abs(mu)) << "point " << i;
        ASSERT_NEAR(u.imag(), mu.imag(), k.tolerance * std::abs(mu)) << "point " << i;
    }
}

// The calculated set holds the S-parameters of the sample slab (before any air gap).
void ExpectCalculatedSet(const CLine& line, const CData& s11, const CData& s21, const CData& s12,
                         const CData& s22, const Case& k, double tolerance, const char* where) {
    SCOPED_TRACE(where);
    const Scene& s = k.setup;
    ASSERT_EQ(s11.GetSize(), s.points);
    ASSERT_EQ(s22.GetSize(), s.points);
    for (int i = 0; i < s.points; ++i) {
        const double f = line.sweep.frequencyList[i];
        // Shorter than the list in ExpectMaterial because the two-thickness and stack models are
        // expected to leave no calculated set and so do not come here.
        const bool magnetic = k.model == NRW || k.model == POLY_UE;
        const TwoPort p = SlabTwoPort(f, s.fc, s.thickness, s.EpsAt(f), magnetic ? s.mu : 1.0);
        EXPECT_NEAR(std::abs(Channel::Get(s11, i) - p.s11), 0.0, tolerance) << "point " << i;
        EXPECT_NEAR(std::abs(Channel::Get(s21, i) - p.s21), 0.0, tolerance) << "point " << i;
        // A uniform slab is the same from both sides, so S12 repeats S21 and S22 repeats S11. The
        // comparison is exact: equal values are expected, not merely close ones.
        EXPECT_EQ(s12[i].re, s21[i].re);
        EXPECT_EQ(s22[i].im, s11[i].im);
    }
}

bool Empty(const CData& a, const CData& b) {
    return a.GetSize() == 0 && b.GetSize() == 0;
}

class ModelCase : public ::testing::TestWithParam<Case> {};

// Mode 1 is the average alone, mode 2 the forward direction alone and mode 3 the average with both
// directions. Each mode is checked for what it fills and for what it must leave empty, in the
// slots and in the calculated sets.
TEST_P(ModelCase, EveryModeRecoversTheMaterialInItsSlotsOnly) {
    const Case& k = GetParam();
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        if (mode == 2 && !k.directions) {
            continue; // a forward-only calculation of these models solves nothing
        }
        // Built anew for each mode, so that a filled slot or set can only come from the
        // calculation under test, and an empty one was not filled by it.
        Channel ch;
        MeasureForModel(ch, k);
        ch.line.options.model = k.model;
        ch.line.options.polynomialOrder = k.order;
        ch.line.options.showFitStatistics = 0;
        ch.Mode(mode);
        ASSERT_TRUE(ch.line.Calculate());
        EXPECT_TRUE(ch.ops.Messages().empty());
        // Zero after the calculation means that each start of the wait cursor was matched by an
        // end.
        EXPECT_EQ(ch.ops.WaitCursorDepth(), 0);
        const CMyTrace* slots = ch.host.slots;
        // The set is derived from the solved material, so its limit is wider by ten: 1e-8 for the
        // material becomes 1e-7 for the S-parameters.
        const double setTolerance = 10.0 * k.tolerance;

        // Slot 0 is filled in every mode: with the average in modes 1 and 3, with the forward
        // result in mode 2.
        ExpectMaterial(slots[0], k, "slot 0");
        EXPECT_FALSE(slots[3].shown || slots[3].hasData);
        if (mode == 3 && k.directions) {
            ExpectMaterial(slots[1], k, "slot 1, forward");
            ExpectMaterial(slots[2], k, "slot 2, reverse");
        } else {
            // This covers modes 1 and 2, and also mode 3 for models without directions, where
            // asking for all three has to give the averaged result alone.
            EXPECT_FALSE(slots[1].shown || slots[1].hasData);
            EXPECT_FALSE(slots[2].shown || slots[2].hasData);
        }
        const CLine& l = ch.line;
        // The sets do not follow the slots. In mode 2 the forward material is in slot 0, yet its
        // S-parameters belong in calcForward, and calc has to be empty.
        const bool average = mode != 2;
        const bool forward = mode == 2 || (mode == 3 && k.directions);
        const bool reverse = mode == 3 && k.directions;
        if (k.calculatedSet && average) {
            ExpectCalculatedSet(l, l.results.calc.s11, l.results.calc.s21, l.results.calc.s12,
                                l.results.calc.s22, k, setTolerance, "averaged set");
        } else {
            EXPECT_TRUE(Empty(l.results.calc.s11, l.results.calc.s21));
        }
        if (k.calculatedSet && forward) {
            ExpectCalculatedSet(l, l.results.calcForward.s11, l.results.calcForward.s21,
                                l.results.calcForward.s12, l.results.calcForward.s22, k,
                                setTolerance, "forward set");
        } else {
            EXPECT_TRUE(Empty(l.results.calcForward.s11, l.results.calcForward.s21));
        }
        if (k.calculatedSet && reverse) {
            ExpectCalculatedSet(l, l.results.calcReverse.s11, l.results.calcReverse.s21,
                                l.results.calcReverse.s12, l.results.calcReverse.s22, k,
                                setTolerance, "reverse set");
        } else {
            EXPECT_TRUE(Empty(l.results.calcReverse.s11, l.results.calcReverse.s21));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllModels, ModelCase, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.setup.name; *p; ++p) {
                                 // Test names may hold only letters, digits and underscores, so
                                 // "NRW coax, air gap" becomes NRW_coax__air_gap. The names must
                                 // also stay distinct after this, which the words "in every
                                 // holder" ensure for the generated rows. The cast is needed
                                 // because isalnum is undefined for negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

} // namespace
