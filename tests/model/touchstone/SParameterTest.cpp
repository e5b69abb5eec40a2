/*
 * Pins down the naming rules of S-parameters, the rules by which a set takes, finds and demands
 * them, and the number and text helpers of the readers. Names are built, parsed and turned into
 * their reciprocals, and the set uses those names as keys for its lookups. A set ties every
 * parameter to its number of frequency points, so the set test adds its points first and then
 * tries parameters of the wrong and the right length. The conversion tests compare with formulas
 * written out in place.
 */
#include "model/touchstone/SParameter.h"

#include "model/touchstone/SnPData.h"
#include "model/touchstone/TSParserException.h"
#include "model/touchstone/TouchstoneValues.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Each name in the first table is checked in both directions: MakeName must build it, and the
// constructor must split it into the same ports and prefix.
TEST(SParameter, Names) {
    struct Case {
        int i, j;
        const char* prefix;
        const char* name;
    };
    // Two single digits stand side by side, S21. Once either port reaches 10 an underscore parts
    // them, because S102 could not be told apart as 10, 2 or 1, 02.
    const Case cases[] = {{2, 1, "", "S21"},    {1, 1, "DD", "SDD11"}, {10, 2, "", "S10_2"},
                          {1, 12, "", "S1_12"}, {9, 9, "CC", "SCC99"}, {3, 10, "DS", "SDS3_10"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CSParameter::MakeName(c.i, c.j, c.prefix), c.name);
        CSParameter p(c.name);
        EXPECT_EQ(p.i, c.i) << c.name;
        EXPECT_EQ(p.j, c.j) << c.name;
        EXPECT_EQ(p.prefix, c.prefix) << c.name;
        EXPECT_EQ(p.GetName(), c.name);
        EXPECT_TRUE(p.values.IsEmpty());
    }
    struct Parse {
        const char* name;
        int i, j;
        const char* prefix;
    };
    // The prefix comes back in capitals whatever the input, and a port missing from the name comes
    // back as 0. Even a bare "S" parses.
    const Parse parses[] = {{"SDD12", 1, 2, "DD"}, {"sdc21", 2, 1, "DC"}, {"S10_2", 10, 2, ""},
                            {"S3", 3, 0, ""},      {"S", 0, 0, ""},       {"Sss34", 3, 4, "SS"}};
    for (const Parse& c : parses) {
        // Starting values that no case expects, so an output the parser leaves untouched is
        // noticed.
        int i = -1, j = -1;
        std::string prefix = "x";
        EXPECT_TRUE(CSParameter::ParseName(c.name, i, j, prefix));
        EXPECT_EQ(i, c.i) << c.name;
        EXPECT_EQ(j, c.j) << c.name;
        EXPECT_EQ(prefix, c.prefix) << c.name;
    }
    // The mode pair counts anywhere in the name and in either case.
    EXPECT_TRUE(CSParameter::IsMixedModeName("dc"));
    EXPECT_TRUE(CSParameter::IsMixedModeName("xSSx"));
    EXPECT_FALSE(CSParameter::IsMixedModeName("S21"));
    struct Reciprocal {
        const char *name, *reciprocal;
    };
    // Ports and mode letters swap together: SDC12 becomes SCD21. The leading S is not part of the
    // pair, so SSD13 has the modes S and D and becomes SDS31.
    const Reciprocal reciprocals[] = {{"S21", "S12"}, {"SDC12", "SCD21"}, {"S10_2", "S2_10"},
                                      {"S11", "S11"}, {"SDD21", "SDD12"}, {"SSD13", "SDS31"}};
    for (const Reciprocal& r : reciprocals)
        EXPECT_EQ(CSParameter::GetReciprocalName(r.name), r.reciprocal);
}

