// The simulator as an IEEE 488.2 / SCPI instrument: what *RST keeps, the event bits of each
// class of error, the status byte's summaries, the operation and questionable registers,
// the byte order of binary blocks and numbers with units.
#include "platform/clock/VirtualClock.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/ScpiNumber.h"
#include "sim/vna/ScpiPersonality.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

using namespace velloran::sim;

namespace {

struct ScpiStatusTest : ::testing::Test {
    velloran::clock::VirtualClock clock;
    Analyzer analyzer{AnalyzerConfig{}, clock};
    ScpiPersonality scpi;

    std::string ask(std::string_view message) {
        return scpi.handle(message, analyzer).value_or("<none>");
    }
    int number(std::string_view query) { return std::stoi(ask(query)); }
};

TEST_F(ScpiStatusTest, ResetKeepsTheErrorQueueAndTheEnableRegisters) {
    ask("*ESE 60;*SRE 36;STAT:OPER:ENAB 16;STAT:QUES:ENAB 8");
    ask("BOGUS");
    ask("SENS:FREQ:STAR 2e9;SENS:SWE:POIN 11;FORM:BORD SWAP");
    ask("*RST");
    EXPECT_EQ(ask("*ESE?"), "60\n");
    EXPECT_EQ(ask("*SRE?"), "36\n");
    EXPECT_EQ(ask("STAT:OPER:ENAB?"), "16\n");
    EXPECT_EQ(ask("STAT:QUES:ENAB?"), "8\n");
    EXPECT_EQ(ask("SYST:ERR?"), "-113,\"Undefined header\"\n");
    EXPECT_EQ(ask("SYST:ERR?"), "+0,\"No error\"\n");
    // The settings are the factory's again.
    EXPECT_EQ(ask("SENS:FREQ:STAR?"), "1000000000\n");
    EXPECT_EQ(ask("SENS:SWE:POIN?"), "201\n");
    EXPECT_EQ(ask("FORM:BORD?"), "NORM\n");
    // *CLS empties the queue and the event registers, and keeps the enables.
    ask("BOGUS;*CLS");
    EXPECT_EQ(ask("SYST:ERR?"), "+0,\"No error\"\n");
    EXPECT_EQ(number("*ESR?"), 0);
    EXPECT_EQ(ask("*ESE?"), "60\n");
}

TEST_F(ScpiStatusTest, EachClassOfErrorSetsItsEventBit) {
    struct Case {
        const char* message;
        int code;
        int bit; // of *ESR?
    };
    const Case cases[] = {
        {"BOGUS", -113, 0x20},                     // command error: an unknown header
        {"SENS:FREQ:STAR 1XHZ", -131, 0x20},       // a suffix the setting does not take
        {"SENS:SWE:POIN 11HZ", -131, 0x20},        // a unit on a plain number
        {"SENS:SWE:POIN many", -224, 0x10},        // execution error: a bad value
        {"*ESE 300", -222, 0x10},                  // out of the register's range
        {"SENS:CORR:COLL:SAVE", -221, 0x10},       // nothing collected
        {"MMEM:LOAD:STAT 'none.sta'", -256, 0x10}, // no such file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ask("*CLS");
        ask(c.message);
        const std::string error = ask("SYST:ERR?");
        EXPECT_EQ(std::stoi(error), c.code) << error;
        EXPECT_EQ(number("*ESR?"), c.bit);
        EXPECT_EQ(number("*ESR?"), 0) << "reading clears it";
    }
    // A full queue reports its overflow as a device-specific error.
    ask("*CLS");
    for (int i = 0; i < 101; ++i)
        ask("SENS:SWE:POIN many");
    EXPECT_EQ(number("*ESR?"), 0x10 | 0x08);
    int count = 0;
    std::string last;
    for (std::string e = ask("SYST:ERR?"); e != "+0,\"No error\"\n"; e = ask("SYST:ERR?")) {
        last = e;
        ++count;
    }
    EXPECT_EQ(count, 100);
    EXPECT_EQ(last, "-350,\"Queue overflow\"\n");
}

TEST_F(ScpiStatusTest, TheStatusByteSummarisesWhatIsEnabled) {
    ask("*CLS");
    EXPECT_EQ(number("*STB?"), 0);
    ask("BOGUS"); // an error in the queue (bit 2) and a command error in *ESR (bit 5)
    EXPECT_EQ(number("*STB?"), 0x04);
    ask("*ESE 32");
    EXPECT_EQ(number("*STB?"), 0x04 | 0x20);
    ask("*SRE 32");
    EXPECT_EQ(number("*STB?"), 0x04 | 0x20 | 0x40) << "an enabled summary requests service";
    ask("*SRE 255");
    EXPECT_EQ(ask("*SRE?"), "191\n") << "bit 6 cannot be enabled";
    ask("*CLS;*SRE 0;*ESE 0");

    // An unlevelled source: the questionable register's power bit, summarised in bit 3.
    ask("SOUR:POW 2;STAT:QUES:ENAB 8");
    EXPECT_EQ(number("STAT:QUES:COND?"), 8);
    EXPECT_EQ(number("*STB?") & 0x08, 0) << "no sweep yet: no event";
    ask("INIT:IMM");
    EXPECT_EQ(number("*STB?") & 0x08, 0x08);
    EXPECT_EQ(number("STAT:QUES?"), 8);
    EXPECT_EQ(number("STAT:QUES?"), 0) << "reading clears the event register";
    EXPECT_EQ(number("*STB?") & 0x08, 0);
    ask("INIT:IMM;STAT:PRES");
    EXPECT_EQ(ask("STAT:QUES:ENAB?"), "0\n");
    EXPECT_EQ(number("*STB?") & 0x08, 0) << "preset disables the summary";
    EXPECT_EQ(number("STAT:QUES:EVEN?"), 8) << "and keeps the event";
    ask("SOUR:POW -10");
    EXPECT_EQ(number("STAT:QUES:COND?"), 0);
    // Sweeps end within their message: the operation register never holds anything.
    ask("STAT:OPER:ENAB 65535");
    EXPECT_EQ(ask("STAT:OPER:ENAB?"), "32767\n");
    EXPECT_EQ(number("STAT:OPER:COND?"), 0);
    EXPECT_EQ(number("STAT:OPER?"), 0);
    EXPECT_EQ(ask("*TST?"), "0\n");
    EXPECT_EQ(ask("SYST:VERS?"), "1999.0\n");
}

// The doubles of a "#<d><n><bytes>" block read in the given byte order.
std::vector<double> blockValues(const std::string& reply, bool bigEndian) {
    EXPECT_GE(reply.size(), 2u);
    const std::size_t digits = static_cast<std::size_t>(reply[1] - '0');
    const std::size_t n = std::stoul(reply.substr(2, digits));
    const std::string bytes = reply.substr(2 + digits, n);
    EXPECT_EQ(bytes.size() % 8, 0u);
    std::vector<double> out;
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 7 - k)]);
            bits = (bits << 8) | b;
        }
        double v = 0;
        std::memcpy(&v, &bits, 8);
        out.push_back(v);
    }
    return out;
}

