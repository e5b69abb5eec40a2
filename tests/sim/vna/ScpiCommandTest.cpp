#include "sim/vna/ScpiCommand.h"

#include <gtest/gtest.h>

using namespace velloran::sim;

TEST(ScpiCommand, HeadersMatchShortLongAndOptionalForms) {
    struct Case {
        const char* pattern;
        const char* header;
        bool matches;
        std::vector<int> suffixes;
    };
    const Case cases[] = {
        {"[SENSe]:FREQuency:STARt", "SENS:FREQ:STAR", true, {1, 1, 1}},
        {"[SENSe]:FREQuency:STARt", "freq:start", true, {1, 1, 1}},
        {"[SENSe]:FREQuency:STARt", "SENSE:FREQUENCY:STARt", true, {1, 1, 1}},
        {"[SENSe]:FREQuency:STARt", "SENS:FREQU:STAR", false, {}},
        {"CALCulate:PARameter:DEFine", "CALC:PAR1:DEF", true, {1, 1, 1}},
        {"CALCulate:PARameter:DEFine", "CALC2:PAR3:DEF", true, {2, 3, 1}},
        {"CALCulate:MARKer:FUNCtion:MAXimum", "CALC:MARK1:FUNC:MAX", true, {1, 1, 1, 1}},
        {"CALCulate:FILTer[:GATE]:TIME:STATe", "CALC:FILT:TIME:STAT", true, {1, 1, 1, 1, 1}},
        {"CALCulate:FILTer[:GATE]:TIME:STATe", "CALC:FILT:GATE:TIME:STAT", true, {1, 1, 1, 1, 1}},
        {"[SENSe]:CORRection:COLLect:METHod:SOLT", "CORR:COLL:METH:SOLT1", true, {1, 1, 1, 1, 1}},
        {"DISPlay:WINDow:TRACe:Y[:SCALe]:PDIVision",
         "DISP:WIND:TRAC1:Y:PDIV",
         true,
         {1, 1, 1, 1, 1, 1}},
        {"*IDN", "*IDN", true, {1}},
        {"*IDN", "*idn", true, {1}},
        {"*IDN", "*OPT", false, {}},
        {"SYSTem:ERRor[:NEXT]", "SYST:ERR", true, {1, 1, 1}},
        {"SYSTem:ERRor[:NEXT]", "SYST", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> suffixes;
        EXPECT_EQ(matchScpiHeader(c.pattern, c.header, suffixes), c.matches)
            << c.pattern << " / " << c.header;
        if (c.matches) {
            EXPECT_EQ(suffixes, c.suffixes) << c.pattern << " / " << c.header;
        }
    }
}

TEST(ScpiCommand, MessagesSplitOutsideQuotes) {
    const auto units =
        splitScpiMessage(":SENS:FREQ:STAR 1e9;*OPC?;CORR:COLL:CONN 1, \"3.5 mm -M-,50\"; *OPC?");
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[0].header, "SENS:FREQ:STAR");
    EXPECT_TRUE(units[0].rooted);
    EXPECT_EQ(units[0].arguments, "1e9");
    EXPECT_EQ(units[1].header, "*OPC");
    EXPECT_TRUE(units[1].query);
    EXPECT_EQ(units[2].arguments, "1, \"3.5 mm -M-,50\"");
    EXPECT_EQ(splitScpiArguments(units[2].arguments),
              (std::vector<std::string>{"1", "\"3.5 mm -M-,50\""}));
    EXPECT_TRUE(units[3].query);
}