TEST(SnPData, AddLookupCopyAndRequire) {
    CSnPData set;
    for (int k = 0; k < 201; ++k)
        set.Add(1e9 + k * 1e6);
    auto short_ = std::make_unique<CSParameter>(2, 1, "");
    // 200 values against 201 points, one short, is enough for a refusal, and the set must be
    // unchanged after it.
    short_->values.SetSize(200);
    CSParameter* raw = short_.get();
    EXPECT_FALSE(set.Add(std::move(short_)));
    EXPECT_EQ(set.Lookup("S21"), nullptr);
    EXPECT_TRUE(set.GetParameters().empty());
    auto* keep = new CSParameter(2, 1, "");
    keep->values.SetSize(200);
    EXPECT_FALSE(set.Add(keep)); // refused: still the caller's
    keep->values.SetSize(201);
    // The object itself enters the set, not a copy: Lookup returns the same pointer, and `keep`
    // goes on being used below to change the value in the set.
    EXPECT_TRUE(set.Add(keep));
    EXPECT_EQ(set.Lookup("S21"), keep);
    (void)raw;

    auto s12 = std::make_unique<CSParameter>("S12");
    s12->values.SetSize(201);
    CSParameter* s12p = s12.get();
    ASSERT_TRUE(set.Add(std::move(s12)));
    keep->values[7] = CComplex(0.7, -0.1);
    CSnPData::CopyValues(*keep, *s12p);
    EXPECT_EQ(s12p->values[7].re, 0.7);
    // Its name is S21 like that of the source, so its 3 values must survive although the source
    // holds 201.
    CSParameter other(2, 1, "");
    other.values.SetSize(3);
    CSnPData::CopyValues(*keep, other);
    EXPECT_EQ(other.values.GetSize(), 3) << "same names: nothing happens";

    EXPECT_NO_THROW(set.Require({"S21", "S12"}));
    EXPECT_THROW(set.Require({"S21", "S11"}), TSParserException);
    // At this point the set has S21 and S12 but lacks S11 and S22; the loop below adds them and
    // the same call then succeeds.
    EXPECT_THROW(set.RequireSingleEnded(2), TSParserException);
    for (const char* name : {"S11", "S22"}) {
        auto p = std::make_unique<CSParameter>(name);
        p->values.SetSize(201);
        set.Add(std::move(p));
    }
    EXPECT_NO_THROW(set.RequireSingleEnded(2));
    s12p->values.SetSize(5); // shrunk after it was added
    // Lengths are checked again here and not just in Add, since a caller holding a pointer can
    // resize the values afterwards.
    EXPECT_THROW(set.RequireSingleEnded(2), TSParserException);
    CSnPData empty;
    // Nothing is asked for by name, yet a set without any points is refused.
    EXPECT_THROW(empty.Require({}), TSParserException);
}

TEST(TouchstoneValues, PairConversions) {
    // The conversions must use this shortened pi as well: with the full value the case {2, -135}
    // would be off by about 3e-15, beyond the 1e-15 allowed.
    const double pi15 = 3.14159265358979;
    struct Case {
        double a, b;
    };
    for (const Case& c : {Case{1, 0}, Case{0.5, 90}, Case{2, -135}, Case{0.1, 0.2}}) {
        const CComplex z = ComplexFromMagDeg(c.a, c.b);
        EXPECT_NEAR(z.re, c.a * std::cos(c.b * pi15 / 180), 1e-15);
        EXPECT_NEAR(z.im, c.a * std::sin(c.b * pi15 / 180), 1e-15);
        // The same first number now read as decibels: 2 means a magnitude of 10^(2/20), about
        // 1.259.
        const CComplex d = ComplexFromDbDeg(c.a, c.b);
        EXPECT_NEAR(std::hypot(d.re, d.im), std::pow(10, c.a / 20), 1e-14);
    }
    // The point lies in the second quadrant, so the angle needs the signs of both parts; the bare
    // ratio 1 / -1 would give -45 degrees.
    const CComplex ma = ComplexToMagDeg({-1, 1});
    EXPECT_NEAR(ma.re, std::numbers::sqrt2, 1e-15);
    EXPECT_NEAR(ma.im, 135.0, 1e-12);
    const CComplex db = ComplexToDbDeg({0.1, 0});
    EXPECT_NEAR(db.re, -20.0, 1e-12);
    EXPECT_EQ(db.im, 0.0);
    // The logarithm of zero has no finite value, so a zero magnitude is written as -120 dB, which
    // is 1e-6.
    const CComplex zero = ComplexToDbDeg({0, 0});
    EXPECT_NEAR(zero.re, -120.0, 1e-12);
}

// Each call replaces what the vector held. The separator counts as a whole string, pieces are
// trimmed of spaces and tabs, and empty pieces are dropped, so "yy----zz" split at "--" gives two
// pieces and not three.
TEST(TouchstoneValues, SplitString) {
    std::vector<std::string> out{"old"};
    SplitString("  a, b ,,c ,", ",", out);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "c"}));
    SplitString("1  2\t 3", " ", out);
    EXPECT_EQ(out, (std::vector<std::string>{"1", "2", "3"}));
    SplitString("xx--yy----zz", "--", out);
    EXPECT_EQ(out, (std::vector<std::string>{"xx", "yy", "zz"}));
    SplitString("   ", " ", out);
    EXPECT_TRUE(out.empty());
}

} // namespace
