/*
 * Sends mnemonic messages to the simulated analyzer and checks the replies, the queued errors and
 * the state they leave. The fixture's tests hand messages straight to the personality, with an
 * analyzer on a virtual clock, while one test goes through a HiSLIP session to cover status reads
 * and device clear. State carries over between the messages of a test: sweep settings,
 * calibration, the error queue, and an input command that claims the next message as its data. The
 * order of the sends therefore matters, and a check for error 0 vouches for the commands sent
 * since the queue was last emptied.
 */
#include "sim/mnemonic/MnemonicPersonality.h"

#include "platform/visa/ResourceManager.h"
#include "sim/mnemonic/MnemonicCommand.h"
#include "tests/sim/mnemonic/Form3Block.h"
#include "tests/sim/mnemonic/MnemonicPeer.h"

#include <bit>
#include <functional>
#include <gtest/gtest.h>

using namespace velloran;
using sim::MnemonicPersonality;
using velloran::testing::Form3Points;

namespace {

// Big-endian FORM3 block of the given points, encoded here without the simulator's code.
std::string form3(const std::vector<std::complex<double>>& points) {
    std::string out = "#A";
    // Each point takes two doubles, 16 bytes, and the count is sent high byte first: 3 points give
    // 48, the bytes 0x00 0x30. Sixteen bits hold at most 65535, so a block can carry up to 4095
    // points.
    const std::size_t bytes = points.size() * 16;
    out += static_cast<char>(bytes >> 8);
    out += static_cast<char>(bytes & 0xFF);
    for (const auto& p : points)
        for (double d : {p.real(), p.imag()}) {
            // Shifting the bit pattern from the top byte down gives big-endian output whatever the
            // byte order of the host: 1.0 starts with 0x3F 0xF0.
            const auto bits = std::bit_cast<std::uint64_t>(d);
            for (int k = 7; k >= 0; --k)
                out += static_cast<char>((bits >> (8 * k)) & 0xFF);
        }
    return out;
}

class Mnemonic : public ::testing::Test {
protected:
    // A message without a reply gives an empty string, so a test cannot tell it from an empty
    // reply.
    std::string send(std::string_view message) {
        return mnemonic.handle(message, analyzer).value_or("");
    }
    // Takes one error off the queue and returns its number, or 0 when the queue is empty. Calling
    // it is therefore part of the test's sequence: a second call sees the next error.
    int error() { return analyzer.popError().first; }

    // Declared before the analyzer, which is constructed with it.
    clock::VirtualClock clock;
    sim::Analyzer analyzer{velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM 1.0"), clock};
    MnemonicPersonality mnemonic;
};

} // namespace

TEST(MnemonicCommand, GluedNumbersBlanksSuffixesQueriesAndQuotedText) {
    // CALI is also the start of CALIFUL2, so the longer name has to win, and the digits of S11
    // belong to the name while those of INPUCALC01 are its argument.
    const std::vector<std::string> known = {"WAIT", "STAR",     "POWE", "CALI", "CALIFUL2",
                                            "TITL", "INPUCALC", "SRQM", "S11",  "SEDI"};
    const auto units = sim::splitMnemonicMessage(
        "wait;STAR1000000000.HZ;POWE -10.;CALIFUL2?;TITL\"A;B\";INPUCALC01;SRQM128,2;S11;SEDI?;XYZ",
        known);
    // A plain split at semicolons would give eleven parts; the one inside the quotes does not
    // count. The unknown XYZ still yields a unit, marked as not known.
    ASSERT_EQ(units.size(), 10u);
    EXPECT_EQ(units[0].mnemonic, "WAIT");
    EXPECT_EQ(units[1].mnemonic, "STAR");
    EXPECT_EQ(units[1].argument, "1000000000.HZ");
    EXPECT_EQ(units[2].argument, "-10.");
    EXPECT_EQ(units[3].mnemonic, "CALIFUL2");
    EXPECT_TRUE(units[3].query);
    EXPECT_EQ(units[4].argument, "\"A;B\"");
    EXPECT_EQ(units[5].argument, "01");
    EXPECT_EQ(units[6].argument, "128,2");
    EXPECT_EQ(units[7].mnemonic, "S11");
    EXPECT_TRUE(units[8].query);
    EXPECT_FALSE(units[9].known);

    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"1000000000.HZ", 1e9},
                 {"1.5GHZ", 1.5e9},
                 {"250MHZ", 250e6},
                 {"1E+20", 1e20},
                 {"0.0000000015", 1.5e-9},
                 {"-10.", -10.0},
                 {"+3", 3.0},
                 {"2NS", 2e-9},
                 {"", std::nullopt},
                 {"abc", std::nullopt},
                 {"1.2.3", std::nullopt}};
    // The E of 1E+20 has to be read as an exponent, not as the start of a unit. The tolerance is
    // relative, so 1.5e-9 and 1e20 are held to the same precision.
    for (const Case& c : cases) {
        const auto v = sim::mnemonicNumber(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v) {
            EXPECT_NEAR(*v, *c.value, std::abs(*c.value) * 1e-15) << c.text;
        }
    }
}

