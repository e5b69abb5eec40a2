/*
 * Holds the driver to a table that gives, for each interface slot, the return value and the exact
 * messages sent. The calls run in slot order on one connection and share one set of arguments, so
 * an entry depends on the state earlier calls left behind, such as the point count, the sweep list
 * or a queued error. Changing what one operation sends or leaves set can therefore change entries
 * further down. The whole run is repeated over two kinds of link.
 */
#include "instruments/osselmod/Osselmod.h"
#include "instruments/osselmod/OsselmodModule.h"
#include "tests/instruments/core/MeasCalls.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"

#include <gtest/gtest.h>
#include <map>

using namespace velloran;
using velloran::testing::Log;
using velloran::testing::operator+;

namespace {

const char* kIdentification = "VELLORAN,QV4 Q338,SIM0003,1.0";

// The error check when the queue is empty.
const Log kCheck = {"ENTO;OUTPERRO;", "ENTO;", "CLEAR"};

// Pads to two digits, as the INPUCALC commands are numbered: 3 becomes "03" and 12 stays "12".
std::string two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Builds three messages for each coefficient: the format, the INPUCALC command and the data block,
// which the log shows as "#A[n]" with its number of points. For 1 to 3 with 3 points that makes
// nine messages, from INPUCALC01 to INPUCALC03.
Log coefficientsIn(int first, int last, int points) {
    Log l;
    for (int n = first; n <= last; ++n)
        l = l + Log{"WAIT;FORM3;", "INPUCALC" + two(n), "#A[" + std::to_string(points) + "]"};
    return l;
}

// A result of 1 with an empty log means that the operation is refused without a word to the
// analyzer.
struct Expected {
    int result;
    Log log;
};

// Every operation in slot order on one connection, each after the ones before it.
std::map<int, Expected> table() {
    // With no calibration on, the driver asks for one type after the other and checks the error
    // queue after each question. The one-port question comes only after both two-port questions
    // were answered with no, so its log starts with theirs.
    const Log twoPort = Log{"CALIFUL2?;"} + kCheck + Log{"CALITRL2?;"} + kCheck;
    const Log onePort = twoPort + Log{"CALIS111?;"} + kCheck;
    const Log read = {"WAIT;FORM3;OUTPFORM;", "WAIT;NOOP;"};
    const Log title = {"TITL\"Press OK\";", "ENTO;"};
    // The point count shows how entries lean on each other: slot 64 sends blocks of 3 points from
    // the setup in slot 11, while slot 86 sends 201, because slot 85 set POIN201 in between. Slot
    // 49 reads the error queue one time more than slot 37, since the refused learn string of slot
    // 44 left an error there. Give a slot one entry only; a std::map silently drops a second one
    // with the same key.
    return {
        {7, {0, {}}},
        {8, {0, {"TESS?;"}}},
        {9, {0, {}}},
        {10, {0, {"OPC?;PRES;", "SAMCOFF;", "IFBW3000;", "S11;POLA;"}}},
        {11,
         {0,
          {"NOOP;",
           "HOLD;WAIT;",
           "CORROFF;",
           "LINFREQ;",
           "HOLD;WAIT;",
           "MENUON;",
           "EDITLIST;",
           "CLEL;WAIT;",
           "EDITLIST;SADD;SEDI1;",
           "STAR1000000000.HZ;",
           "STOP3000000000.HZ;",
           "POIN3;WAIT;",
           "SDON;",
           "EDITDONE;WAIT;",
           "LISFREQ;",
           "OPC?;NOOP;",
           "MENUCAL;",
           "MENUOFF;",
           "DUACOFF;",
           "CHAN1;S11;POLA;",
           "OPC?;SING;",
           "CONT;"}}},
        {12, {0, Log{"OPC?;SING;", "DISPDATA;", "POLA;"} + read}},
        {13,
         {0,
          Log{"HOLD;WAIT;", "CALIS111;"} + coefficientsIn(1, 3, 3) + Log{"WAIT;SAVC;"} + kCheck}},
        {14, {0, {}}},
        {15, {0, title}},
        {16, {0, title}},
        {17, {0, {}}},
        {18, {0, {"TITL\"\";", "ENTO;"}}},
        {19, {0, {"CORROFF;"}}},
        {20, {0, {"TITL\"\";", "ENTO;"}}},
        {21, {0, {"CONT;"}}},
        {22, {0, {"STAR?;"}}},
        {23, {0, {"ENTO;POIN?;"}}},
        {24, {0, {"STOP?;"}}},
        {25, {0, {"S11;POLA;"}}},
        {26, {0, {"S21;POLA;"}}},
        {27, {0, {"S12;POLA;"}}},
        {28, {0, {"S22;POLA;"}}},
        {29, {0, Log{"POLA;"} + read}},
        {30, {0, {"STAR0.HZ;", "STAR?;"}}},
        {31, {0, {"STOP1E+20HZ;", "STOP?;"}}},
        {32, {0, {}}},
        {33, {0, {"HOLD;WAIT;"}}},
        {34, {0, {}}},
        {35, {0, {}}},
        {36, {0, {}}},
        {37, {1, twoPort}},
        {38, {1, onePort}},
        {39, {0, {"HOLD;WAIT;", "OUTPLEAS;", "INPULEAS;", "<2000 bytes>"}}},
        {40, {0, {"INPULEAS;", "<2000 bytes>"}}},
        {41, {0, {}}},
        {42, {0, title}},
        {43, {1, {}}},
        // 17 bytes of the learn string: the analyzer refuses it (error 33, checked below).
        {44, {0, {"INPULEAS;", "VLEARN1 30000 600"}}},
        {45, {0, {}}},
        {46, {0, {"OPC?;DATI;"}}},
        {47, {0, {"DIVI;"}}},
        {48, {0, {"DISPDATA;"}}},
        {49,
         {1, Log{"CALIFUL2?;", "ENTO;OUTPERRO;"} + kCheck + Log{"CALITRL2?;"} + kCheck +
                 Log{"S11;POLA;"} + onePort}},
        {50, {0, {}}},
        {51,
         {0,
          {"TITL\"Waiting for an external trigger...\";", "ENTO;",
           "CLES;ESE 64;ESNB 1;OPC?;EXTTON;", "SING;"}}},
        {52, {1, {"STB"}}},
        {53, {0, {"MENUON;"}}},
        {54, {0, {"LINFREQ?;"}}},
        {55, {0, {"GATEOON;"}}},
        {56, {0, {"GATEOOFF;"}}},
        {57, {0, {"TIMDTRANON;WAIT;"}}},
        {58, {0, {"TIMDTRANOFF;WAIT;"}}},
        {59,
         {0,
          {"GATEOOFF;", "TIMDTRANON;WAIT;", "LINM;", "STAR 0.;WAIT;", "STOP 0.;WAIT;",
           "AUTO;MARK1;", "MARKMAXI;WAIT;", "OUTPACTI;", "MARKOFF;", "TIMDTRANOFF;WAIT;"}}},
        {60,
         {0,
          {"GATEOFF;GATSNORM;", "GATECENT 0.0000000015;", "GATESPAN 0.0000000002;",
           "TIMDTRANOFF;WAIT;", "LINM;WAIT;ENTO;", "GATEOON;"}}},
        {61, {0, {"FORM3;OUTPRAW1;"}}},
        {62, {0, {"HOLD;WAIT;", "WAIT;FORM3;", "INPURAW1;", "#A[3]"}}},
        {63, {1, {}}},
        {64,
         {0, Log{"ENTO;POIN?;", "CALIFUL2;"} + coefficientsIn(1, 12, 3) + Log{"WAIT;OPC?;SAVC;"}}},
        {65, {0, {}}},
        {66, {0, {"OPC?;SING;"}}},
        {67, {1, {}}},
        {68, {0, {}}},
        {69, {1, {}}},
        {70, {1, {}}},
        {71, {1, {}}},
        {72, {1, {}}},
        {73, {1, {}}},
        {74, {1, {}}},
        {75, {1, {}}},
        {76, {1, {}}},
        {77, {1, {}}},
        {78, {1, {}}},
        {79, {0, {"LOGM;"}}},
        {80, {0, {"AUTO;"}}},
        {81, {0, {}}},
        {82, {0, {}}},
        {83, {0, {"POWE -10.;ENTO;"}}},
        {84, {0, {"IFBW1000.;ENTO;"}}},
        {85, {0, {"S21;POLA;", "STAR1000000000.HZ;", "STOP2000000000.HZ;", "POIN201;WAIT;"}}},
        {86,
         {0, Log{"ENTO;POIN?;", "HOLD;WAIT;", "CALIFUL2;"} + coefficientsIn(1, 12, 201) +
                 Log{"WAIT;OPC?;SAVC;"}}},
        {87, {1, {}}},
        {88, {1, {}}},
        {89, {1, {}}},
        {90, {0, {}}},
        {91, {1, {}}},
        {92, {1, {}}},
        {93, {1, {}}},
        {94, {0, {}}},
        {95, {0, {}}},
        {96, {1, {}}},
        {97, {0, {"AVEROFF;"}}},
    };
}

} // namespace