TEST_F(ScpiStatusTest, BinaryBlocksAreMostSignificantByteFirstUnlessSwapped) {
    ask("SENS:SWE:POIN 2;CALC:DATA:SDAT 1.5,-2,0.25,1e-300;FORM REAL,64");
    const std::vector<double> sent{1.5, -2, 0.25, 1e-300};
    EXPECT_EQ(ask("FORM:BORD?"), "NORM\n");
    const std::string normal = ask("TRAC:DATA? SDATA");
    EXPECT_EQ(normal.substr(0, 4), "#232");
    EXPECT_EQ(static_cast<unsigned char>(normal[4]), 0x3F) << "1.5 is 3FF8000000000000";
    EXPECT_EQ(blockValues(normal, true), sent);
    ask("FORM:BORD SWAP");
    EXPECT_EQ(ask("FORM:BORD?"), "SWAP\n");
    EXPECT_EQ(blockValues(ask("TRAC:DATA? SDATA"), false), sent);
    ask("FORMAT:BORDER NORMAL");
    EXPECT_EQ(blockValues(ask("TRAC:DATA? SDATA"), true), sent);
    ask("*CLS;FORM:BORD BACKWARDS");
    EXPECT_EQ(std::stoi(ask("SYST:ERR?")), -224);
    EXPECT_EQ(ask("FORM:BORD?"), "NORM\n");
}

