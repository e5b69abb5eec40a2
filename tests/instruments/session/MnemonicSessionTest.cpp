/*
 * Checks CMnemonicSession against a simulated analyzer: how commands are paced, how binary data is
 * put in byte order, and what the caller sees when a transfer fails. A fixture session talks to
 * Form3Analyzer through a simulated server, and the tests change the analyzer's reply or read its
 * last block through withAnalyzer. Time comes from the peer's clock, which the session shares, so
 * pauses can be compared to the exact millisecond. The block tests encode and decode bytes with
 * helpers of their own, so an error in the session's conversion cannot cancel itself out.
 */
#include "instruments/session/MnemonicSession.h"

#include "model/data/Data.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>

using namespace velloran;
using std::chrono::milliseconds;
using LogKind = sim::LogEntry::Kind;

namespace {

// A stand-in legacy analyzer: answers the identification query, keeps the last FORM3 block
// it was sent and sends it back on "OUTPDATA;"; its status byte is fixed.
class Form3Analyzer : public sim::Personality {
public:
    std::optional<std::string> handle(std::string_view message, sim::Analyzer&) override {
        // The block is kept whole, header included, so that sending it back gives the session a
        // complete FORM3 reply. A block gets no answer of its own.
        if (message.substr(0, 2) == "#A") {
            received = std::string(message);
            return std::nullopt;
        }
        if (message == "OUTPIDEN;")
            return "LEGACY,8720,0\n";
        // An empty reply means echo: a test that sets nothing gets back the last block it wrote.
        if (message == "OUTPDATA;")
            return reply.empty() ? received : reply;
        if (message == "OPC?;")
            return "1\n";
        return std::nullopt;
    }
    std::uint8_t statusByte(const sim::Analyzer&) const override { return 0x90; }

    std::string received; // last block written to the analyzer
    std::string reply;    // block to send instead of the received one
};

// Big-endian bytes of a block, decoded here without the session's code.
std::vector<double> decodeBigEndian(const std::string& bytes) {
    std::vector<double> out;
    // Fewer than eight bytes at the end are dropped, so callers check the number of values as
    // well.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < 8; ++k)
            bits = (bits << 8) | static_cast<unsigned char>(bytes[i + k]);
        out.push_back(std::bit_cast<double>(bits));
    }
    return out;
}

std::string encodeBigEndian(const std::vector<double>& values) {
    std::string out;
    for (double v : values) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        // The highest byte goes first: 1.0 becomes 3F F0 followed by six zero bytes.
        for (int k = 7; k >= 0; --k)
            out += static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
    return out;
}

// Each point gets -99 as its real part and its index as its imaginary part. No block in these
// tests carries -99, so a point that still has it was not written.
CData sentinel(int n) {
    CData d;
    d.SetSize(n);
    for (int i = 0; i < n; ++i)
        d[i] = CComplex(-99.0, i);
    return d;
}

class MnemonicSessionTest : public ::testing::Test {
protected:
    MnemonicSessionTest()
        : analyzer(new Form3Analyzer), peer({}, std::unique_ptr<sim::Personality>(analyzer)) {}
    // The traffic of this open stays in the server's log, and the pacing test counts on finding it
    // there. If the open fails, the test body does not run.
    void SetUp() override {
        session.SetAddress(peer.server.hislipResource().c_str());
        ASSERT_EQ(session.OpenSession(), 0);
    }

    // The order of these members matters: analyzer is set before peer takes ownership of it, and
    // session comes after peer because it uses peer.clock and must be destroyed first.
    Form3Analyzer* analyzer; // owned by the server
    velloran::testing::SimulatorPeer peer;
    CMnemonicSession session{peer.clock};
};

// A value whose last big-endian byte is a newline: binary data must pass unchanged.
const double kNewlineTail = std::bit_cast<double>(std::uint64_t{0x3FF000000000000A});