TEST_F(Mnemonic, ListSegmentsStepsAndTheSweepQueries) {
    // Two segments through the edit commands, as a driver builds them.
    send("EDITLIST;");
    send("WAIT;CLEL;WAIT;");
    send("EDITLIST;SADD;SEDI1;");
    send("WAIT;STAR1000000000.;");
    send("WAIT;STOP2000000000.;");
    send("WAIT;POIN3;");
    send("SDON;");
    send("EDITLIST;SADD;SEDI2;");
    send("STAR3000000000.HZ;");
    send("STOP4000000000.HZ;");
    send("POIN2;WAIT;");
    send("SDON;");
    send("WAIT;EDITDONE;WAIT;");
    send("LISFREQ;POWE;ENTO;");
    EXPECT_EQ(error(), 0);
    // Segment 1 puts 3 points on 1 to 2 GHz, in steps of 0.5 GHz, and segment 2 puts 2 points on 3
    // to 4 GHz, which makes 5 in all.
    const std::vector<double> expected = {1e9, 1.5e9, 2e9, 3e9, 4e9};
    const auto f = analyzer.frequencies();
    ASSERT_EQ(f.size(), expected.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        EXPECT_NEAR(f[i], expected[i], 1e-3);
    EXPECT_EQ(send("SWEM?;"), "LIST\n");
    EXPECT_EQ(send("NUMS?;"), "2\n");
    EXPECT_EQ(send("LISFREQ?;"), "1\n");
    // There are two segments, so selecting number 30 ends up on the last one, 2.
    EXPECT_EQ(send("EDITLIST;SEDI30;SEDI?;"), "2\n");
    // POIN without a number makes the point count the active value, which OUTPACTI then reads out:
    // 5, the total of both segments.
    EXPECT_EQ(send("POIN;OUTPACTI;"), "+5.00000000000000E+00\n");

    // Start, stop and points with no segment selected set the stepped linear sweep.
    send("OPC?;EDITDONE;");
    send("EDITLIST;");
    send("WAIT;CLEL;WAIT;");
    send("STEP;");
    send("WAIT;STAR50000000.;");
    send("WAIT;STOP150000000.;");
    send("WAIT;POIN51;");
    send("WAIT;SDON;WAIT;EDITDONE;WAIT;");
    EXPECT_EQ(send("SWEM?;"), "STEP\n");
    EXPECT_EQ(analyzer.state().points, 51);
    // 51 points have 50 gaps, and 100 MHz over 50 gaps is 2 MHz.
    EXPECT_NEAR(analyzer.pointSpacing(), 2e6, 1e-6);
    EXPECT_EQ(send("STAR?;"), "+5.00000000000000E+07\n");
    // The analyzer keeps its settings inside its range.
    send("WAIT;STOP1E+20;");
    // 1e20 Hz is pulled back to the 6 GHz maximum of the test's configuration without queuing an
    // error.
    EXPECT_EQ(send("WAIT;STOP;OUTPACTI;"), "+6.00000000000000E+09\n");
    EXPECT_EQ(error(), 0);
}

TEST_F(Mnemonic, Form3BlocksOutAndIn) {
    send("WAIT;STAR1000000000.;WAIT;STOP2000000000.;WAIT;POIN3;");
    send("S21;LINP;");
    const std::string block = send("FORM3;OUTPDATA;");
    const auto trace = analyzer.correctedData();
    const auto points = Form3Points(block);
    ASSERT_EQ(points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Compared exactly: FORM3 carries the full bits of each double, so nothing may be lost on
        // the way.
        EXPECT_EQ(points[i].real(), trace[i].real());
        EXPECT_EQ(points[i].imag(), trace[i].imag());
    }
    EXPECT_NE(block.back(), '\n'); // binary: no line end follows

    // A block after the input command becomes the data trace; a block of the wrong size
    // is refused with an error and changes nothing.
    send("HOLD;");
    // The input command and its block are two messages: after this one the personality takes the
    // next message whole as data. The block needs one value for each of the sweep's 3 points.
    send("FORM3;INPURAW2;");
    send(form3({{0.5, -0.25}, {1, 2}, {-3, 4}}));
    EXPECT_EQ(analyzer.state().data[2], std::complex<double>(-3, 4));
    send("FORM3;INPURAW2;");
    send(form3({{7, 7}}));
    EXPECT_EQ(error(), 32);
    EXPECT_EQ(analyzer.state().data[0], std::complex<double>(0.5, -0.25));
    // Something else than a block after the input command is an error, and is not taken
    // as a command either.
    send("FORM3;INPUCALC01");
    send("PRES;");
    EXPECT_EQ(error(), 31);
    // Still 3 points: PRES was used up as the missing block and did not run as a command.
    EXPECT_EQ(analyzer.state().points, 3);
}

TEST_F(Mnemonic, OnePortCalibrationCalSetsAndTheSpaceError) {
    send("WAIT;STAR1000000000.;WAIT;STOP2000000000.;WAIT;POIN2;S11;LINP;HOLD;");
    // The analyzer's own raw view of S11 is 0 (a matched sample); a directivity of 0.1 and
    // tracking 2 give a corrected reading of (0 - 0.1) / (2 + 0.1 * es) with es 0.
    send("CALIS111;");
    // Terms 1, 2 and 3 are directivity, source match and tracking. Each is sent as a block with
    // the same value at both points of the sweep.
    for (auto [n, v] : {std::pair{1, 0.1}, {2, 0.0}, {3, 2.0}}) {
        send("WAIT;FORM3;");
        send("INPUCALC0" + std::to_string(n));
        send(form3({{v, 0}, {v, 0}}));
    }
    send("WAIT;SAVC;WAIT;");
    send("WAIT;CALS3;WAIT;ENTO;");
    EXPECT_EQ(error(), 0);
    EXPECT_EQ(mnemonic.calibration(), MnemonicPersonality::CalKind::OnePort);
    EXPECT_TRUE(mnemonic.calSetStored(3));
    EXPECT_EQ(send("CALI?;"), "\"S11 1-PORT\"\n");
    EXPECT_EQ(send("CALIS111?;"), "1\n");
    EXPECT_EQ(send("CALIFUL2?;"), "0\n");
    const auto d = Form3Points(send("SING;FORM3;OUTPDATA;"));
    ASSERT_EQ(d.size(), 2u);
    // The formula above gives -0.1 / 2 = -0.05.
    EXPECT_NEAR(d[0].real(), -0.05, 1e-12);
    const auto c = Form3Points(send("WAIT;FORM3;OUTPCALC03"));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].real(), 2.0);

    // Turning correction off changes what CALI? reports but leaves cal set 3 stored, so it can be
    // recalled below.
    send("CORROFF;");
    EXPECT_EQ(send("CALI?;"), "\"NONE\"\n");
    send("WAIT;CORRON;CALS3;WAIT;");
    EXPECT_EQ(send("CALI?;"), "\"S11 1-PORT\"\n");

    // Memory full: beginning a calibration queues 28 until a cal set is deleted.
    for (int n = 1; n <= 8; ++n)
        mnemonic.storeCalSet(n);
    EXPECT_EQ(send("CALIS111;WAIT;OUTPERRO;"), "28,\"NO SPACE FOR NEW CAL. CLEAR REGISTERS\"\n");
    // What CALS does depends on what came before it: after SAVC it stored set 3, after DELC it
    // deletes set 8, and on its own below it tries a recall.
    send("DELC;CALS8;");
    EXPECT_FALSE(mnemonic.calSetStored(8));
    EXPECT_EQ(send("CALIS111;WAIT;OUTPERRO;"), "0,\"NO ERRORS\"\n");
    // An empty cal set cannot be recalled.
    send("CALS8;");
    EXPECT_EQ(error(), 29);
}

