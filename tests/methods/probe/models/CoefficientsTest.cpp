// The built-in coefficient sets and the impedance-analyzer substitution.

#include "methods/probe/models/ProbeCoefficients.h"

#include <gtest/gtest.h>

namespace {

using velloran::probe::BuiltInCoefficients;
using velloran::probe::CoefficientSet;
using velloran::probe::IsImpedanceAnalyzer;
using velloran::probe::ProbeModel;
using velloran::probe::UsesSeriesModel;

// Pins the built-in coefficients to literal values and checks which set and which model a probe
// type and an instrument identification lead to. Same compares whole sets exactly, so the
// substitution tests show that one set replaces another entirely. The identification can change
// the set for types 2 and 3, and the model choice depends on the probe type and the seriesOnly
// flag.
bool Same(const CoefficientSet& a, const CoefficientSet& b) {
    return a.a0 == b.a0 && a.a == b.a;
}

TEST(ProbeCoefficients, SpotValuesOfEachSet) {
    // Dereferencing relies on types 0 to 3 having a set. Index n of the array holds coefficient n
    // + 1, as the failure messages below print it.
    const CoefficientSet t0 = *BuiltInCoefficients(0, "");
    const CoefficientSet t1 = *BuiltInCoefficients(1, "");
    const CoefficientSet t2 = *BuiltInCoefficients(2, "");
    const CoefficientSet t3 = *BuiltInCoefficients(3, "");
    EXPECT_EQ(t0.a0, 4.93536287577e-12);
    EXPECT_EQ(t0.a[0], 1.20639907451);
    EXPECT_EQ(t0.a[1], 0.0); // no term in the first power of s
    EXPECT_EQ(t0.a[28], -1.17979823194e-52);
    EXPECT_EQ(t1.a0, 3.83253203443e-12);
    EXPECT_EQ(t1.a[3], 0.000150700127369);
    EXPECT_EQ(t1.a[28], -1.98497819773e-54);
    EXPECT_EQ(t2.a0, 1e-12);
    EXPECT_EQ(t2.a[5], 0.003087205333311);
    EXPECT_EQ(t2.a[11], -3.1221421274981e-10);
    EXPECT_EQ(t3.a[0], -0.0006332166474429);
    EXPECT_EQ(t3.a[11], -1.2654808448717e-10);
    // The polynomial model reads six complex coefficients, a1 to a12, so the rest of these two
    // sets must be zero.
    for (int n = 12; n < 29; ++n) {
        EXPECT_EQ(t2.a[n], 0.0) << "a" << n + 1;
        EXPECT_EQ(t3.a[n], 0.0) << "a" << n + 1;
    }
}

TEST(ProbeCoefficients, ImpedanceAnalyzerGetsTheTypeOneSet) {
    const CoefficientSet t1 = *BuiltInCoefficients(1, "");
    // The model number counts wherever it stands in the text.
    for (const char* id : {"Z6630", "Keyword,Z6620-A,serial", "xxZ6630yy"}) {
        EXPECT_TRUE(IsImpedanceAnalyzer(id)) << id;
        EXPECT_TRUE(Same(*BuiltInCoefficients(2, id), t1)) << id;
        EXPECT_TRUE(Same(*BuiltInCoefficients(3, id), t1)) << id;
        // Types 0 and 1 ignore the analyzer.
        EXPECT_TRUE(Same(*BuiltInCoefficients(0, id), *BuiltInCoefficients(0, ""))) << id;
    }
    // Case matters and the number must be complete: a lower-case z or a missing last digit leaves
    // the type's own set in use.
    for (const char* id : {"z6630", "Z663", "ANALYZER,M5070,1"}) {
        EXPECT_FALSE(IsImpedanceAnalyzer(id)) << id;
        EXPECT_TRUE(Same(*BuiltInCoefficients(2, id), *BuiltInCoefficients(2, ""))) << id;
    }
}

TEST(ProbeCoefficients, OtherTypesHaveNoSet) {
    EXPECT_FALSE(BuiltInCoefficients(4, "").has_value());
    // An analyzer's name does not supply a set for a type that has none.
    EXPECT_FALSE(BuiltInCoefficients(-1, "Z6620").has_value());
}

TEST(ProbeCoefficients, ModelChoice) {
    ProbeModel m;
    for (int type : {0, 1, 2, 3}) {
        m.probeType = type;
        m.seriesOnly = false;
        // Types 0 and 1 use the series model by themselves; for types 2 and 3 the flag has to
        // force it.
        EXPECT_EQ(UsesSeriesModel(m), type < 2) << type;
        m.seriesOnly = true;
        EXPECT_TRUE(UsesSeriesModel(m)) << type;
    }
}

} // namespace
