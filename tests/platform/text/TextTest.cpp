/*
 * Checks text conversion, number parsing and file access with small fixed inputs and exact
 * expected results, mostly down to the byte. Tests that touch the disk work in a TempDir folder
 * and read results back with Slurp, which uses only the standard stream, or with the readers under
 * test. A written file appears only after Commit, so the write tests end the writer's scope before
 * they look.
 */
#include "platform/text/Cp1252.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/text/TextFile.h"
#include "tests/platform/text/DecimalCommaLocale.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace velloran::text;

namespace {

// Binary mode keeps "\r\n" as it is on disk. A file that cannot be opened gives an empty string,
// not an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velloran-text-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by a broken-off run may bear this name;
        // the test that counts directory entries needs an empty one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST(Cp1252, KnownCharacters) {
    struct Case {
        std::string bytes, utf8;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\x80", "\xE2\x82\xAC"},           // euro sign
        {"\xB5", "\xC2\xB5"},               // micro sign
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"}, // e acute
        {"\x96", "\xE2\x80\x93"},           // en dash
        {"\x9F", "\xC5\xB8"},               // Y diaeresis
        {"\xFF", "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
    }
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // Byte 0 is left out. The bytes that have no character in Windows-1252, such as 0x81, must
    // survive as well.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, UnmappableAndMalformedBecomeReplacement) {
    EXPECT_EQ(Utf8ToCp1252("\xCE\xB5'"), "?'"); // Greek epsilon
    // Four bytes make one character, so a single '?' stands for them. The literal is split because
    // 'b' is a hex digit and would be read as part of the escape before it.
    EXPECT_EQ(Utf8ToCp1252("a\xF0\x9F\x98\x80"
                           "b"),
              "a?b");                               // emoji
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");         // cut sequence
    // 0xC0 0xAF spells '/' (0x2F) in two bytes where one is enough. Each byte is replaced
    // separately, hence two marks, here the caller's own.
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF", '_'), "__"); // overlong form
}

TEST(Numbers, ReadLikeTheRuntime) {
    struct Case {
        const char* text;
        double value;
        std::size_t used;
    };
    // The count takes in leading blanks: in "  -2.5e3xyz" two blanks and six characters make 8.
    // Numbers out of range are still consumed whole: "0.000001e-320" is 1e-326, below the smallest
    // double, and gives 0 with all 13 characters used.
    const Case cases[] = {
        {"1.5", 1.5, 3},
        {"  -2.5e3xyz", -2500, 8},
        {"+0.25", 0.25, 5},
        {"abc", 0, 0},
        {"", 0, 0},
        {"1e400", HUGE_VAL, 5},
        {"-1e400", -HUGE_VAL, 6},
        {"1e-400", 0, 6},
        {".5", 0.5, 2},
        {"5.", 5, 2},
        {"+-1", 0, 0},
        {"1,5", 1, 1},
        {"0.000001e-320", 0, 13},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a parser that leaves the count unset when nothing matches is
        // caught.
        std::size_t used = 99;
        EXPECT_EQ(ParseDoublePrefix(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_EQ(ParseIntPrefix(" 42 ports"), 42);
    EXPECT_EQ(ParseIntPrefix("-7"), -7);
    EXPECT_EQ(ParseIntPrefix("x"), 0);
    EXPECT_EQ(ParseIntPrefix("99999999999"), INT_MAX);
    double v = 0;
    EXPECT_TRUE(ParseDoubleExact(" 1.25e-3 ", v));
    EXPECT_DOUBLE_EQ(v, 1.25e-3);
    EXPECT_FALSE(ParseDoubleExact("1.25x", v));
    EXPECT_FALSE(ParseDoubleExact("", v));
}

TEST(Numbers, RandomValuesRoundTripExactly) {
    // Raw random bits reach exponents of every size, not just everyday numbers. The fixed seed
    // makes a failure repeatable.
    std::mt19937_64 rng(3);
    for (int n = 0; n < 2000; ++n) {
        double d;
        const auto bits = rng();
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d))
            continue;
        char buf[64];
        // 17 significant digits are enough to tell any two doubles apart, so reading them back
        // must give the same value.
        std::snprintf(buf, sizeof buf, "%.17g", d);
        ASSERT_EQ(ParseDoublePrefix(buf), d) << buf;
    }
}

TEST(Numbers, IgnoreTheProcessLocale) {
    velloran::testing::DecimalCommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma here";
    EXPECT_EQ(ParseDoublePrefix("1.5"), 1.5);
    // The comma ends the number even where the locale would make it a decimal mark.
    EXPECT_EQ(ParseDoublePrefix("2,5"), 2.0);
}

TEST(Strings, TrimUpperSplit) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(ToUpperAscii("Ghz \xC3\xA9"), "GHZ \xC3\xA9");
    const auto parts = SplitWhiteSpace(" 1\t2  \t 3 ");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], "1");
    EXPECT_EQ(parts[1], "2");
    EXPECT_EQ(parts[2], "3");
    EXPECT_TRUE(SplitWhiteSpace(" \t ").empty());
}

