// Malformed and unusual version 2.0 files: what is refused (naming the line where there is
// one), what other programs write and must be read, and that a refused file leaves the
// caller's set as it was.

#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParserException.h"
#include "tests/model/touchstone/TempFiles.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using velloran::testing::TempFiles;

const std::string kIncomplete = "Unable to read touchstone 2.0 file. Data may be incomplete.";
const std::string kHead = "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 2\n";

std::string MixedModeFile(const std::string& order) {
    return kHead + "[Number of Frequencies] 1\n[Mixed-Mode Order] " + order +
           "\n[Network Data]\n1 1 2 3 4 5 6 7 8\n[End]\n";
}

TEST_F(TempFiles, MalformedVersion2FilesAreRefused) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::string data = "[Number of Frequencies] 1\n[Network Data]\n";
    const Case cases[] = {
        // Port numbers beyond any int, or none at all, were converted unchecked.
        {"a port number beyond the int range", MixedModeFile("D1e10,1 C1,2"), kIncomplete},
        {"a port number that is NaN", MixedModeFile("DNaN,1 C1,2"), kIncomplete},
        {"an infinite port number", MixedModeFile("D1,2 C1,inf"), kIncomplete},
        {"a single-ended port beyond the int range", MixedModeFile("S1e10 S2"), kIncomplete},
        {"a fractional single-ended port", MixedModeFile("S1.5 S2"), kIncomplete},
        {"a negative port number", MixedModeFile("D-1,2 C1,2"), kIncomplete},
        {"a word", kHead + data + "1 1 2 abc 4 5 6 7 8\n",
         kIncomplete + "\nLine 6: \"abc\" is not a number."},
        {"a decimal comma", kHead + data + "1 1 2 3 4 5 6 7 0,5\n",
         kIncomplete + "\nLine 6: \"0,5\" is not a number."},
        {"a number with a tail", kHead + data + "1 1 2 0.1x 4 5 6 7 8\n",
         kIncomplete + "\nLine 6: \"0.1x\" is not a number."},
        {"a stray option marker inside a record", kHead + data + "1 1 2 3 4\n# 5 6 7 8\n",
         kIncomplete + "\nLine 7: \"#\" is not a number."},
        {"a word on the keyword line", kHead + "[Number of Frequencies] 1\n[Network Data] 1 x\n",
         kIncomplete + "\nLine 5: \"x\" is not a number."},
        // Filled before the second section was found: none of it may reach the caller.
        {"a second network data section",
         kHead + data + "1 1 2 3 4 5 6 7 8\n[Network Data]\n2 1 2 3 4 5 6 7 8\n", kIncomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write("malformed.ts", c.text);
        CSnPData set;
        try {
            TS2Parser().Read(path, set);
            ADD_FAILURE() << "accepted:\n" << c.text;
        } catch (const TSParserException& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(set.GetSize(), 0);
        EXPECT_TRUE(set.GetParameters().empty());
    }
}

// Keywords and their arguments in any case, tabs as separators: as other programs write
// them. Each file holds S11 = 1+2j, S12 = 3+4j, S21 = 5+6j, S22 = 7+8j at 1 GHz, either
// directly or as the mixed-mode form of that matrix.
TEST_F(TempFiles, KeywordsInAnyCaseAndTabs) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string record = "1 1 2 3 4 5 6 7 8\n";
    // SDD11, SDC11, SCD11, SCC11 of the matrix above, for the entries D1,2 and C1,2.
    const std::string mixedRecord = "1 0 0 -4 -4 -2 -2 8 10\n";
    const Case cases[] = {
        {"lower-case keywords", "[version] 2.0\n# GHz S RI R 50\n[number of ports] 2\n"
                                "[two-port data order] 12_21\n[number of frequencies] 1\n"
                                "[network data]\n" +
                                    record + "[end]\n"},
        {"mixed-case keywords", "[VERSION] 2.0\n# GHz S RI R 50\n[Number Of Ports] 2\n"
                                "[Number Of Frequencies] 1\n[Network DATA]\n" +
                                    record + "[END]\n"},
        {"an option line separated by tabs",
         "[Version] 2.0\n#\tGHz\tS\tRI\tR\t50\n[Number of Ports] 2\n[Number of Frequencies] 1\n"
         "[Network Data]\n" +
             record},
        {"tabs in the data",
         kHead + "[Number of Frequencies] 1\n[Network Data]\n1\t1\t2\t3\t4\t5\t6\t7\t8\n"},
        {"a lower-case matrix format", kHead +
                                           "[Number of Frequencies] 1\n[Matrix Format] full\n"
                                           "[Network Data]\n" +
                                           record},
        {"lower-case mixed-mode entries",
         kHead + "[Number of Frequencies] 1\n[mixed-mode order] d1,2 c1,2\n[Network Data]\n" +
             mixedRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write("case.ts", c.text);
        CSnPData set;
        TS2Parser().Read(path, set);
        ASSERT_EQ(set.GetSize(), 1);
        EXPECT_EQ(set[0], 1e9);
        const char* names[] = {"S11", "S12", "S21", "S22"};
        for (int n = 0; n < 4; ++n) {
            const CSParameter* p = set.Lookup(names[n]);
            ASSERT_NE(p, nullptr) << names[n];
            EXPECT_NEAR(p->values[0].re, 1 + 2 * n, 1e-14) << names[n];
            EXPECT_NEAR(p->values[0].im, 2 + 2 * n, 1e-14) << names[n];
        }
    }
}

} // namespace
