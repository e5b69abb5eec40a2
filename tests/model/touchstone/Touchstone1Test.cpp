#include "model/touchstone/TSParser.h"
#include "model/touchstone/TSParserException.h"
#include "platform/text/TextFile.h"
#include "tests/model/touchstone/TempFiles.h"
#include "tests/platform/text/DecimalCommaLocale.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using velloran::testing::TempFiles;

constexpr double kRad = 3.14159265358979 / 180.0;

CComplex Value(const CSnPData& set, const char* name, int k) {
    const CSParameter* p = set.Lookup(name);
    if (!p)
        ADD_FAILURE() << name << " missing";
    return p ? p->values[k] : CComplex(NAN, NAN);
}

// Expects the read of `text` to fail with `message` and `code`.
void ExpectRefused(int ports, const std::string& text, const std::string& message, int code = 0) {
    TSParser parser(ports);
    CSnPData set;
    try {
        parser.ReadText(text, set);
        ADD_FAILURE() << "accepted:\n" << text;
    } catch (const TSParserException& e) {
        EXPECT_EQ(e.message, message) << text;
        EXPECT_EQ(e.code, code) << text;
    }
}

TEST(Touchstone1, TwoPortRecordOrderAndNumberFormats) {
    const std::string data = "100 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8\n";
    {
        TSParser p(2);
        CSnPData set;
        p.ReadText("# MHz S RI R 50\n" + data, set);
        ASSERT_EQ(set.GetSize(), 1);
        EXPECT_EQ(set[0], 1e8);
        struct Pair {
            const char* name;
            double re, im;
        };
        for (const Pair& p : {Pair{"S11", 0.1, 0.2}, Pair{"S21", 0.3, 0.4}, Pair{"S12", 0.5, 0.6},
                              Pair{"S22", 0.7, 0.8}}) {
            EXPECT_EQ(Value(set, p.name, 0).re, p.re) << p.name;
            EXPECT_EQ(Value(set, p.name, 0).im, p.im) << p.name;
        }
        EXPECT_EQ(set.GetParameters().size(), 4u);
    }
    {
        TSParser p(2);
        CSnPData set;
        p.ReadText("# GHZ S MA R 50\n" + data, set);
        EXPECT_EQ(set[0], 1e11);
        EXPECT_NEAR(Value(set, "S11", 0).re, 0.1 * std::cos(0.2 * kRad), 1e-16);
        EXPECT_NEAR(Value(set, "S11", 0).im, 0.1 * std::sin(0.2 * kRad), 1e-16);
        EXPECT_NEAR(Value(set, "S22", 0).re, 0.7 * std::cos(0.8 * kRad), 1e-16);
    }
    {
        TSParser p(2);
        CSnPData set;
        p.ReadText("# GHZ S DB R 50\n" + data, set);
        EXPECT_NEAR(std::hypot(Value(set, "S11", 0).re, Value(set, "S11", 0).im),
                    std::pow(10.0, 0.1 / 20), 1e-15);
    }
    struct Unit {
        const char* line;
        double factor;
    };
    for (const Unit& u : {Unit{"# hz s ri", 1}, Unit{"# KHz S RI", 1e3}, Unit{"#MHZ S RI", 1e6},
                          Unit{"#  GHz   S   RI   R     50.00 ", 1e9}}) {
        TSParser p(2);
        CSnPData set;
        p.ReadText(std::string(u.line) + "\n2 1 0 0 0 0 0 1 0\n", set);
        EXPECT_EQ(set[0], 2 * u.factor) << u.line;
    }
}

