#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParserException.h"
#include "tests/model/touchstone/TempFiles.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>

namespace {

using velloran::testing::FixturePath;
using velloran::testing::TempFiles;

constexpr double kRad = 3.14159265358979 / 180.0;

CComplex Value(const CSnPData& set, const std::string& name, int k) {
    const CSParameter* p = set.Lookup(name);
    if (!p) {
        ADD_FAILURE() << name << " missing";
        return {NAN, NAN};
    }
    if (p->values.GetSize() != set.GetSize())
        ADD_FAILURE() << name << " has " << p->values.GetSize() << " values";
    return p->values[k];
}

void ExpectValue(const CSnPData& set, const std::string& name, int k, double re, double im,
                 double tolerance = 1e-15) {
    const CComplex z = Value(set, name, k);
    EXPECT_NEAR(z.re, re, tolerance) << name << " at " << k;
    EXPECT_NEAR(z.im, im, tolerance) << name << " at " << k;
}

void Read(const char* fixture, CSnPData& set) {
    TS2Parser p;
    p.Read(FixturePath(fixture), set);
}

TEST(Touchstone2, TwoPortDataOrders) {
    struct Case {
        const char* file;
        const char* second; // the parameter of the second pair in a record
        const char* third;
    };
    for (const Case& c :
         {Case{"two_port_12_21.ts", "S12", "S21"}, Case{"two_port_21_12.ts", "S21", "S12"}}) {
        SCOPED_TRACE(c.file);
        CSnPData set;
        Read(c.file, set);
        ASSERT_EQ(set.GetSize(), 2);
        EXPECT_EQ(set[0], 1e9);
        EXPECT_EQ(set[1], 2e9);
        EXPECT_EQ(set.GetParameters().size(), 4u);
        for (int k = 0; k < 2; ++k) {
            const double s = k == 0 ? 1 : -1;
            ExpectValue(set, "S11", k, s * 0.11, s * 0.011);
            ExpectValue(set, c.second, k, s * 0.12, s * 0.012);
            ExpectValue(set, c.third, k, s * 0.21, s * 0.021);
            ExpectValue(set, "S22", k, s * 0.22, s * 0.022);
        }
    }
}

TEST(Touchstone2, TriangularMatricesAreCompletedByReciprocity) {
    {
        // Numbers separated by tabs, MA format: Sij = 0.ij at +-ij degrees.
        CSnPData set;
        Read("three_port_upper_tabs.ts", set);
        ASSERT_EQ(set.GetSize(), 2);
        EXPECT_EQ(set[1], 2e8);
        EXPECT_EQ(set.GetParameters().size(), 9u);
        for (int k = 0; k < 2; ++k) {
            for (int i = 1; i <= 3; ++i) {
                for (int j = 1; j <= 3; ++j) {
                    const int a = std::min(i, j), b = std::max(i, j);
                    const double mag = (10 * a + b) / 100.0;
                    const double deg = (k == 0 ? 1 : -1) * (10.0 * a + b);
                    ExpectValue(set, CSParameter::MakeName(i, j, ""), k, mag * std::cos(deg * kRad),
                                mag * std::sin(deg * kRad));
                }
            }
        }
    }
    {
        CSnPData set;
        Read("three_port_lower.ts", set);
        ASSERT_EQ(set.GetSize(), 1) << "noise data are not read";
        EXPECT_EQ(set[0], 5e9);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) {
                const int a = std::max(i, j), b = std::min(i, j);
                const double db = -(10.0 * a + b), deg = 10.0 * a + b;
                const double mag = std::pow(10.0, db / 20);
                ExpectValue(set, CSParameter::MakeName(i, j, ""), 0, mag * std::cos(deg * kRad),
                            mag * std::sin(deg * kRad), 1e-17);
            }
        }
    }
}

TEST(Touchstone2, MixedModeTwoPortGivesTheSingleEndedMatrix) {
    CSnPData set;
    TS2Parser p;
    p.Read(FixturePath("mixed_two_port.ts"), set);
    EXPECT_EQ(p.GetModeLabels(), (std::vector<std::string>{"D1", "C1"}));
    ASSERT_EQ(set.GetSize(), 2);
    // The single-ended matrices the fixture was made from.
    using C = std::complex<double>;
    const C s[2][2][2] = {{{C(0.11, 0.011), C(0.12, 0.012)}, {C(0.21, 0.021), C(0.22, 0.022)}},
                          {{C(-0.31, 0.5), C(0.4, -0.1)}, {C(0.05, 0.6), C(-0.7, -0.2)}}};
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                ExpectValue(set, CSParameter::MakeName(i + 1, j + 1, ""), k, s[k][i][j].real(),
                            s[k][i][j].imag(), 1e-15);
        // Forward transformation written out here: d = (1 - 2)/sqrt2, c = (1 + 2)/sqrt2.
        const C sdd = 0.5 * (s[k][0][0] - s[k][0][1] - s[k][1][0] + s[k][1][1]);
        const C sdc = 0.5 * (s[k][0][0] + s[k][0][1] - s[k][1][0] - s[k][1][1]);
        const C scd = 0.5 * (s[k][0][0] - s[k][0][1] + s[k][1][0] - s[k][1][1]);
        const C scc = 0.5 * (s[k][0][0] + s[k][0][1] + s[k][1][0] + s[k][1][1]);
        ExpectValue(set, "SDD11", k, sdd.real(), sdd.imag());
        ExpectValue(set, "SDC11", k, sdc.real(), sdc.imag());
        ExpectValue(set, "SCD11", k, scd.real(), scd.imag());
        ExpectValue(set, "SCC11", k, scc.real(), scc.imag());
    }
    EXPECT_NO_THROW(set.RequireSingleEnded(2));
}