TEST_F(MnemonicSessionTest, OpensWithDeviceClearAndPacesEveryCommand) {
    EXPECT_STREQ(session.GetIdentification(), "LEGACY,8720,0") << "no line end";
    ASSERT_EQ(session.WriteCommand("OPC?;"), 0);
    const auto log = peer.server.log().entries();
    std::vector<std::pair<LogKind, clock::Duration>> seen;
    for (const auto& e : log)
        if (e.kind != LogKind::Connect)
            seen.emplace_back(e.kind, e.time);
    const std::vector<std::pair<LogKind, clock::Duration>> expected = {
        {LogKind::DeviceClear, milliseconds(0)},
        {LogKind::Message, milliseconds(1)},         // 1 ms before the write
        {LogKind::Message, milliseconds(1 + 5 + 1)}, // 5 ms after, 1 ms before the next
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(peer.clock.now(), milliseconds(7 + 5 + 100)) << "then a 100 ms completion poll";
}

TEST_F(MnemonicSessionTest, Form3BlocksGoOutMostSignificantByteFirstAndComeBack) {
    CData sent;
    sent.Add({1.5, -2.0});
    sent.Add({kNewlineTail, 1e-300});
    sent.Add({-0.0, 123456.789});
    ASSERT_EQ(session.WriteForm3Block(sent.GetSize(), sent.GetData()), 0);
    ASSERT_EQ(session.WriteCommand("OPC?;"), 0); // the block has been taken in
    const std::string wire =
        peer.server.withAnalyzer([&](sim::Analyzer&) { return analyzer->received; });
    // Three points of two 8-byte doubles make 48 data bytes, after two marker bytes and a two-byte
    // count, here 00 30.
    ASSERT_EQ(wire.size(), 4u + 48u);
    EXPECT_EQ(wire.substr(0, 2), "#A");
    EXPECT_EQ(static_cast<unsigned char>(wire[2]) * 256 + static_cast<unsigned char>(wire[3]), 48);
    const auto values = decodeBigEndian(wire.substr(4));
    const std::vector<double> expected = {1.5, -2.0, kNewlineTail, 1e-300, -0.0, 123456.789};
    ASSERT_EQ(values.size(), expected.size());
    // The bits are compared because -0.0 == 0.0 holds, so a lost sign would pass a comparison of
    // values.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(values[i]),
                  std::bit_cast<std::uint64_t>(expected[i]))
            << i;

    CData back = sentinel(3);
    ASSERT_EQ(session.WriteCommand("OUTPDATA;"), 0);
    EXPECT_EQ(session.ReadForm3Block(&back), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].re, sent[i].re) << i;
        EXPECT_EQ(back[i].im, sent[i].im) << i;
    }
}

TEST_F(MnemonicSessionTest, Form3ReadsOfTheWrongSizeLeaveTheArray) {
    struct Case {
        const char* name;
        std::string block;
        int arraySize;
    };
    // Four doubles are 32 bytes, which is the count 0x20 in the headers below. Those headers are
    // built with an explicit length because the zero byte would otherwise end the string. The
    // count 0x18 is 24 bytes, one and a half points.
    const std::string two = encodeBigEndian({1, 2, 3, 4});
    const Case cases[] = {
        {"two points into three", std::string("#A\x00\x20", 4) + two, 3},
        {"two points into one", std::string("#A\x00\x20", 4) + two, 1},
        {"count not a whole point", std::string("#A\x00\x18", 4) + two.substr(0, 24), 1},
        {"not a FORM3 header", "#B" + two, 2},
    };
    for (const Case& c : cases) {
        peer.server.withAnalyzer([&](sim::Analyzer&) { analyzer->reply = c.block; });
        CData untouched = sentinel(c.arraySize);
        ASSERT_EQ(session.WriteCommand("OUTPDATA;"), 0);
        EXPECT_EQ(session.ReadForm3Block(&untouched), 1) << c.name;
        for (int i = 0; i < c.arraySize; ++i)
            EXPECT_EQ(untouched[i].re, -99.0) << c.name;
        session.DeviceClear(); // whatever was left of a broken block
    }
    // A block that fits is read last on the same session, to show that the refused ones left it
    // usable.
    peer.server.withAnalyzer(
        [&](sim::Analyzer&) { analyzer->reply = std::string("#A\x00\x20", 4) + two; });
    CData fits = sentinel(2);
    ASSERT_EQ(session.WriteCommand("OUTPDATA;"), 0);
    EXPECT_EQ(session.ReadForm3Block(&fits), 0);
    EXPECT_EQ(fits[1].re, 3.0);
    EXPECT_EQ(fits[1].im, 4.0);
}

TEST_F(MnemonicSessionTest, PacedForm3TransfersWaitAroundTheBlock) {
    CMnemonicSession paced(peer.clock, true);
    paced.SetAddress(peer.server.hislipResource().c_str());
    ASSERT_EQ(paced.OpenSession(), 0);
    // The observer hears of every 100 ms of a pause, so that the windows repaint through it,
    // and asking to cancel cuts no pause short.
    std::vector<clock::Duration> told;
    paced.SetWaitObserver([&](milliseconds) {
        told.push_back(peer.clock.now());
        return true;
    });
    // Gives the observer's calls relative to t and empties the list, so each transfer is judged by
    // itself.
    const auto toldSince = [&](clock::Duration t) {
        std::vector<clock::Duration> since;
        for (clock::Duration at : told)
            since.push_back(at - t);
        told.clear();
        return since;
    };
    using Ticks = std::vector<clock::Duration>;
    CData d = sentinel(1);
    auto t = peer.clock.now();
    ASSERT_EQ(paced.WriteForm3Block(1, d.GetData()), 0);
    EXPECT_EQ(peer.clock.now() - t, milliseconds(800));
    // There is no call at 300 or 800 ms, which matches pauses of 300 and 500 ms whose last tick is
    // not reported.
    EXPECT_EQ(toldSince(t), (Ticks{milliseconds(100), milliseconds(200), milliseconds(400),
                                   milliseconds(500), milliseconds(600), milliseconds(700)}));
    ASSERT_EQ(paced.WriteCommand("OUTPDATA;"), 0);
    // Drops anything heard during the command, and t is taken after it, so that only the read is
    // measured.
    told.clear();
    t = peer.clock.now();
    EXPECT_EQ(paced.ReadForm3Block(&d), 0);
    EXPECT_EQ(peer.clock.now() - t, milliseconds(500));
    EXPECT_EQ(toldSince(t),
              (Ticks{milliseconds(100), milliseconds(200), milliseconds(300), milliseconds(400)}));
}