TEST(Touchstone1, LayoutQuirks) {
    struct Case {
        const char* what;
        int ports;
        std::string text;
    };
    // The same two records, 1 GHz (S11 .. S22 = 1+2j .. 7+8j) and 2 GHz (the negatives),
    // written in many layouts.
    const Case cases[] = {
        {"blanks", 2, "# GHz S RI R 50\n1 1 2 3 4 5 6 7 8\n2 -1 -2 -3 -4 -5 -6 -7 -8\n"},
        {"tabs and CRLF", 2,
         "# GHz S RI R 50\r\n1\t1\t2\t3\t4\t5\t6\t7\t8\r\n2\t-1\t-2\t-3\t-4\t-5\t-6\t-7\t-8\r\n"},
        {"comments and blank lines everywhere", 2,
         "! head\n\n! # this comment names no option\n# GHz S RI R 50 ! trailing\n!\n"
         "1 1 2 3 4 5 6 7 8 ! the first record\n\n   ! indented comment\n"
         "2 -1 -2 -3 -4 -5 -6 -7 -8\n"},
        {"a record across lines", 2,
         "# GHz S RI R 50\n1 1 2 3 4\n 5 6 7 8\n2 -1 -2\n-3 -4 -5 -6 -7 -8\n"},
        {"comments inside a record", 2,
         "# GHz S RI R 50\n1 1 2 3 4 ! S11 S21\n 5 6 7 8 ! S12 S22\n"
         "2 -1 -2 -3 -4 !\n-5 -6 -7 -8\n"},
        {"data lines before the option line are not read", 2,
         "0.5 9 9 9 9 9 9 9 9\n# GHz S RI R 50\n1 1 2 3 4 5 6 7 8\n2 -1 -2 -3 -4 -5 -6 -7 -8\n"},
        {"a second option line is ignored", 2,
         "# GHz S RI R 50\n1 1 2 3 4 5 6 7 8\n# MHz S MA R 50\n2 -1 -2 -3 -4 -5 -6 -7 -8\n"},
        {"noise parameters after the network data", 2,
         "# GHz S RI R 50\n1 1 2 3 4 5 6 7 8\n2 -1 -2 -3 -4 -5 -6 -7 -8\n"
         "! noise\n1.5 0.5 0.1 134 0.11\n1.8 0.6 0.1 135 0.12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSParser p(c.ports);
        CSnPData set;
        p.ReadText(c.text, set);
        ASSERT_EQ(set.GetSize(), 2);
        EXPECT_EQ(set[0], 1e9);
        EXPECT_EQ(set[1], 2e9);
        const char* names[] = {"S11", "S21", "S12", "S22"};
        for (int n = 0; n < 4; ++n) {
            for (int k = 0; k < 2; ++k) {
                const double sign = k == 0 ? 1 : -1;
                EXPECT_EQ(Value(set, names[n], k).re, sign * (1 + 2 * n)) << names[n] << k;
                EXPECT_EQ(Value(set, names[n], k).im, sign * (2 + 2 * n)) << names[n] << k;
            }
        }
    }
}

TEST(Touchstone1, MultiPortMatricesAreReadRowByRow) {
    // Three ports, each row of the matrix on its own line; value of Sij = i + j/10.
    std::string text = "# Hz S RI R 50\n";
    for (int k = 1; k <= 2; ++k) {
        text += std::to_string(k);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j)
                text +=
                    " " + std::to_string(i) + "." + std::to_string(j) + " -" + std::to_string(k);
            text += "\n";
        }
    }
    TSParser p(3);
    CSnPData set;
    p.ReadText(text, set);
    ASSERT_EQ(set.GetSize(), 2);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            const std::string name = CSParameter::MakeName(i, j, "");
            EXPECT_NEAR(Value(set, name.c_str(), 1).re, i + j / 10.0, 1e-15) << name;
            EXPECT_EQ(Value(set, name.c_str(), 1).im, -2) << name;
        }
    TSParser one(1);
    CSnPData s1;
    one.ReadText("# GHz S MA R 50\n1 0.5 90\n", s1);
    EXPECT_NEAR(Value(s1, "S11", 0).im, 0.5, 1e-15);
}