TEST(Touchstone2, MixedModeFourPortNamesAndReciprocals) {
    CSnPData set;
    TS2Parser p;
    p.Read(FixturePath("mixed_four_port_upper.ts"), set);
    const std::vector<std::string> labels{"D1", "D2", "C1", "C2"};
    EXPECT_EQ(p.GetModeLabels(), labels);
    ASSERT_EQ(set.GetSize(), 1);
    EXPECT_EQ(set.GetParameters().size(), 16u) << "no single-ended set for four ports";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int a = std::min(r, c), b = std::max(r, c);
            const std::string name =
                CSParameter::MakeName(labels[r][1] - '0', labels[c][1] - '0',
                                      std::string(1, labels[r][0]) + labels[c][0]);
            ExpectValue(set, name, 0, a + b / 10.0, -1);
        }
    }
    ExpectValue(set, "SCD21", 0, 0.3, -1); // the reciprocal of SDC12
}

TEST(Touchstone2, Refusals) {
    struct Case {
        const char* file;
        const char* message;
        int code;
    };
    const char* incomplete = "Unable to read touchstone 2.0 file. Data may be incomplete.";
    const Case cases[] = {
        {"y_parameters.ts", "Only S parameters supported", 3},
        {"too_few_records.ts", incomplete, 0},
        {"mixed_bad_entry.ts", incomplete, 0},
        {"mixed_port_beyond_int.ts", incomplete, 0},
        // Both used to end in an empty set reported as success.
        {"version_missing.ts", "There is no valid data in this file", 0},
        {"no_network_data.ts", "There is no valid data in this file", 0},
    };
    for (const Case& c : cases) {
        CSnPData set;
        TS2Parser p;
        try {
            p.Read(FixturePath(c.file), set);
            ADD_FAILURE() << c.file << " accepted";
        } catch (const TSParserException& e) {
            EXPECT_EQ(e.message, c.message) << c.file;
            EXPECT_EQ(e.code, c.code) << c.file;
        }
    }
}

TEST(Touchstone2, RefusalsOfInlineFiles) {
    const std::string head = "[Version] 2.0\n# GHz S RI R 50\n";
    const char* incomplete = "Unable to read touchstone 2.0 file. Data may be incomplete.";
    struct Case {
        std::string text;
        const char* message;
        int code;
    };
    const Case cases[] = {
        {head + "[Reference] 50 75\n", incomplete, 0}, // before the number of ports
        {head + "[Number of Ports] 2\n[Reference] 50\n[Number of Frequencies] 1\n"
                "[Network Data]\n1 1 2 3 4 5 6 7 8\n",
         incomplete, 0},
        {head + "[Number of Ports] 2\n[Reference] 50 75 60\n", incomplete, 0},
        {head + "[Number of Ports] 2\n[Reference] 50 0\n", incomplete, 0},
        {head + "[Number of Ports] 2\n[Reference] 50 x\n",
         "Unable to read touchstone 2.0 file. Data may be incomplete.\nLine 4: \"x\" is not a "
         "number.",
         0},
        {"[Version] 2.0\n# GHz Z MA R 50\n", "Only S parameters supported", 3},
        {"[Version] 2.0\n# GHz H MA R 50\n", "Only S parameters supported", 3},
        {"[Version] 2.0\n# GHz G MA R 50\n", "Only S parameters supported", 3},
        {head + "[Number of Frequencies] 1\n[Network Data]\n1 1 2\n", incomplete, 0},
        {head + "[Number of Ports] 0\n", incomplete, 0},
        {head + "[Number of Ports] 300\n[Number of Frequencies] 0\n[Network Data]\n",
         "There is no valid data in this file", 0},
        {head + "[Number of Ports] 2\n[Number of Frequencies] 1\n[Mixed-Mode Order]\n"
                "[Network Data]\n1 1 2 3 4 5 6 7 8\n",
         incomplete, 0},
        {head + "[Number of Ports] 2\n[Number of Frequencies] 1\n[Mixed-Mode Order] D1,2\n"
                "[Network Data]\n1 1 2 3 4 5 6 7 8\n",
         incomplete, 0},
        {head + "[Number of Ports] 2\n[Number of Frequencies] 1\n[Mixed-Mode Order] D1,3 C1,3\n"
                "[Network Data]\n1 1 2 3 4 5 6 7 8\n",
         incomplete, 0},
        {head + "[Number of Ports] 2\n[Number of Frequencies] 1\n[Mixed-Mode Order] S1 S2\n"
                "[Network Data]\n1 1 2 3 4 5 6 7 8\n",
         incomplete, 0},
        {head + "[Number of Ports] 2\n[Number of Frequencies] 2\n[Network Data]\n"
                "1 1 2 3 4 5 6 7 8\n[Noise Data]\n2 1 2 3 4 5 6 7 8\n",
         incomplete, 0},
        {head + "[Number of Ports] 1\n[Number of Frequencies] 1\n[Network Data]\n1 1 2\n"
                "[Number of Frequencies] 2\n[Network Data]\n1 1 2\n2 1 2\n",
         incomplete, 0},
    };
    for (const Case& c : cases) {
        CSnPData set;
        TS2Parser p;
        try {
            p.ReadText(c.text, set);
            ADD_FAILURE() << "accepted:\n" << c.text;
        } catch (const TSParserException& e) {
            EXPECT_EQ(e.message, c.message) << c.text;
            EXPECT_EQ(e.code, c.code) << c.text;
        }
    }
}

