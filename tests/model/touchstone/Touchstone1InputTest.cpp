// Malformed and unusual version 1 files: what is refused (naming the line), what is read in
// full, and that a refused file leaves the caller's set as it was.

#include "model/touchstone/TSParser.h"
#include "model/touchstone/TSParserException.h"
#include "tests/model/touchstone/TempFiles.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using velloran::testing::TempFiles;

const std::string kHead = "# GHz S RI R 50\n";
// A two-port record is nine numbers: the frequency and four pairs. The second record negates the
// values of the first, so data assigned to the wrong record shows by its sign.
const std::string kRecord1 = "1 1 2 3 4 5 6 7 8\n";
const std::string kRecord2 = "2 -1 -2 -3 -4 -5 -6 -7 -8\n";
// Starts the messages that name a line; a record cut short has a message of its own without it.
const std::string kInvalid = "Invalid Touchstone file.\n";

TEST_F(TempFiles, MalformedVersion1FilesAreRefusedNamingTheLine) {
    struct Case {
        const char* what;
        int ports;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"a word", 2, kHead + kRecord1 + "2 1 2 abc 4 5 6 7 8\n",
         kInvalid + "Line 3: \"abc\" is not a number."},
        {"a decimal comma", 2, kHead + "1 1 0,5 3 4 5 6 7 8\n",
         kInvalid + "Line 2: \"0,5\" is not a number."},
        {"a number with a tail", 2, kHead + "1 1 2 3 4 5 6 7 0.1x\n",
         kInvalid + "Line 2: \"0.1x\" is not a number."},
        {"a stray option marker inside a record", 2, kHead + "1 1 2 3 4 # 5 6 7 8\n",
         kInvalid + "Line 2: \"#\" is not a number."},
        {"an exponent without digits", 1, kHead + "1 0.5 1e\n",
         kInvalid + "Line 2: \"1e\" is not a number."},
        {"two signs", 1, kHead + "1 +-0.5 1\n", kInvalid + "Line 2: \"+-0.5\" is not a number."},
        {"text after a complete record", 2, kHead + "1 1 2 3 4 5 6 7 8 end\n",
         kInvalid + "Line 2: \"end\" is not a number."},
        {"lines are counted from the top, comments and blank lines too", 3,
         "! made by hand\n\n# Hz S MA R 50\n! row by row\n1 1 0 1 0 1 0\n1 0 1 0 1 0\n"
         "1 0 1 0 x 0\n",
         kInvalid + "Line 7: \"x\" is not a number."},
        {"a long token is shortened", 1, kHead + "1 0.5 " + std::string(100, 'z') + "\n",
         kInvalid + "Line 2: \"" + std::string(40, 'z') + "...\" is not a number."},
        {"network data after the noise parameters", 2,
         kHead + kRecord1 + kRecord2 + "1.5 0.5 0.1 134 0.11\n3 1 2 3 4 5 6 7 8\n",
         kInvalid + "Line 5: 9 numbers where a noise record holds 5."},
        {"a word in the noise parameters", 2, kHead + kRecord1 + kRecord2 + "1.5 0.5 0.1 1x 0.11\n",
         kInvalid + "Line 4: \"1x\" is not a number."},
        {"a record cut short before the next one", 2,
         kHead + kRecord1 + "2 1 2 3 4 5 6 7\n3 1 2 3 4 5 6 7 8\n",
         "Unable to read SnP file. Data may be incomplete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name stays .s2p for the one-port and three-port cases too, since the reader takes
        // the port count from its constructor and not from the extension.
        const auto path = Write("malformed.s2p", c.text);
        CSnPData set;
        try {
            TSParser(c.ports).Read(path, set);
            ADD_FAILURE() << "accepted:\n" << c.text;
        } catch (const TSParserException& e) {
            // The whole text is compared, so a wrong line number or a differently quoted token
            // fails as well as a wrong reason.
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.code, 0);
        }
        // Nothing of a refused file reaches the caller.
        EXPECT_EQ(set.GetSize(), 0);
        EXPECT_TRUE(set.GetParameters().empty());
    }
}