TEST_F(Mnemonic, StatusByteSweepSoftkeysAndExternalTrigger) {
    EXPECT_EQ(mnemonic.statusByte(analyzer), 0);
    send("CLES;SRQM128,2;ENTO;");
    send("SING;");
    // The mask picks out the bit that a finished single sweep sets; it stays set until CLES.
    EXPECT_EQ(mnemonic.statusByte(analyzer) & 0x10, 0x10);
    send("CLES;");
    EXPECT_EQ(mnemonic.statusByte(analyzer), 0);

    mnemonic.pressSoftkey(70);
    EXPECT_EQ(mnemonic.statusByte(analyzer), 0x80);
    EXPECT_EQ(send("OUTPKEY;"), "70\n");
    // Reading the key with OUTPKEY also clears the 0x80 bit that the key press had set.
    EXPECT_EQ(mnemonic.statusByte(analyzer), 0);

    send("CLES;ESE 64;ESNB 1;OPC?;EXTTON;");
    // With the external trigger on, SING only arms the sweep, so the count must stay the same
    // until externalTrigger() is called.
    const long long before = analyzer.state().sweepsDone;
    send("SING;");
    EXPECT_EQ(analyzer.state().sweepsDone, before); // waits for the trigger
    EXPECT_EQ(mnemonic.statusByte(analyzer), 0);
    mnemonic.externalTrigger(analyzer);
    EXPECT_EQ(analyzer.state().sweepsDone, before + 1);
    EXPECT_EQ(mnemonic.statusByte(analyzer) & 0x04, 0x04);
    send("CLES;SING;");
    mnemonic.abandonTrigger();
    // The mask covers two bits: 0x20 must be set and 0x04, which the completed sweep above set,
    // must not be.
    EXPECT_EQ(mnemonic.statusByte(analyzer) & 0x24, 0x20);
    send("OPC?;EXTTOFF;");
    send("CLES;CONT;");
    EXPECT_EQ(mnemonic.statusByte(analyzer), 0);
}

