#include "instruments/session/ScpiSession.h"

#include "model/data/Data.h"
#include "tests/sim/vna/SimulatorPeer.h"
#include "tests/sim/vna/UnusedPort.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velloran;
using std::chrono::milliseconds;
using Kind = sim::Fault::Kind;
using LogKind = sim::LogEntry::Kind;

namespace {

sim::Fault fault(Kind kind, std::string match) {
    sim::Fault f;
    f.kind = kind;
    f.match = std::move(match);
    return f;
}

CData points(std::initializer_list<CComplex> values) {
    CData d;
    for (const CComplex& v : values)
        d.Add(v);
    return d;
}

CData sentinel(int n) {
    CData d;
    d.SetSize(n);
    for (int i = 0; i < n; ++i)
        d[i] = CComplex(-99.0, i);
    return d;
}

void expectSame(const CData& a, const CData& b) {
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int i = 0; i < a.GetSize(); ++i) {
        EXPECT_EQ(a[i].re, b[i].re) << i;
        EXPECT_EQ(a[i].im, b[i].im) << i;
    }
}

using velloran::testing::Link;

class ScpiSessionTest : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        session.SetAddress(resource().c_str());
        ASSERT_EQ(session.OpenSession(), 0);
        ASSERT_EQ(session.SetTimeout(200), 0);
        peer.server.log().clear();
        start = peer.clock.now();
    }
    std::string resource() const { return peer.resource(GetParam()); }
    std::string reply(const char* query) {
        EXPECT_EQ(session.WriteCommand(query), 0) << query;
        char buffer[CDriverSession::kReplySize];
        EXPECT_EQ(session.ReadResponse(buffer, sizeof buffer), 0) << query;
        return buffer;
    }

    velloran::testing::SimulatorPeer peer;
    CScpiSession session{peer.clock, [](int) { return 4321; }};
    clock::Duration start{};
};

TEST_P(ScpiSessionTest, OpensOnceAndReadsIdentificationAndOptions) {
    CScpiSession fresh(peer.clock);
    fresh.SetAddress(resource().c_str());
    const auto t0 = peer.clock.now();
    ASSERT_EQ(fresh.OpenSession(), 0);
    EXPECT_STREQ(fresh.GetIdentification(), "Trekla,T4428W,SIM0001,1.0") << "no line end";
    EXPECT_STREQ(fresh.GetOptions(), "122\n");
    EXPECT_EQ(fresh.OpenSession(), 0); // already open: no traffic
    std::vector<std::pair<std::string, clock::Duration>> seen;
    for (const auto& e : peer.server.log().entries())
        if (e.kind == LogKind::Message)
            seen.emplace_back(e.text, e.time - t0);
    const std::vector<std::pair<std::string, clock::Duration>> expected = {
        {"*CLS;*OPC?", milliseconds(0)},
        {"*IDN?", milliseconds(100)}, // after one completion poll of 100 ms
        {"*OPT?", milliseconds(100)},
    };
    EXPECT_EQ(seen, expected);
}

TEST_P(ScpiSessionTest, CommandsAreSentAsWrittenWithTheirPacing) {
    EXPECT_EQ(session.WriteCommand("SENS:BWID 100%"), 0);
    EXPECT_EQ(session.WriteCommand("INIT:IMM"), 0);
    EXPECT_EQ(session.WriteCommand("*OPC?"), 0);
    const auto log = peer.server.log().entries();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, "SENS:BWID 100%");
    EXPECT_EQ(log[0].time, start);
    EXPECT_EQ(log[1].text, "INIT:IMM");
    EXPECT_EQ(log[1].time, start + milliseconds(500)) << "sweep start waits 500 ms";
    const clock::Duration sweep = std::chrono::microseconds(50) * 201;
    EXPECT_EQ(log[2].time, start + milliseconds(500) + sweep);
    EXPECT_EQ(peer.clock.now(), start + milliseconds(600) + sweep) << "one 100 ms poll";
}