// Over each link that carries binary messages whole.
class OsselmodOperations : public ::testing::TestWithParam<velloran::testing::Link> {};

TEST_P(OsselmodOperations, EveryOperationSendsItsCommandsAndAnswers) {
    // The link is the test's parameter; the expected logs are the same for both, so nothing in the
    // table may depend on how messages travel.
    velloran::testing::MeasOnPeer<COsselmod> m(
        OsselmodInfo(), velloran::testing::mnemonicConfig(kIdentification), {}, GetParam());
    ASSERT_EQ(m.meas->OpenCardInst(), 0);
    EXPECT_EQ(m.sim.log(), (Log{"CLEAR", "OUTPIDEN;", "TESS?;"}));
    EXPECT_EQ(m.driver->TestSet(), "1\n");
    const auto expected = table();
    // One argument set serves all calls and is not reset, so a value written by one call is still
    // there for the next.
    MeasArgs args;
    for (const MeasCall& call : measCalls()) {
        SCOPED_TRACE(std::to_string(call.slot) + " " + call.name);
        // A call without an entry ends the test here, before the iterator is used; the later
        // entries could not be trusted to match anyway.
        const auto it = expected.find(call.slot);
        ASSERT_NE(it, expected.end()) << "no expectation";
        m.sim.clearLog();
        // Taken before the call, because the arguments may hold results of earlier slots and not
        // their first values.
        const double number = args.number, number2 = args.number2;
        const std::string oldFormat = args.oldFormat;
        EXPECT_EQ(call.call(m.meas, args), it->second.result);
        if (call.slot == 88 || call.slot == 92 || call.slot == 93 || call.slot == 96) {
            // Not supported: the arguments stay as they were.
            EXPECT_EQ(args.number, number);
            EXPECT_EQ(args.number2, number2);
            EXPECT_EQ(args.oldFormat, oldFormat);
        }
        EXPECT_EQ(m.sim.log(), it->second.log);
        // Only slots whose written value matters are listed; for the others the result and the log
        // are enough.
        switch (call.slot) {
        case 17:
            // The call returns 0 yet must leave the integer alone, which the sentinel shows.
            EXPECT_EQ(args.integer, MeasArgs::kIntSentinel);
            break;
        case 22:
            EXPECT_EQ(args.number, 1e9);
            break;
        case 23:
            EXPECT_EQ(args.integer, 3);
            break;
        case 24:
            EXPECT_EQ(args.number, 3e9);
            break;
        case 30:
            // The command asked for 0 Hz and the value read back is 30 kHz: the caller gets what
            // the analyzer settled on, not what was sent. Slot 31 does the same at the upper end,
            // where 1E+20 comes back as 6 GHz.
            EXPECT_EQ(args.number, 30e3);
            break;
        case 31:
            EXPECT_EQ(args.number, 6e9);
            break;
        case 32:
            EXPECT_EQ(args.integer, 1601);
            break;
        case 45:
            // The length of the short learn string that slot 44 sent, "VLEARN1 30000 600".
            EXPECT_EQ(args.bytes, 17);
            break;
        case 54:
            EXPECT_STREQ(args.mode, "LinMode");
            break;
        case 75:
            // The operation fails, and the caller's list must survive it.
            EXPECT_EQ(args.list.ansi(), "old list");
            break;
        case 95:
            EXPECT_EQ(args.integer, 2);
            break;
        default:
            break;
        }
    }
    // The search in the loop catches a call without an entry; comparing the sizes catches an entry
    // that no call uses.
    EXPECT_EQ(expected.size(), measCalls().size());
}

INSTANTIATE_TEST_SUITE_P(MessageLinks, OsselmodOperations,
                         ::testing::Values(velloran::testing::Link::Hislip,
                                           velloran::testing::Link::Vxi11),
                         velloran::testing::LinkNames());