TEST_F(Mnemonic, TitleLearnStringAndUnknownMnemonics) {
    send("TITL\"Connect the short\";ENTO;");
    EXPECT_EQ(mnemonic.title(), "Connect the short");
    send("WAIT;STAR1500000000.;WAIT;STOP2500000000.;WAIT;POIN11;");
    const std::string learn = send("OUTPLEAS;");
    // Start and points are changed after the learn string is taken, so finding 1.5 GHz and 11
    // points again proves that it restored them.
    send("WAIT;STAR100000000.;WAIT;POIN3;");
    send("INPULEAS;");
    send(learn);
    EXPECT_EQ(error(), 0);
    EXPECT_EQ(analyzer.state().start, 1.5e9);
    EXPECT_EQ(analyzer.state().points, 11);
    send("INPULEAS;");
    send("garbage");
    // The text was taken as the learn string and refused with 33; read as a command it would have
    // queued 1, as FOO does below.
    EXPECT_EQ(error(), 33);
    send("FOO;");
    EXPECT_EQ(error(), 1);
}

TEST(MnemonicOverHislip, StatusByteAndDeviceClearAreReal) {
    // Declared first and so destroyed last: the server outlives the session that talks to it.
    velloran::testing::MnemonicPeer peer(
        velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM 1.0"));
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> s;
    ASSERT_EQ(rm.open(peer.resource(), std::chrono::milliseconds(2000), s), visa::Status::Success);
    ASSERT_EQ(s->writeText("OUTPIDEN;"), visa::Status::Success);
    std::string id;
    ASSERT_EQ(s->readMessage(id), visa::Status::Success);
    EXPECT_EQ(id, "VELLORAN DalqmodA SIM 1.0\n");
    ASSERT_EQ(s->writeText("SING;"), visa::Status::Success);
    // The status channel does not wait for the message channel: let the message arrive.
    peer.peer.server.waitUntilIdle();
    std::uint16_t stb = 0;
    ASSERT_EQ(s->readStatusByte(stb), visa::Status::Success);
    EXPECT_EQ(stb, 0x10);
    peer.with([](sim::MnemonicPersonality& p, sim::Analyzer&) { p.pressSoftkey(94); });
    ASSERT_EQ(s->readStatusByte(stb), visa::Status::Success);
    // 0x90 is 0x10 from the sweep plus 0x80 from the key: the status read before did not clear the
    // sweep's bit.
    EXPECT_EQ(stb, 0x90);
    // A clear between an input command and its block: the next message is a command again.
    ASSERT_EQ(s->writeText("FORM3;INPURAW1;"), visa::Status::Success);
    // Without this wait the clear could arrive before the input command was carried out, and there
    // would be no pending block for it to cancel.
    peer.peer.server.waitUntilIdle();
    ASSERT_EQ(s->clear(), visa::Status::Success);
    ASSERT_EQ(s->writeText("OUTPKEY;"), visa::Status::Success);
    std::string key;
    ASSERT_EQ(s->readMessage(key), visa::Status::Success);
    EXPECT_EQ(key, "94\n");
    EXPECT_EQ(peer.log(), (std::vector<std::string>{"OUTPIDEN;", "SING;", "STB", "STB",
                                                    "FORM3;INPURAW1;", "CLEAR", "OUTPKEY;"}));
}

// Commands that no driver test sends: one row each, the message, its reply and the state it
// leaves.
TEST_F(Mnemonic, CommandsNoDriverSends) {
    using Shape = sim::AnalyzerState::GateShape;
    using Sweep = sim::AnalyzerState::SweepType;
    send("WAIT;STAR1000000000.;WAIT;STOP2000000000.;WAIT;POIN2;HOLD;");
    send("FORM3;INPURAW1;");
    send(form3({{0.5, -0.25}, {-3, 1e-12}}));
    struct Row {
        const char* message;
        const char* reply;
        std::function<bool(const sim::AnalyzerState&)> state;
    };
    // The rows run in order on one analyzer, so each starts from the state the row before left. A
    // row with nothing to check in the state uses a test that returns true.
    const Row rows[] = {
        {"OPC;", "", [](const auto&) { return true; }},
        {"FORM4;OUTPDATA;",
         "+5.00000000000000E-01,-2.50000000000000E-01\n"
         "-3.00000000000000E+00,+1.00000000000000E-12\n",
         [](const auto&) { return true; }},
        {"GATSMINI;", "", [](const auto& s) { return s.gateShape == Shape::Minimum; }},
        {"GATSMAXI;", "", [](const auto& s) { return s.gateShape == Shape::Maximum; }},
        {"GATSWIDE;", "", [](const auto& s) { return s.gateShape == Shape::Wide; }},
        {"GATSNORM;", "", [](const auto& s) { return s.gateShape == Shape::Normal; }},
        {"LOGFREQ;LOGFREQ?;LINFREQ?;", "1\n0\n",
         [](const auto& s) { return s.sweepType == Sweep::Log; }},
        {"LINFREQ;LOGFREQ?;", "0\n", [](const auto& s) { return s.sweepType == Sweep::Linear; }},
        // A known mnemonic in a form it does not have.
        {"SWEM;TESS;CALI;CALIRESP;", "", [](const auto&) { return true; }},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(send(row.message), row.reply) << row.message;
        EXPECT_TRUE(row.state(analyzer.state())) << row.message;
        // This row holds four commands, each of which queues error 1. They are taken off here so
        // that the check for 0 after the block holds for this row too.
        if (std::string_view(row.message).starts_with("SWEM")) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(error(), 1) << row.message << " unit " << i;
        }
        EXPECT_EQ(error(), 0) << row.message;
    }
}