TEST_F(ScpiStatusTest, SettingsTakeNumbersWithTheirUnits) {
    struct Case {
        const char* set;
        const char* query;
        const char* reply;
    };
    const Case cases[] = {
        {"SENS:FREQ:STAR 1GHZ", "SENS:FREQ:STAR?", "1000000000\n"},
        {"SENS:FREQ:STOP 3GHZ;STAR 2.5 MHz", "SENS:FREQ:STAR?", "2500000\n"},
        {"SENS:FREQ:STAR 1.2MAHZ", "SENS:FREQ:STAR?", "1200000\n"},
        {"SENS:FREQ:STOP 450000 KHZ", "SENS:FREQ:STOP?", "450000000\n"},
        {"SENS:FREQ:STOP 3e9 hz", "SENS:FREQ:STOP?", "3000000000\n"},
        {"SENS:BWID 3KHZ", "SENS:BWID?", "3000\n"},
        {"SOUR:POW -12.5 DBM", "SOUR:POW?", "-12.5\n"},
        {"CALC:FILT:TIME:CENT 2NS", "CALC:FILT:TIME:CENT?", "2e-09\n"},
        {"CALC:FILT:TIME:SPAN 500 PS", "CALC:FILT:TIME:SPAN?", "5e-10\n"},
        {"CALC:TRAN:TIME:STOP 0.01US", "CALC:TRAN:TIME:STOP?", "1e-08\n"},
        {"CALC:MARK:X 1.5GHZ", "CALC:MARK:X?", "1500000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ask("*CLS");
        ask(c.set);
        EXPECT_EQ(ask("SYST:ERR?"), "+0,\"No error\"\n");
        EXPECT_EQ(ask(c.query), c.reply);
    }
    // A unit of another quantity, or a multiplier the unit takes none of: -131, nothing set.
    for (const char* bad : {"SENS:FREQ:STAR 1NS", "SOUR:POW -10 MDBM", "SENS:BWID 3 KDBM",
                            "CALC:FILT:TIME:CENT 2HZ"}) {
        SCOPED_TRACE(bad);
        ask("*CLS;SENS:FREQ:STAR 1e9;SOUR:POW -10;SENS:BWID 1000;CALC:FILT:TIME:CENT 0");
        ask(bad);
        EXPECT_EQ(std::stoi(ask("SYST:ERR?")), -131);
        EXPECT_EQ(ask("SENS:FREQ:STAR?"), "1000000000\n");
        EXPECT_EQ(ask("SOUR:POW?"), "-10\n");
        EXPECT_EQ(ask("SENS:BWID?"), "1000\n");
    }
}

TEST(ScpiNumber, SuffixesAndMultipliers) {
    struct Case {
        const char* text;
        Suffix suffix;
        NumberResult result;
        double value;
    };
    using R = NumberResult;
    const Case cases[] = {
        {"42", Suffix::None, R::Ok, 42},
        {"+1.5e3", Suffix::None, R::Ok, 1500},
        {"1GHZ", Suffix::Hertz, R::Ok, 1e9},
        {"1 ghz", Suffix::Hertz, R::Ok, 1e9},
        {"3MHZ", Suffix::Hertz, R::Ok, 3e6}, // mega before HZ
        {"3MAHZ", Suffix::Hertz, R::Ok, 3e6},
        {"7KHZ", Suffix::Hertz, R::Ok, 7e3},
        {"2THZ", Suffix::Hertz, R::Ok, 2e12},
        {"5HZ", Suffix::Hertz, R::Ok, 5},
        {"3MS", Suffix::Second, R::Ok, 3e-3}, // milli elsewhere
        {"3MAS", Suffix::Second, R::Ok, 3e6},
        {"4US", Suffix::Second, R::Ok, 4e-6},
        {"4 NS", Suffix::Second, R::Ok, 4e-9},
        {"6PS", Suffix::Second, R::Ok, 6e-12},
        {"2FS", Suffix::Second, R::Ok, 2e-15},
        {"-10DBM", Suffix::DecibelMilliwatt, R::Ok, -10},
        {"1GHZ", Suffix::None, R::BadSuffix, 0},
        {"1GS", Suffix::Hertz, R::BadSuffix, 0},
        {"1XHZ", Suffix::Hertz, R::BadSuffix, 0},
        {"-10MDBM", Suffix::DecibelMilliwatt, R::BadSuffix, 0},
        {"1 G HZ", Suffix::Hertz, R::NotANumber, 0},
        {"1.5.2", Suffix::None, R::NotANumber, 0},
        {"GHZ", Suffix::Hertz, R::NotANumber, 0},
        {"inf", Suffix::None, R::NotANumber, 0},
        {"1e308 KHZ", Suffix::Hertz, R::NotANumber, 0}, // overflows to infinity
        {"", Suffix::None, R::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(parseScpiNumber(c.text, c.suffix, v), c.result);
        if (c.result == R::Ok)
            EXPECT_DOUBLE_EQ(v, c.value);
        else
            EXPECT_EQ(v, -1) << "untouched";
    }
}

} // namespace