// What the option line leaves out is the Touchstone default: GHz, S, MA, R 50; "R" sets
// every port's reference.
TEST(Touchstone1, OptionLineDefaultsAndReference) {
    const std::string record = "2 0.5 90 0.25 -90 0.25 -90 0.5 180\n";
    struct Row {
        const char* option;
        double hz;    // of the record's frequency 2
        CComplex s11; // 0.5, 90 read in the format taken
        double ohms;
    } rows[] = {
        {"#", 2e9, {0.0, 0.5}, 50},
        {"# MHz", 2e6, {0.0, 0.5}, 50},
        {"# S MA R 50", 2e9, {0.0, 0.5}, 50},
        {"# GHz S R 50", 2e9, {0.0, 0.5}, 50},
        {"# S RI", 2e9, {0.5, 90}, 50},
        {"# kHz DB", 2e3, {0.0, std::pow(10.0, 0.5 / 20)}, 50},
        {"# Hz S RI R 75", 2, {0.5, 90}, 75},
        {"# R 75.5 RI MHz", 2e6, {0.5, 90}, 75.5},
        {"#ghz s ri r 1e2", 2e9, {0.5, 90}, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        TSParser p(2);
        CSnPData set;
        p.ReadText(std::string(row.option) + "\n" + record, set);
        ASSERT_EQ(set.GetSize(), 1);
        EXPECT_EQ(set[0], row.hz);
        EXPECT_NEAR(Value(set, "S11", 0).re, row.s11.re, 1e-14);
        EXPECT_NEAR(Value(set, "S11", 0).im, row.s11.im, 1e-14);
        EXPECT_EQ(set.references, (std::vector<double>{row.ohms, row.ohms}));
    }
    // An "R" without a positive real number after it (scikit-rf writes complex ones): the
    // numbers are read, the reference is unknown.
    for (const char* option : {"# GHz S RI R", "# GHz S RI R (50+50j)", "# GHz S RI R -50",
                               "# GHz S RI R 0", "# R inf GHz S RI", "# R nan"}) {
        SCOPED_TRACE(option);
        TSParser p(2);
        CSnPData set;
        p.ReadText(std::string(option) + "\n" + record, set);
        ASSERT_EQ(set.GetSize(), 1);
        ASSERT_EQ(set.references.size(), 2u);
        EXPECT_TRUE(std::isnan(set.references[0]) && std::isnan(set.references[1]));
    }
}

TEST(Touchstone1, Refusals) {
    const std::string header = "Unable to read SnP file.Unable to detect a valid header line.";
    const std::string incomplete = "Unable to read SnP file. Data may be incomplete.";
    ExpectRefused(2, "1 1 2 3 4 5 6 7 8\n", header);
    ExpectRefused(2, "", header);
    ExpectRefused(2, "! # GHz S RI R 50\n1 1 2 3 4 5 6 7 8\n", header);
    ExpectRefused(2, "# GHz S RI R 50\n", "There is no valid data in this file");
    ExpectRefused(2, "# GHz S RI R 50\n! only comments\n\n", "There is no valid data in this file");
    ExpectRefused(2, "# GHz S RI R 50\n1 1 2 3 4 5 6 7 8\n2 1 2 3 4 5 6 7 8\n3 1 2 3 4 5 6\n",
                  incomplete);
    ExpectRefused(2, "# GHz S RI R 50\n1 1 2 3 4 5 6 7\n", incomplete);
    ExpectRefused(2, "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 2\n1 1 2 3 4 5 6 7 8\n",
                  "Invalid Touchstone file.\n");
    ExpectRefused(3, "# GHz S RI R 50\n1 1 2 3 4 5 6 7 8\n", incomplete);
    // Other parameter kinds are never taken for S-parameters.
    for (const char* kind : {"Y", "Z", "H", "G", "y", "z"}) {
        ExpectRefused(2, std::string("# GHz ") + kind + " RI R 50\n1 1 2 3 4 5 6 7 8\n",
                      "Only S parameters supported", 3);
    }
}

TEST_F(TempFiles, ReadingFromFiles) {
    TSParser p(2);
    CSnPData set;
    try {
        p.Read(dir_ / "missing.s2p", set);
        FAIL();
    } catch (const TSParserException& e) {
        EXPECT_EQ(e.message, "File does not exist.");
        EXPECT_EQ(e.code, 0);
    }
    const auto path = Write("a.s2p", "# GHz S RI R 50\r\n1 1 2 3 4 5 6 7 8\r\n");
    p.Read(path, set);
    EXPECT_EQ(set.GetSize(), 1);
    EXPECT_THROW(p.Read(dir_, set), velloran::text::FileError) << "a folder is no file";
}

// The bytes of a written two-port file, assembled from the layout rules.
TEST_F(TempFiles, WrittenFileIsByteExact) {
    setenv("TZ", "UTC", 1);
    tzset();
    CSnPData set;
    set.Add(1e9);
    set.Add(2.5e9);
    const CComplex values[4][2] = {{{0.5, -0.5}, {-12.25, 170}},
                                   {{-3, 45}, {0, 0}},
                                   {{1e-300, -1e300}, {7, -7}},
                                   {{-0.125, 1}, {2, -3}}};
    const char* names[] = {"S11", "S21", "S12", "S22"};
    for (int n = 0; n < 4; ++n) {
        auto p = std::make_unique<CSParameter>(names[n]);
        p->values.Add(values[n][0]);
        p->values.Add(values[n][1]);
        ASSERT_TRUE(set.Add(std::move(p)));
    }
    TSFileHeader h;
    h.instrumentId = "  Analyzer \xC2\xB5"
                     "A1,SN 42  ";
    h.date = 1700000000; // Tuesday, 14 November 2023, 22:13:20 UTC
    h.commentLines = {"first comment", "  second  "};
    h.dataFormat = 1;
    h.frequencyUnit = "GHz";
    h.portCount = 2;
    h.ports = {3, 4};
    const auto path = dir_ / "out.s2p";
    TSParser parser(2);
    parser.Write(path, h, set);

    const std::string b20(20, ' '), b25(25, ' '), b35(35, ' ');
    std::string want;
    want += "! Analyzer \xB5"
            "A1,SN 42\r\n";
    want += "! Date: Tuesday, November 14, 2023 22:13:20\r\n";
    want += "! first comment\r\n";
    want += "! second\r\n";
    want += "!\r\n";
    want += "# GHz S DB R 50.00\r\n";
    want += "!\r\n";
    want += "! FREQ" + b20;
    for (const char* title : {"S33", "S43", "S34", "S44"})
        want += b20 + title + b35;
    want += "\r\n!\r\n";
    want += "!" + b25;
    for (int n = 0; n < 4; ++n)
        want += "       DB                        ANG                      ";
    want += "\r\n";
    auto first = [](const char* text, bool negative) {
        return std::string(text) + std::string(negative ? 11 : 12, ' ');
    };
    auto second = [](const char* text, bool negative) {
        return std::string(text) + std::string(negative ? 15 : 16, ' ');
    };
    want += "1.00000000e+000" + std::string(11, ' ');
    want += first("5.00000000e-001", false) + second("-5.00000000e-001", true);
    want += first("-3.00000000e+000", true) + second("4.50000000e+001", false);
    want += first("1.00000000e-300", false) + second("-1.00000000e+300", true);
    want += first("-1.25000000e-001", true) + second("1.00000000e+000", false);
    want += "\r\n";
    want += "2.50000000e+000" + std::string(11, ' ');
    want += first("-1.22500000e+001", true) + second("1.70000000e+002", false);
    want += first("0.00000000e+000", false) + second("0.00000000e+000", false);
    want += first("7.00000000e+000", false) + second("-7.00000000e+000", true);
    want += first("2.00000000e+000", false) + second("-3.00000000e+000", true);
    want += "\r\n";
    EXPECT_EQ(Slurp(path), want);

    // Read back (DB pairs) and compare with the closed form.
    CSnPData back;
    TSParser reader(2);
    reader.Read(path, back);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[1], 2.5e9);
    const CComplex s11 = back.Lookup("S11")->values[0];
    EXPECT_NEAR(s11.re, std::pow(10, 0.5 / 20) * std::cos(-0.5 * kRad), 1e-15);
}