// The option line's defaults (GHz, S, MA, R 50), its "R" for every port, and "[Reference]"
// with one resistance per port, on its own line or spread over the following ones.
TEST(Touchstone2, OptionDefaultsAndReferences) {
    const std::string data = "[Number of Frequencies] 1\n[Network Data]\n2 0.5 0 0 0 0 0 0.5 0\n";
    struct Row {
        std::string head;
        double hz;
        std::vector<double> ohms;
    } rows[] = {
        {"#\n[Number of Ports] 2\n", 2e9, {50, 50}},
        {"# MHz R 75\n[Number of Ports] 2\n", 2e6, {75, 75}},
        {"# MHz R 75\n[Number of Ports] 2\n[Reference] 60 40.5\n", 2e6, {60, 40.5}},
        {"# Hz\n[Number of Ports] 2\n[Reference]\n! ports 1 and 2\n25\n\n100\n", 2, {25, 100}},
        {"# S MA\n[Number of Ports] 2\n[reference] 75 75 ! both\n", 2e9, {75, 75}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.head);
        CSnPData set;
        TS2Parser().ReadText("[Version] 2.0\n" + row.head + data, set);
        ASSERT_EQ(set.GetSize(), 1);
        EXPECT_EQ(set[0], row.hz);
        ASSERT_NE(set.Lookup("S11"), nullptr);
        EXPECT_NEAR(set.Lookup("S11")->values[0].re, 0.5, 1e-15); // MA: magnitude 0.5 at 0
        EXPECT_EQ(set.references, row.ohms);
    }
}

TEST(Touchstone2, KeywordDetails) {
    // Data on the keyword line, CRLF ends, upper-case unit search, single-ended ports named
    // in a mixed-mode order of three.
    const std::string text = "! c\r\n[Version] 2.0\r\n#khz s db r 50\r\n[Number of Ports] 1\r\n"
                             "[Number of Frequencies] 2\r\n[Network Data] 1 0 90\r\n"
                             "2 -20 -90 ! c\r\n[End]\r\nnot read 1 2 3\r\n";
    CSnPData set;
    TS2Parser p;
    p.ReadText(text, set);
    EXPECT_EQ(p.GetVersion(), "2.0");
    ASSERT_EQ(set.GetSize(), 2);
    EXPECT_EQ(set[1], 2e3);
    ExpectValue(set, "S11", 0, std::cos(90 * kRad), std::sin(90 * kRad));
    ExpectValue(set, "S11", 1, 0.1 * std::cos(-90 * kRad), 0.1 * std::sin(-90 * kRad), 1e-16);

    const std::string three = "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 3\n"
                              "[Number of Frequencies] 1\n[Mixed-Mode Order] S3 D2,1 C2,1\n"
                              "[Network Data]\n1";
    std::string record = three;
    for (int n = 0; n < 9; ++n)
        record += " " + std::to_string(n) + " 0";
    CSnPData mixed;
    TS2Parser q;
    q.ReadText(record + "\n", mixed);
    EXPECT_EQ(q.GetModeLabels(), (std::vector<std::string>{"S1", "D2", "C2"}));
    ExpectValue(mixed, "SSS11", 0, 0, 0);
    ExpectValue(mixed, "SSD12", 0, 1, 0);
    ExpectValue(mixed, "SDC22", 0, 5, 0);
    ExpectValue(mixed, "SCC22", 0, 8, 0);
}

TEST_F(TempFiles, MissingFile) {
    CSnPData set;
    TS2Parser p;
    try {
        p.Read(dir_ / "none.ts", set);
        FAIL();
    } catch (const TSParserException& e) {
        EXPECT_EQ(e.message, "File does not exist.");
    }
}

} // namespace