// Records are delimited by counting numbers, not by line ends: 18 numbers on a line are two
// two-port records, and a record may begin at the end of one line and go on in the next.
TEST(Touchstone1, EveryRecordIsRead) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<double> frequencies; // GHz
    };
    // The noise case ends in two lines of five numbers, the first at 0.5 below the last frequency
    // of 1; its two expected frequencies show that noise records do not become points.
    const Case cases[] = {
        {"two records on one line",
         kHead + "1 1 2 3 4 5 6 7 8 2 -1 -2 -3 -4 -5 -6 -7 -8\n",
         {1, 2}},
        {"a record ending where the next one starts",
         kHead + "1 1 2 3 4 5 6 7 8 2 -1 -2\n"
                 "-3 -4 -5 -6 -7 -8\n",
         {1, 2}},
        // A falling frequency starts the noise parameters only on a line of five numbers.
        {"a falling frequency in full records",
         kHead + "2 1 2 3 4 5 6 7 8\n" + "1 -1 -2 -3 -4 -5 -6 -7 -8\n",
         {2, 1}},
        {"noise parameters after falling records",
         kHead + "2 1 2 3 4 5 6 7 8\n" + "1 -1 -2 -3 -4 -5 -6 -7 -8\n" +
             "0.5 0.5 0.1 134 0.11\n0.9 0.6 0.1 135 0.12\n",
         {2, 1}},
        {"signed numbers", kHead + "+1 +1 2 3 4 5 6 7 8\n2 -1 -2 -3 -4 -5 -6 -7 -8\n", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSnPData set;
        TSParser(2).ReadText(c.text, set);
        ASSERT_EQ(set.GetSize(), static_cast<int>(c.frequencies.size()));
        for (int k = 0; k < set.GetSize(); ++k) {
            EXPECT_EQ(set[k], c.frequencies[static_cast<std::size_t>(k)] * 1e9) << k;
            // Every case keeps the pattern 1 to 8 in its first record and the negated numbers in
            // its second, also where the frequencies fall.
            const double sign = k == 0 ? 1 : -1;
            const char* names[] = {"S11", "S21", "S12", "S22"};
            // The names are in file order, so the n-th pair is (1 + 2n, 2 + 2n): S12 is n = 2 and
            // must be 5 and 6, or -5 and -6 in the second record.
            for (int n = 0; n < 4; ++n) {
                const CComplex z = set.Lookup(names[n])->values[k];
                EXPECT_EQ(z.re, sign * (1 + 2 * n)) << names[n] << " at " << k;
                EXPECT_EQ(z.im, sign * (2 + 2 * n)) << names[n] << " at " << k;
            }
        }
    }
}

// 600000 numbers without a line break, in one-port records of three: record 3 reads "3 3 -3". The
// reader has to cope with a line of any such length and still find where each record starts.
TEST(Touchstone1, TwoHundredThousandRecordsOnOneLine) {
    constexpr int kRecords = 200000;
    std::string text = "# Hz S RI R 50\n";
    for (int k = 1; k <= kRecords; ++k)
        text += std::to_string(k) + " " + std::to_string(k) + " -" + std::to_string(k) + " ";
    text += "\n";
    CSnPData set;
    TSParser(1).ReadText(text, set);
    ASSERT_EQ(set.GetSize(), kRecords);
    const CSParameter* s11 = set.Lookup("S11");
    ASSERT_NE(s11, nullptr);
    // The first two, the middle and the last record are enough to show a shift or a loss on the
    // way. Indices start at 0 and records at 1, hence k + 1, and whole numbers of this size are
    // exact in a double, so equality can be asked for.
    for (int k : {0, 1, kRecords / 2, kRecords - 1}) {
        EXPECT_EQ(set[k], k + 1.0);
        EXPECT_EQ(s11->values[k].re, k + 1.0);
        EXPECT_EQ(s11->values[k].im, -(k + 1.0));
    }
}

} // namespace