TEST_F(TempFiles, WriterFormsAndRefusals) {
    setenv("TZ", "UTC", 1);
    tzset();
    CSnPData set;
    set.Add(1e6);
    auto s11 = std::make_unique<CSParameter>("S11");
    s11->values.Add({0.25, 0.5});
    set.Add(std::move(s11));
    TSFileHeader h;
    h.dataFormat = 2;
    h.frequencyUnit = "kHz";
    h.portCount = 1;
    TSParser one(1);
    const std::string text = one.Format(h, set);
    EXPECT_NE(text.find("\r\n# kHz S RI R 50.00\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("! FREQ" + std::string(40, ' ') + "S11" + std::string(25, ' ') + "\t\t  \r\n"),
        std::string::npos)
        << "without a port list the file's own port numbers are used";
    EXPECT_NE(text.find("       REAL                      IMAG                     \r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n1.00000000e+003" + std::string(11, ' ') + "2.50000000e-001"),
              std::string::npos);
    EXPECT_EQ(text.find("\n!\r\n# kHz"), std::string::npos) << "no '!' line without comments";
    h.dataFormat = 0;
    EXPECT_NE(one.Format(h, set).find("# kHz S MA R 50.00\r\n"), std::string::npos);

    // A set without its full matrix is refused and nothing is written.
    TSParser two(2);
    const auto path = dir_ / "x.s2p";
    Write("x.s2p", "old contents");
    EXPECT_THROW(two.Write(path, h, set), TSParserException);
    EXPECT_EQ(Slurp(path), "old contents");
}

TEST_F(TempFiles, IndependentOfTheProcessLocale) {
    velloran::testing::DecimalCommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma here";
    TSParser p(2);
    CSnPData set;
    p.ReadText("# GHz S MA R 50\n1.5 0.25 90.5 0.5 1 1 1 1 1\n", set);
    EXPECT_EQ(set[0], 1.5e9);
    EXPECT_NEAR(Value(set, "S11", 0).im, 0.25 * std::sin(90.5 * kRad), 1e-16);
    TSFileHeader h;
    h.dataFormat = 2;
    const std::string text = p.Format(h, set);
    const std::string data = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
    EXPECT_EQ(data.substr(0, 15), "1.50000000e+009");
    EXPECT_EQ(data.find(','), std::string::npos) << data;
}

} // namespace