TEST(LineEnds, ConversionBothWays) {
    EXPECT_EQ(ToCrlf("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(FromCrlf("a\r\nb\rc\r\n"), "a\nb\rc\n");
}

TEST_F(TempDir, CrlfFileIsWrittenOnlyOnCommit) {
    const fs::path p = dir_ / "out.txt";
    {
        CrlfTextFile f(p);
        f.WriteLine("first");
        f.Write("second\nthird");
    }
    EXPECT_FALSE(fs::exists(p)) << "an abandoned write must leave nothing";
    {
        CrlfTextFile f(p);
        f.WriteLine("first");
        f.Write("second\nthird");
        f.Commit();
    }
    // WriteLine adds the line end; Write adds none but turns the "\n" inside its text into "\r\n".
    EXPECT_EQ(Slurp(p), "first\r\nsecond\r\nthird");
    EXPECT_EQ(ReadTextFile(p), "first\nsecond\nthird");
    EXPECT_EQ(ReadFileBytes(p), "first\r\nsecond\r\nthird");
    // An old file is replaced whole; no temporary file stays behind.
    {
        CrlfTextFile f(p);
        f.WriteLine("new");
        f.Commit();
    }
    EXPECT_EQ(Slurp(p), "new\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(TempDir, FileErrorsNameTheFile) {
    EXPECT_THROW(ReadTextFile(dir_ / "missing.txt"), FileError);
    EXPECT_THROW(ReadFileBytes(dir_), FileError) << "a folder is no file";
    // The constructor must accept a bad path, since it stands outside the try; the error comes at
    // Commit.
    CrlfTextFile f(dir_ / "no-such-folder" / "x.txt");
    f.WriteLine("x");
    try {
        f.Commit();
        FAIL() << "a write into a missing folder must fail";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("x.txt"), std::string::npos);
    }
}

// A reader takes only a regular file within its bound, and the refusal names the file and says
// why; a pseudo-file of size 0 is read to its end.
TEST_F(TempDir, FilesAreReadWithinTheirBoundOnly) {
    const fs::path big = dir_ / "big.prn";
    {
        CrlfTextFile f(big);
        f.WriteRaw(std::string(1001, 'x'));
        f.Commit();
    }
    const fs::path pipe = dir_ / "pipe.prn";
    // Nothing writes to this pipe, so opening it the usual way would block; the reader has to
    // refuse it by its kind first.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        fs::path path;
        std::string told;
    } refused[] = {
        {big, big.string() + ": it holds more than 1000 bytes, more than such a file can hold"},
        {pipe, pipe.string() + ": it is a named pipe, not a file"},
        {"/dev/zero", "/dev/zero: it is a device, not a file"},
        {dir_ / "missing.prn", (dir_ / "missing.prn").string() + ": No such file or directory"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path.string());
        try {
            ReadFileBytes(c.path, 1000);
            // Not FAIL, which would return and leave the other cases unchecked.
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(), c.told);
            EXPECT_EQ(e.path(), c.path);
        }
    }
    EXPECT_EQ(ReadFileBytes(big, 1001), std::string(1001, 'x'));
    EXPECT_NE(ReadTextFile("/proc/self/status").find("Pid:"), std::string::npos);
}

} // namespace

// Lines cut to their bound without holding the rest: the next line starts after the cut one's
// line end, and a last line without one still counts.
TEST(TextFile, BoundedLinesAreCutAndTheRestPassedOver) {
    std::istringstream in("short\r\n" + std::string(100000, 'x') + "\nafter\nlast");
    std::string line;
    ASSERT_TRUE(velloran::text::ReadBoundedLine(in, line, 8));
    EXPECT_EQ(line, "short\r");
    ASSERT_TRUE(velloran::text::ReadBoundedLine(in, line, 8));
    EXPECT_EQ(line, "xxxxxxxx");
    ASSERT_TRUE(velloran::text::ReadBoundedLine(in, line, 8));
    EXPECT_EQ(line, "after");
    ASSERT_TRUE(velloran::text::ReadBoundedLine(in, line, 8));
    EXPECT_EQ(line, "last");
    // At the end the line is emptied as well, so "last" does not linger.
    EXPECT_FALSE(velloran::text::ReadBoundedLine(in, line, 8));
    EXPECT_EQ(line, "");
}