TEST_F(MnemonicSessionTest, StatusByteClearAndRawTransfers) {
    std::uint16_t stb = 0;
    EXPECT_EQ(session.ReadStatusByte(&stb), 0);
    // Only the bits the analyzer sets are compared; others may be set as well.
    EXPECT_EQ(stb & 0x90, 0x90);
    EXPECT_EQ(session.DeviceClear(), 0);

    std::uint16_t words[2] = {0x1234, 0xABCD};
    EXPECT_EQ(session.WriteBinary(words, 4, 2), 0);
    EXPECT_EQ(words[0], 0x1234) << "the caller's buffer is restored";
    EXPECT_EQ(words[1], 0xABCD);
    ASSERT_EQ(session.WriteCommand("OPC?;"), 0);
    const auto log = peer.server.log().messages();
    // Guards the index below: with fewer than two messages the unsigned size() - 2 would wrap
    // around.
    ASSERT_GE(log.size(), 2u);
    // The raw words are the last message but one, because OPC?; followed them.
    EXPECT_EQ(log[log.size() - 2], std::string("\x12\x34\xAB\xCD", 4));

    peer.server.withAnalyzer(
        [&](sim::Analyzer&) { analyzer->reply = std::string("\x01\x02\x03\x04\x05", 5); });
    ASSERT_EQ(session.WriteCommand("OUTPDATA;"), 0);
    std::uint16_t in[4] = {};
    // Goes in as the room in bytes and comes back as the bytes received. Of the five sent, four
    // make two words; the fifth fills no element and is not checked.
    std::int16_t count = 8;
    EXPECT_EQ(session.ReadBinary(in, &count, 2), 0);
    EXPECT_EQ(count, 5) << "the message ended after five bytes";
    EXPECT_EQ(in[0], 0x0102);
    EXPECT_EQ(in[1], 0x0304);
}

TEST(MnemonicSession, WithoutSessionEverythingFails) {
    CMnemonicSession session;
    std::uint16_t stb = 7;
    EXPECT_EQ(session.ReadStatusByte(&stb), 1);
    EXPECT_EQ(stb, 7);
    EXPECT_EQ(session.DeviceClear(), 1);
    char b[4] = {};
    EXPECT_EQ(session.WriteBinary(b, 4, 2), 1);
    // Even a write of zero points fails when no session is open.
    EXPECT_EQ(session.WriteForm3Block(0, nullptr), 1);
    CData d = sentinel(1);
    EXPECT_EQ(session.ReadForm3Block(&d), 1);
    EXPECT_EQ(d[0].re, -99.0);
}

TEST(MnemonicSession, ReverseElementBytes) {
    struct Case {
        int elementSize;
        // In bytes, not elements: size 2 with count 6 swaps three pairs and leaves the rest of the
        // buffer alone. Sizes 0 and 9 are refused with 1 and change nothing, while size 1 succeeds
        // without a change.
        int count;
        int result;
        std::vector<unsigned char> after;
    };
    const std::vector<unsigned char> input = {1, 2,  3,  4,  5,  6,  7,  8,
                                              9, 10, 11, 12, 13, 14, 15, 16};
    const Case cases[] = {
        {2, 6, 0, {2, 1, 4, 3, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {4, 16, 0, {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 16, 15, 14, 13}},
        {8, 16, 0, {8, 7, 6, 5, 4, 3, 2, 1, 16, 15, 14, 13, 12, 11, 10, 9}},
        {8, 12, 0, {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13, 14, 15, 16}}, // whole elements only
        {1, 16, 0, input},
        {9, 16, 1, input},
        {0, 16, 1, input},
    };
    for (const Case& c : cases) {
        auto buffer = input;
        EXPECT_EQ(CMnemonicSession::ReverseElementBytes(buffer.data(), c.count, c.elementSize),
                  c.result)
            << c.elementSize;
        EXPECT_EQ(buffer, c.after) << c.elementSize << " x " << c.count;
    }
    // Four doubles over 32 bytes.
    double values[4] = {1.0, -2.5, 3e10, 0.125};
    // Reversing twice must give back the original values.
    CMnemonicSession::ReverseElementBytes(values, 32, 8);
    CMnemonicSession::ReverseElementBytes(values, 32, 8);
    EXPECT_EQ(values[2], 3e10);
    std::uint64_t one = 0;
    double x = 1.0;
    CMnemonicSession::ReverseElementBytes(&x, 8, 8);
    std::memcpy(&one, &x, 8);
    // 1.0 is 0x3FF0000000000000, so its reversed bytes read as 0xF03F whatever the host's byte
    // order.
    EXPECT_EQ(one, 0x000000000000F03FULL);
}

} // namespace
