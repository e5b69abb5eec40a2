/*
 * Runs the driver's operations one after another on a single connection to a simulated analyzer
 * and compares, for each, the returned code and the exact commands received. table() holds the
 * expectations by slot number, built from small helpers for command groups that recur; measCalls()
 * supplies the calls, and the test joins the two by slot. Driver, simulator and argument object
 * live through the whole run, so an expectation can depend on the calls before it: averaging,
 * point count and queued errors carry over. Moving or dropping a call can therefore change the
 * logs expected for later slots.
 */
#include "instruments/dalqmod/Dalqmod.h"
#include "instruments/dalqmod/DalqmodModule.h"
#include "tests/instruments/core/MeasCalls.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"

#include <gtest/gtest.h>
#include <map>

using namespace velloran;
using velloran::testing::Log;
using velloran::testing::operator+;

namespace {

// Given to the simulator as its identity and expected back from the driver in slot 36.
const char* kIdentification = "VELLORAN DalqmodA SIM0001 7.74";

// The error drain when the queue is empty.
const Log kDrain = {"OUTPERRO;", "ENTO;", "CLEAR"};
// Must stay below kDrain, from which it is built at start-up: objects in one source file are
// initialised in the order of their definitions. Errors are drained on both sides of the query,
// which makes seven entries.
const Log kCalQuery = kDrain + Log{"CALI?;"} + kDrain;

// Pads to the two digits the coefficient commands carry: 3 gives "03", 12 gives "12".
std::string two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Twelve coefficient arrays sent to the analyzer, three entries each: the format, the numbered
// input command and the data block, which the log shows as its point count. Slots 64 and 69 send
// 3-point blocks; slot 86 sends 201, the count slot 85 has just set.
Log coefficientsIn(int points) {
    Log l;
    for (int n = 1; n <= 12; ++n)
        l = l + Log{"WAIT;FORM3;", "INPUCALC" + two(n), "#A[" + std::to_string(points) + "]"};
    return l;
}

// Reading takes two entries per coefficient, 24 in all: the log holds what the analyzer receives,
// so the blocks it sends back do not appear.
Log coefficientsOut() {
    Log l;
    for (int n = 1; n <= 12; ++n)
        l = l + Log{"WAIT;FORM3;", "OUTPCALC" + two(n)};
    return l;
}

// An empty log is an expectation too: the operation must then send nothing, whatever it returns.
struct Expected {
    int result;
    Log log;
};

// Every operation in slot order on one connection, each after the ones before it: the
// commands the analyzer receives and the result. The arguments are MeasArgs' (3-point
// arrays, frequencies 1, 2 and 3 GHz).
std::map<int, Expected> table() {
    // The point count query, which also comes first in the operations that move whole raw or
    // coefficient arrays (slots 62, 64, 65, 69 and 86).
    const Log points = {"POIN;OUTPACTI;", "ENTO;"};
    // Preset (slot 10) leaves the analyzer averaging 64 sweeps: each reading restarts the
    // average and waits for all of them.
    const Log trigger = {"CLEAR", "CLES;SRQM128,2;ENTO;", "STB", "AVERREST;NUMG64;", "STB",
                         "CLEAR"};
    // An error queued by one slot shows up as an extra OUTPERRO; in a later one. The string
    // refused in slot 44 makes slot 46 read twice, the error and then the empty queue; slot 86
    // reads twice for the cal-set name it sends itself. A slot listed twice would keep only one
    // entry in the map.
    return {
        {7, {0, {}}},
        {8, {0, {}}},
        {9, {0, {}}},
        {10, {0, {"PRES;WAIT;", "AVERON64;", "S11;LINP;"}}},
        {11,
         {0, Log{"CORROFF;", "RAMP;", "WAIT;HOLD;", "MENUON;", "EDITLIST;", "WAIT;CLEL;WAIT;",
                 "EDITLIST;SADD;SEDI1;", "WAIT;STAR1000000000.;", "WAIT;STOP3000000000.;",
                 "WAIT;POIN3;", "WAIT;SDON;WAIT;EDITDONE;WAIT;", "LISFREQ;POWE;ENTO;"} +
                 kDrain + Log{"MENUFORM;WAIT;MENUOFF;ENTO;", "CONT;WAIT;"}}},
        {12, {0, trigger + Log{"DISPDATA;WAIT;"} + kDrain + Log{"FORM3;OUTPDATA;"}}},
        {13,
         {0, kDrain + Log{"CALIS111;WAIT;OUTPERRO;"} + kDrain +
                 Log{"MENUCAL;", "WAIT;HOLD;", "CALIS111;", "WAIT;FORM3;", "INPUCALC01", "#A[3]",
                     "WAIT;FORM3;", "INPUCALC02", "#A[3]", "WAIT;FORM3;", "INPUCALC03", "#A[3]",
                     "WAIT;SAVC;WAIT;", "WAIT;CALS8;WAIT;ENTO;"} +
                 kDrain}},
        {14, {0, {}}},
        {15, {0, {"TITL\"Press OK\";", "ENTO;"}}},
        {16, {0, {"TITL\"Press OK\";", "ENTO;"}}},
        {17, {1, {"STB"}}},
        {18, {0, {"TITL\"\";", "ENTO;"}}},
        {19, {0, {"CORROFF;"}}},
        {20, {0, {"TITL\"\";", "ENTO;"}}},
        {21, {0, {"CONT;WAIT;"}}},
        {22, {0, {"WAIT;STAR;OUTPACTI;", "ENTO;"}}},
        {23, {0, points}},
        {24, {0, {"WAIT;STOP;OUTPACTI;", "ENTO;"}}},
        {25, {0, {"S11;LINP;"}}},
        {26, {0, {"S21;LINP;"}}},
        {27, {0, {"S12;LINP;"}}},
        {28, {0, {"S22;LINP;"}}},
        {29, {0, {"FORM3;OUTPDATA;"}}},
        {30, {0, {"WAIT;STAR0.;", "WAIT;STAR;OUTPACTI;", "ENTO;"}}},
        {31, {0, {"WAIT;STOP1E+20;", "WAIT;STOP;OUTPACTI;", "ENTO;"}}},
        {32, {0, {}}},
        {33, {0, {"WAIT;HOLD;"}}},
        {34, {0, {}}},
        {35, {0, {}}},
        {36, {0, {}}},
        {37, {1, kCalQuery}},
        {38, {1, kCalQuery}},
        {39, {0, {"WAIT;HOLD;", "OUTPLEAS;"}}},
        {40, {0, {"INPULEAS;", "<2000 bytes>"}}},
        {41, {0, {}}},
        {42, {0, {"TITL\"Press OK\";", "ENTO;"}}},
        {43, {1, {}}},
        // 17 bytes of the learn string: the analyzer refuses it (error 33, drained below).
        {44, {0, {"INPULEAS;", "VLEARN1 30000 600"}}},
        {45, {0, {"WAIT;HOLD;", "OUTPLEAS;"}}},
        {46, {0, {"DATI;WAIT;", "OUTPERRO;", "OUTPERRO;", "ENTO;", "CLEAR"}}},
        {47, {0, Log{"DISPMATH;WAIT;"} + kDrain}},
        {48, {0, Log{"DISPDATA;WAIT;"} + kDrain}},
        {49, {1, kCalQuery + Log{"S11;LINP;"} + kCalQuery}},
        {50, {0, {}}},
        {51, {3, {}}},
        {52, {1, {}}},
        {53, {0, {"MENUON;"}}},
        {54, {0, {"SWEM?;"}}},
        {55, {0, {"GATEON;"}}},
        {56, {0, {"GATEOFF;"}}},
        {57, {0, {"TIMB;WAIT;"}}},
        {58, {0, {"FREQ;WAIT;"}}},
        {59,
         {0,
          {"GATEOFF;", "TIMB;WAIT;", "LINM;", "STAR 0.;WAIT;", "STOP 0.;WAIT;", "AUTO;MARK1;",
           "MARKMAXI;WAIT;", "OUTPACTI;", "MARKOFF;", "FREQ;WAIT;"}}},
        {60,
         {0,
          {"GATEOFF;GATSNORM;", "GATECENT 0.0000000015;", "GATESPAN 0.0000000002;",
           "FREQ;WAIT;ENTO;", "LINP;WAIT;ENTO;", "GATEON;WAIT;"}}},
        {61, {0, {"FORM3;OUTPRAW1;WAIT;"}}},
        {62, {0, points + Log{"FORM3;INPURAW1;", "#A[3]"}}},
        {63, {0, {}}},
        {64,
         {0, points + Log{"CALIFUL2;"} + coefficientsIn(3) +
                 Log{"WAIT;SAVC;WAIT;", "WAIT;CALS;WAIT;ENTO;WAIT;"}}},
        {65, {0, points + coefficientsOut()}},
        {66, {0, trigger}},
        {67, {0, {"CONT;WAIT;"}}},
        {68, {0, {}}},
        {69,
         {0, points + Log{"WAIT;HOLD;"} + coefficientsOut() + Log{"CORROFF;"} + kDrain +
                 Log{"CALIFUL2;WAIT;OUTPERRO;"} + kDrain + Log{"MENUCAL;", "CALIFUL2;"} +
                 coefficientsIn(3) + Log{"WAIT;SAVC;WAIT;", "WAIT;CALSPerfect;WAIT;ENTO;WAIT;"}}},
        {70, {0, {}}},
        {71, {1, {}}},
        {72, {1, {}}},
        {73, {1, {}}},
        {74, {1, {}}},
        {75, {0, {}}},
        // Both bad cal-set names ("Perfect" before, "STATE :b" now) left an error.
        {76,
         {0,
          {"MENUCAL;", "MENUOFF;", "MENUON;", "WAIT;CORRON;CALSSTATE :b;WAIT;", "OUTPERRO;",
           "OUTPERRO;", "OUTPERRO;", "ENTO;", "CLEAR"}}},
        {77, {1, {}}},
        {78, {0, {}}},
        {79, {0, {"LOGM;"}}},
        {80, {0, {"AUTO;"}}},
        {81, {1, {}}},
        {82, {1, {}}},
        {83, {0, {"POWE -10.;ENTO;"}}},
        {84, {0, {"AVERON128;ENTO;"}}},
        {85, {0, {"WAIT;STAR1000000000.;", "WAIT;STOP2000000000.;", "WAIT;POIN201;", "S21;STEP;"}}},
        {86,
         {0, points + Log{"WAIT;HOLD;", "CALIFUL2;"} + coefficientsIn(201) +
                 Log{"WAIT;SAVC;", "WAIT;CALSPerfect;WAIT;ENTO;", "OUTPERRO;", "OUTPERRO;", "ENTO;",
                     "CLEAR"}}},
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
class DalqmodOperations : public ::testing::TestWithParam<velloran::testing::Link> {};

TEST_P(DalqmodOperations, EveryOperationSendsItsCommandsAndAnswers) {
    velloran::testing::MeasOnPeer<CDalqmod> m(
        DalqmodInfo(), velloran::testing::mnemonicConfig(kIdentification), {}, GetParam());
    ASSERT_EQ(m.meas->OpenCardInst(), 0);
    // Checked before the loop, because each pass clears the log: opening must send these two
    // entries and nothing more.
    EXPECT_EQ(m.sim.log(), (Log{"CLEAR", "OUTPIDEN;"}));
    const auto expected = table();
    // One object serves all calls, so what an operation writes into it is still there for the ones
    // that follow. Creating it inside the loop would cut that link.
    MeasArgs args;
    for (const MeasCall& call : measCalls()) {
        SCOPED_TRACE(std::to_string(call.slot) + " " + call.name);
        const auto it = expected.find(call.slot);
        // ASSERT rather than EXPECT: the iterator is dereferenced below, so the test has to end
        // here when the slot is not in the table.
        ASSERT_NE(it, expected.end()) << "no expectation";
        m.sim.clearLog();
        // Copies from before the call, needed by the four slots that must leave their arguments
        // alone.
        const double number = args.number, number2 = args.number2;
        const std::string oldFormat = args.oldFormat;
        EXPECT_EQ(call.call(m.meas, args), it->second.result);
        if (call.slot == 88 || call.slot == 92 || call.slot == 93 || call.slot == 96) {
            // Not supported: the arguments stay as they were.
            EXPECT_EQ(args.number, number);
            EXPECT_EQ(args.number2, number2);
            EXPECT_EQ(args.oldFormat, oldFormat);
        }
        // Compares the whole log, so a surplus command or a changed order fails as much as a wrong
        // one.
        EXPECT_EQ(m.sim.log(), it->second.log);
        // What the operations filled, checked where the analyzer's answer is known.
        switch (call.slot) {
        case 17:
            EXPECT_EQ(args.integer, 0);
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
        // Slot 30 sends a start of 0 and slot 31 a stop of 1E+20; the values read back are 30 kHz
        // and 6 GHz, what the simulated analyzer made of them, not what was sent.
        case 30:
            EXPECT_EQ(args.number, 30e3);
            break;
        case 31:
            EXPECT_EQ(args.number, 6e9);
            break;
        case 32:
            EXPECT_EQ(args.integer, 801);
            break;
        // This slot sends no command, so the text must come from the identification read when the
        // connection was opened.
        case 36:
            EXPECT_EQ(std::string(args.id), std::string(kIdentification)) << "no line end";
            break;
        // The length of the learn string, equal to the block that slot 40 sends.
        case 45:
            EXPECT_EQ(args.bytes, 2000);
            break;
        case 54:
            EXPECT_STREQ(args.mode, "LinMode");
            break;
        case 75:
            EXPECT_EQ(args.list.ansi(), "CAL SET :1,CAL SET :2,CAL SET :3,CAL SET :4,CAL SET :5,"
                                        "CAL SET :6,CAL SET :7,CAL SET :8");
            break;
        case 95:
            EXPECT_EQ(args.integer, 2);
            break;
        default:
            break;
        }
    }
    // The loop shows that each call has an expectation; equal sizes catch the reverse, a table
    // entry that no call used.
    EXPECT_EQ(expected.size(), measCalls().size());
}

// Gives two runs of the same table, each with its own simulator and driver, so no expectation may
// depend on the link.
INSTANTIATE_TEST_SUITE_P(MessageLinks, DalqmodOperations,
                         ::testing::Values(velloran::testing::Link::Hislip,
                                           velloran::testing::Link::Vxi11),
                         velloran::testing::LinkNames());