TEST_P(ScpiSessionTest, RepliesAreCutAsTheCallerAndTheNightlyRuleSay) {
    struct Case {
        std::string sent; // reply text as the analyzer sends it, without the newline
        int bufferSize;
        std::string expected;
    };
    const std::string nightly = "Nightly build " + std::string(200, 'n');
    const std::string long9998(9998, 'a');
    const Case cases[] = {
        {"plain", 100, "plain\n"},
        {"plain", 4, "pla"},
        {long9998, 10000, long9998 + "\n"}, // 9999 characters stay whole
        {std::string(12000, 'b'), 20000, std::string(9999, 'b')},
        {nightly, 1000, (nightly + "\n").substr(0, 100)},
        {"short Nightly", 1000, "short Nightly\n"},
    };
    for (const Case& c : cases) {
        auto f = fault(Kind::ReplaceReply, "*IDN?");
        f.reply = c.sent;
        peer.server.inject(f);
        ASSERT_EQ(session.WriteCommand("*IDN?"), 0);
        std::vector<char> buffer(static_cast<std::size_t>(c.bufferSize), 'x');
        EXPECT_EQ(session.ReadResponse(buffer.data(), c.bufferSize), 0);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.sent.substr(0, 20);
    }
}

TEST_P(ScpiSessionTest, MissingRepliesLeaveTheCallersValues) {
    // A missing reply is read 101 times before it counts as missing: keep each short.
    ASSERT_EQ(session.SetTimeout(2), 0);
    peer.server.inject(fault(Kind::NoReply, "SENS:FREQ:STAR?"));
    ASSERT_EQ(session.WriteCommand("SENS:FREQ:STAR?"), 0);
    double start = 12.5;
    EXPECT_EQ(session.ReadDouble(&start), 1);
    EXPECT_EQ(start, 12.5);
    ASSERT_EQ(session.SetTimeout(2000), 0);

    auto text = fault(Kind::ReplaceReply, "SENS:SWE:POIN?");
    text.reply = "busy";
    peer.server.inject(text);
    ASSERT_EQ(session.WriteCommand("SENS:SWE:POIN?"), 0);
    int count = 7;
    EXPECT_EQ(session.ReadInteger(&count), 1);
    EXPECT_EQ(count, 7);

    ASSERT_EQ(session.WriteCommand("SENS:FREQ:STOP?"), 0);
    EXPECT_EQ(session.ReadDouble(&start), 0);
    EXPECT_EQ(start, 2e9);
    ASSERT_EQ(session.WriteCommand("SENS:SWE:POIN?"), 0);
    EXPECT_EQ(session.ReadInteger(&count), 0);
    EXPECT_EQ(count, 201);

    char buffer[32] = "old";
    ASSERT_EQ(session.SetTimeout(2), 0);
    peer.server.inject(fault(Kind::NoReply, "*IDN?"));
    ASSERT_EQ(session.WriteCommand("*IDN?"), 0);
    EXPECT_EQ(session.ReadResponse(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
}

TEST_P(ScpiSessionTest, ALateReplyIsWaitedForAcrossTimeOuts) {
    auto late = fault(Kind::LateReply, "*IDN?");
    late.delay = milliseconds(500); // 200 ms time-out: the third read gets it
    peer.server.inject(late);
    EXPECT_EQ(reply("*IDN?"), "Trekla,T4428W,SIM0001,1.0\n");
}

// A reply that drips, floods without end or overflows the reply buffer costs its own call no
// more than the wait's budget, and the next call is answered in step: the session is cleared
// (or connected again where a clear cannot end a reply) before it. The bound is generous: a
// read that waited out every retry would take 100 time-outs, 20 s.
TEST_P(ScpiSessionTest, AfterAReplyThatDripsFloodsOrOverflowsTheNextCallIsAnsweredAtOnce) {
    struct Case {
        const char* name;
        Kind kind;
        int result; // of the faulty call's read
    };
    const Case cases[] = {
        {"drip", Kind::Drip, 1},
        {"flood", Kind::Flood, 1},
        {"overflow", Kind::ReplaceReply, 0},
    };
    const auto bound = std::chrono::seconds(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = fault(c.kind, "*IDN?");
        f.delay = milliseconds(100); // between dripping bytes: 50 min for the reply
        f.reply = std::string(30000, 'x');
        peer.server.inject(f);
        // A reply that goes on coming is read on until the wait's budget ends it.
        session.SetWaitLimit(std::chrono::seconds(2));
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(session.WriteCommand("*IDN?"), 0);
        std::vector<char> buffer(CDriverSession::kReplySize);
        EXPECT_EQ(session.ReadResponse(buffer.data(), CDriverSession::kReplySize), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, bound);
        const auto t1 = std::chrono::steady_clock::now();
        EXPECT_EQ(reply("*OPT?"), "122\n");
        EXPECT_EQ(reply("SENS:SWE:POIN?"), "201\n");
        EXPECT_LT(std::chrono::steady_clock::now() - t1, bound);
    }
}

TEST_P(ScpiSessionTest, ACompletionPollThatGivesUpFails) {
    // Every poll here is answered at once, so the time-out only guards against a hang; the
    // fixture's 200 ms of real time can pass on a busy machine under the sanitizers.
    ASSERT_EQ(session.SetTimeout(5000), 0);
    auto busy = fault(Kind::ReplaceReply, "*OPC?");
    busy.reply = "+0";
    busy.copies = CDriverSession::kCompletionPolls;
    peer.server.inject(busy);
    session.SetWaitLimit(std::chrono::hours(3)); // the poll count ends this wait first
    EXPECT_EQ(session.WriteCommand("*OPC?"), 1);
    EXPECT_EQ(peer.clock.now() - start, milliseconds(100) * CDriverSession::kCompletionPolls);
    EXPECT_EQ(reply("*OPT?"), "122\n") << "every busy answer was consumed";

    // A budget of two polls, both answered "0": not complete; then complete at once.
    auto twoBusy = fault(Kind::ReplaceReply, "*OPC?");
    twoBusy.reply = "0";
    twoBusy.copies = 2;
    peer.server.inject(twoBusy);
    ASSERT_EQ(session.GetSession()->writeText("*OPC?\n"), visa::Status::Success);
    int used = 0;
    auto t = peer.clock.now();
    EXPECT_EQ(session.PollCompletion(2, milliseconds(150), 32768, &used), 1);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(peer.clock.now() - t, milliseconds(300));
    ASSERT_EQ(session.GetSession()->writeText("*OPC?\n"), visa::Status::Success);
    EXPECT_EQ(session.PollCompletion(5, milliseconds(150), 32768, &used), 0);
    EXPECT_EQ(used, 1);

    peer.server.inject(fault(Kind::DropConnection, "*OPC?"));
    const auto before = peer.clock.now();
    EXPECT_EQ(session.WriteCommand("*OPC?"), 1);
    // Over VXI-11 the write is a call with a reply and hears of the loss itself: no poll.
    EXPECT_EQ(peer.clock.now() - before, milliseconds(GetParam() == Link::Vxi11 ? 0 : 100))
        << "a lost peer ends the poll";
    EXPECT_NE(session.LastFailure().find("was lost"), std::string::npos) << session.LastFailure();
    // The next command makes the connection again, and its reply is its own.
    EXPECT_EQ(reply("*IDN?"), "Trekla,T4428W,SIM0001,1.0\n");
    const auto log = peer.server.log().entries();
    ASSERT_FALSE(log.empty());
    EXPECT_GT(log.back().connection, log.front().connection) << "over a new connection";
}

TEST_P(ScpiSessionTest, DefiniteBlocksFillOnlyAnArrayOfTheirSize) {
    ASSERT_EQ(session.WriteCommand("SENS:SWE:POIN 3;*OPC?"), 0);
    ASSERT_EQ(session.WriteCommand("CALC:DATA:SDAT 1.5,-2,0.25,1e-3,-7,10;*OPC?"), 0);
    ASSERT_EQ(
        session.WriteCommand((std::string("FORM REAL,64") + CScpiSession::kHostByteOrder).c_str()),
        0);
    const CData expected = points({{1.5, -2}, {0.25, 1e-3}, {-7, 10}});

    CData data = sentinel(3);
    ASSERT_EQ(session.WriteCommand("TRAC:DATA? SDATA"), 0);
    EXPECT_EQ(session.ReadDefiniteBlock(&data), 0);
    expectSame(data, expected);

    struct Case {
        const char* name;
        Kind kind;
        int points;        // WrongBlockSize
        std::size_t bytes; // ShortBlock
        int arraySize;
    };
    const Case cases[] = {
        {"block of 2 points, array of 3", Kind::WrongBlockSize, 2, 0, 3},
        {"block of 4 points, array of 3", Kind::WrongBlockSize, 4, 0, 3},
        {"block of 3 points, array of 2", Kind::WrongBlockSize, 3, 0, 2},
        {"block 8 bytes short", Kind::ShortBlock, 0, 8, 3},
    };
    for (const Case& c : cases) {
        auto f = fault(c.kind, "TRAC:DATA?");
        f.points = c.points;
        f.bytes = c.bytes;
        peer.server.inject(f);
        CData untouched = sentinel(c.arraySize);
        ASSERT_EQ(session.WriteCommand("TRAC:DATA? SDATA"), 0);
        EXPECT_EQ(session.ReadDefiniteBlock(&untouched), 1) << c.name;
        expectSame(untouched, sentinel(c.arraySize));
        EXPECT_EQ(reply("*OPT?"), "122\n") << c.name << ": the session stays in step";
    }
    // The case of a 201-point array and a header announcing 3200 bytes.
    ASSERT_EQ(session.WriteCommand("SENS:SWE:POIN 200;*OPC?"), 0);
    CData big = sentinel(201);
    ASSERT_EQ(session.WriteCommand("TRAC:DATA? SDATA"), 0);
    EXPECT_EQ(session.ReadDefiniteBlock(&big), 1);
    expectSame(big, sentinel(201));
}

TEST_P(ScpiSessionTest, TimeOutOverrideAndReturnToLocal) {
    EXPECT_EQ(session.OverrideTimeout(100000), 200);
    EXPECT_EQ(session.GetTimeout(), 4321) << "the setting, not the default";
    EXPECT_EQ(session.SetTimeout(200), 0);
    EXPECT_EQ(session.GetTimeout(), 200);

    // The go-to-local session takes this session's time-out: over VXI-11 its three calls can
    // take longer than 200 ms on a busy machine, and a call that timed out is not logged.
    EXPECT_EQ(session.SetTimeout(10000), 0);
    EXPECT_EQ(session.ReturnToLocal(), 0);
    peer.server.waitUntilIdle();
    peer.server.stop();
    bool local = false, secondConnection = false;
    for (const auto& e : peer.server.log().entries()) {
        if (e.kind == LogKind::Connect && e.connection == 2)
            secondConnection = true;
        if (e.kind == LogKind::RemoteLocal && e.connection == 2 && e.text == "6")
            local = true;
    }
    EXPECT_TRUE(secondConnection) << "go-to-local uses a session of its own";
    EXPECT_EQ(local, GetParam() != Link::Socket) << "raw sockets have no remote/local control";
}

INSTANTIATE_TEST_SUITE_P(EveryLink, ScpiSessionTest,
                         ::testing::Values(Link::Socket, Link::Hislip, Link::Vxi11),
                         velloran::testing::LinkNames());

TEST(ScpiSession, AFailedOpenIsTriedAgain) {
    clock::VirtualClock clock;
    const std::uint16_t port = velloran::testing::UnusedLoopbackPort();
    CScpiSession session(clock);
    session.SetAddress(("TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET").c_str());
    EXPECT_EQ(session.OpenSession(), 1);
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(session.WriteCommand("*IDN?"), 1);
    sim::Server server({}, std::make_unique<sim::ScpiPersonality>(), clock, port);
    EXPECT_EQ(session.OpenSession(), 0);
    EXPECT_STREQ(session.GetIdentification(), "Trekla,T4428W,SIM0001,1.0") << "no line end";
}

TEST(ScpiSession, AddressIsKeptToNinetyNineCharacters) {
    CScpiSession session;
    const std::string longName(150, 'a');
    session.SetAddress(longName.c_str());
    EXPECT_EQ(std::string(session.GetAddress()), longName.substr(0, 99));
    EXPECT_EQ(session.OpenSession(), 1);
    CData d = sentinel(2);
    EXPECT_EQ(session.ReadDefiniteBlock(&d), 1);
    expectSame(d, sentinel(2));
}

} // namespace
