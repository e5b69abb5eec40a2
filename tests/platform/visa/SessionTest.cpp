#include "platform/visa/ResourceManager.h"
#include "tests/platform/text/DecimalCommaLocale.h"
#include "tests/sim/vna/SimulatorPeer.h"
#include "tests/sim/vna/UnusedPort.h"

#include <arpa/inet.h>
#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velloran;
using std::chrono::milliseconds;
using visa::Status;

namespace {

// The points as this host stores doubles (the analyzer's default is most significant first).
constexpr const char* kRealInHostOrder = std::endian::native == std::endian::little
                                             ? "FORM REAL,64;FORM:BORD SWAP;*OPC?"
                                             : "FORM REAL,64;FORM:BORD NORM;*OPC?";

sim::Fault fault(sim::Fault::Kind kind, std::string match) {
    sim::Fault f;
    f.kind = kind;
    f.match = std::move(match);
    return f;
}

enum class Link { Socket, Hislip, Vxi11 };

const char* linkName(Link link) {
    return link == Link::Socket ? "Socket" : link == Link::Hislip ? "Hislip" : "Vxi11";
}

class SessionTest : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        visa::ResourceManager rm;
        ASSERT_EQ(rm.open(resource(), milliseconds(2000), session), Status::Success);
        ASSERT_EQ(session->setTimeout(milliseconds(300)), Status::Success);
    }
    std::string resource() const {
        switch (GetParam()) {
        case Link::Socket:
            return peer.server.socketResource();
        case Link::Hislip:
            return peer.server.hislipResource();
        case Link::Vxi11:
            break;
        }
        return peer.server.vxi11Resource();
    }
    std::string ask(const std::string& q, Status expected = Status::Success) {
        EXPECT_EQ(session->writeText(q + "\n"), Status::Success) << q;
        std::string reply;
        EXPECT_EQ(session->readMessage(reply), expected) << q;
        return reply;
    }

    velloran::testing::SimulatorPeer peer;
    std::unique_ptr<visa::Session> session;
};

TEST_P(SessionTest, FormattedWriteAndReadOfWholeMessages) {
    EXPECT_EQ(session->printf("SENS:SWE:POIN %d;*OPC?\n", 11), Status::Success);
    int done = 0;
    EXPECT_EQ(session->scanf("%d", &done), Status::Success);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(session->printf("SENS:FREQ:STAR %.11e\n", 1.25e9), Status::Success);
    EXPECT_EQ(session->printf("SENS:FREQ:STAR?\n"), Status::Success);
    double start = 0;
    EXPECT_EQ(session->scanf("%lf", &start), Status::Success);
    EXPECT_EQ(start, 1.25e9);
    // Two queries, two replies, each read whole.
    session->writeText("*IDN?\n");
    session->writeText("*OPT?\n");
    char id[8];
    int size = sizeof id;
    EXPECT_EQ(session->scanf("%#t", &size, id), Status::Success);
    EXPECT_STREQ(id, "Trekla,");
    EXPECT_EQ(size, 7);
    std::string opt;
    EXPECT_EQ(session->readMessage(opt), Status::Success);
    EXPECT_EQ(opt, "122\n") << "the rest of the first reply was dropped";
    EXPECT_EQ(ask("SENS:SWE:POIN?"), "11\n");
    EXPECT_EQ(peer.server.log().messages().front(), "SENS:SWE:POIN 11;*OPC?");
}

TEST_P(SessionTest, TextIsSentUnchangedAndNumbersIgnoreTheProcessLocale) {
    EXPECT_EQ(session->writeText("BOGUS 100%d\n"), Status::Success);
    {
        velloran::testing::DecimalCommaLocale comma;
        if (comma.active()) {
            EXPECT_EQ(session->printf("SOUR:POW %.2f\n", -7.5), Status::Success);
            session->printf("SOUR:POW?\n");
            double power = 0;
            EXPECT_EQ(session->scanf("%lf", &power), Status::Success);
            EXPECT_EQ(power, -7.5);
        }
    }
    ask("*OPC?");
    const auto log = peer.server.log().messages();
    EXPECT_EQ(log.front(), "BOGUS 100%d");
}

TEST_P(SessionTest, RawBlocksArriveWholeAcrossReads) {
    ask("SENS:SWE:POIN 3;*OPC?");
    ask(kRealInHostOrder);
    ask("CALC:DATA:SDAT 1.5,-2,3,4,5,6;*OPC?");
    session->writeText("TRAC:DATA? SDATA\n");
    std::byte head[4];
    std::size_t got = 0;
    EXPECT_EQ(session->read(head, got), Status::SuccessMaxCount);
    ASSERT_EQ(got, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 4), "#248");
    double values[6];
    EXPECT_EQ(session->read(std::as_writable_bytes(std::span(values)), got),
              Status::SuccessMaxCount);
    EXPECT_EQ(got, 48u);
    const double expected[6] = {1.5, -2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    std::byte end[4];
    EXPECT_EQ(session->read(end, got),
              GetParam() != Link::Socket ? Status::Success : Status::ErrorTimeout)
        << "HiSLIP and VXI-11 end the message; a raw socket has no end but the newline";
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(end[0], std::byte{'\n'});
    // With the termination character enabled a raw read stops at it.
    ASSERT_EQ(session->setAttribute(visa::Attribute::TermCharEnabled, 1), Status::Success);
    session->writeText("*IDN?\n");
    char id[200];
    EXPECT_EQ(session->read(std::as_writable_bytes(std::span(id)), got),
              GetParam() != Link::Socket ? Status::Success : Status::SuccessTermChar);
    EXPECT_EQ(std::string(id, got), "Trekla,T4428W,SIM0001,1.0\n");
}

TEST_P(SessionTest, DefiniteBlocksAreReadWholeOrReadOff) {
    ask("SENS:SWE:POIN 2;*OPC?");
    ask(kRealInHostOrder);
    const double sent[4] = {0.5, -1.25, 1e-12, 42};
    ask("CALC:DATA:SDAT 0.5,-1.25,1e-12,42;*OPC?");
    std::vector<std::byte> block;
    session->writeText("TRAC:DATA? SDATA\n");
    EXPECT_EQ(session->readBlock(block, 32), Status::Success);
    ASSERT_EQ(block.size(), 32u);
    EXPECT_EQ(std::memcmp(block.data(), sent, 32), 0);

    struct Case {
        const char* query;
        std::size_t maxBytes;
        Status status;
    };
    const Case cases[] = {
        {"TRAC:DATA? SDATA", 31, Status::ErrorInvalidFormat}, // longer than the caller takes
        {"*IDN?", 100, Status::ErrorInvalidFormat},           // no block at all
        {"TRAC:DATA? SDATA", 1000, Status::Success},
    };
    for (const Case& c : cases) {
        session->writeText(std::string(c.query) + "\n");
        EXPECT_EQ(session->readBlock(block, c.maxBytes), c.status) << c.query;
        EXPECT_EQ(ask("*OPT?"), "122\n") << c.query << ": in step afterwards";
    }
    auto shortBlock = fault(sim::Fault::Kind::ShortBlock, "TRAC:DATA?");
    shortBlock.bytes = 5;
    peer.server.inject(shortBlock);
    session->writeText("TRAC:DATA? SDATA\n");
    // A message that ends inside the block is broken; a raw socket has no end, so it times out.
    EXPECT_EQ(session->readBlock(block, 1000),
              GetParam() == Link::Socket ? Status::ErrorTimeout : Status::ErrorInvalidFormat);
    EXPECT_EQ(block.size(), 27u) << "what came is kept";
}

TEST_P(SessionTest, ReportsTimeOutsLateRepliesAndLostConnections) {
    peer.server.inject(fault(sim::Fault::Kind::NoReply, "*IDN?"));
    EXPECT_EQ(ask("*IDN?", Status::ErrorTimeout), "");
    EXPECT_EQ(ask("*OPT?"), "122\n") << "a silent query leaves nothing behind";

    auto late = fault(sim::Fault::Kind::LateReply, "*IDN?");
    late.delay = milliseconds(450);
    peer.server.inject(late);
    EXPECT_EQ(ask("*IDN?", Status::ErrorTimeout), "");
    std::string reply;
    EXPECT_EQ(session->readMessage(reply), Status::Success);
    EXPECT_EQ(reply, "Trekla,T4428W,SIM0001,1.0\n");

    peer.server.inject(fault(sim::Fault::Kind::DropConnection, "*OPT?"));
    // A VXI-11 write is a call with a reply: it hears of the loss itself.
    EXPECT_EQ(session->writeText("*OPT?\n"),
              GetParam() == Link::Vxi11 ? Status::ErrorConnectionLost : Status::Success);
    std::string none;
    EXPECT_EQ(session->readMessage(none), Status::ErrorConnectionLost);
    EXPECT_NE(session->writeText("*OPT?\n"), Status::Success);
}

TEST_P(SessionTest, StatusByteClearAndGoToLocal) {
    std::uint16_t stb = 0xFFFF;
    EXPECT_EQ(session->readStatusByte(stb), Status::Success);
    EXPECT_EQ(stb, 0);
    auto error = fault(sim::Fault::Kind::QueueError, "*OPC?");
    error.errorCode = -200;
    error.errorText = "Execution error";
    peer.server.inject(error);
    ask("*OPC?");
    EXPECT_EQ(session->readStatusByte(stb), Status::Success);
    EXPECT_EQ(stb, 0x04) << "error queue not empty";
    EXPECT_EQ(ask("SYST:ERR?"), "-200,\"Execution error\"\n");

    // A reply left unread is gone after a device clear.
    session->writeText("*IDN?\n");
    EXPECT_EQ(session->writeText("*OPC?\n"), Status::Success);
    ::usleep(50000); // let both replies arrive before the clear
    EXPECT_EQ(session->clear(), Status::Success);
    EXPECT_EQ(ask("*OPT?"), "122\n");

    const Status local = session->controlRen(visa::RenMode::AddressGoToLocal);
    if (GetParam() != Link::Socket) {
        EXPECT_EQ(local, Status::Success);
        EXPECT_EQ(peer.server.withAnalyzer([](sim::Analyzer& a) { return a.state().remoteLocal; }),
                  6);
    } else {
        EXPECT_EQ(local, Status::ErrorNotSupported);
    }
    EXPECT_EQ(session->interfaceType(), visa::InterfaceType::Tcpip);
}

TEST_P(SessionTest, LongMessagesAndAttributes) {
    // Longer than one HiSLIP data message; time enough to carry it out.
    ASSERT_EQ(session->setTimeout(milliseconds(10000)), Status::Success);
    const std::string big = "SYST:ERR? " + std::string(2'500'000, 'x');
    EXPECT_EQ(ask(big), "+0,\"No error\"\n");
    EXPECT_EQ(peer.server.log().messages().front(), big);

    std::uint64_t v = 0;
    EXPECT_EQ(session->getAttribute(visa::Attribute::TimeoutValue, v), Status::Success);
    EXPECT_EQ(v, 10000u);
    EXPECT_EQ(session->setAttribute(visa::Attribute::TermChar, 256), Status::ErrorAttributeState);
    EXPECT_EQ(session->setAttribute(visa::Attribute::InterfaceType, 1),
              Status::ErrorAttributeState);
    EXPECT_EQ(session->setTimeout(milliseconds(-1)), Status::ErrorAttributeState);
    EXPECT_EQ(session->getAttribute(visa::Attribute::InterfaceType, v), Status::Success);
    EXPECT_EQ(v, 6u);
    session->close();
    EXPECT_EQ(session->writeText("*IDN?\n"), Status::ErrorInvalidObject);
    EXPECT_EQ(session->getAttribute(visa::Attribute::TimeoutValue, v), Status::ErrorInvalidObject);
}

INSTANTIATE_TEST_SUITE_P(EveryLink, SessionTest,
                         ::testing::Values(Link::Socket, Link::Hislip, Link::Vxi11),
                         [](const auto& info) { return linkName(info.param); });

// Answers "ECHO <block>" with the block as it came.
class BlockEcho : public sim::Personality {
public:
    std::optional<std::string> handle(std::string_view message, sim::Analyzer&) override {
        if (message.substr(0, 5) != "ECHO ")
            return std::nullopt;
        return std::string(message.substr(5));
    }
    std::uint8_t statusByte(const sim::Analyzer&) const override { return 0; }
};

TEST(Session, WritesABlockAsOneMessage) {
    velloran::testing::SimulatorPeer peer({}, std::make_unique<BlockEcho>());
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> session;
    ASSERT_EQ(rm.open(peer.server.hislipResource(), milliseconds(2000), session), Status::Success);
    std::vector<unsigned char> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7); // newlines and semicolons among them
    ASSERT_EQ(session->writeBlock("ECHO ", std::as_bytes(std::span(bytes))), Status::Success);
    std::vector<std::byte> back;
    EXPECT_EQ(session->readBlock(back, 300), Status::Success);
    ASSERT_EQ(back.size(), 300u);
    EXPECT_EQ(std::memcmp(back.data(), bytes.data(), 300), 0);
    EXPECT_EQ(peer.server.log().messages().at(0).substr(0, 10), "ECHO #3300");
}

TEST(ResourceManager, OpenFailsClearlyWithoutPeerOrTransport) {
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> s;
    const std::string port = std::to_string(velloran::testing::UnusedLoopbackPort());
    struct Case {
        std::string resource;
        Status status;
    };
    const Case cases[] = {
        {"not a resource", Status::ErrorInvalidResourceName},
        {"TCPIP::127.0.0.1::" + port + "::SOCKET", Status::ErrorResourceNotFound},
        {"TCPIP::127.0.0.1::hislip0," + port + "::INSTR", Status::ErrorResourceNotFound},
        {"TCPIP::127.0.0.1:" + port + "::inst0::INSTR", Status::ErrorResourceNotFound},
        {"USB::0x1234::0x5678::SN1::INSTR", Status::ErrorResourceNotFound}, // USB: later
        {"TCPIP::no-such-host.invalid::5025::SOCKET", Status::ErrorResourceNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rm.open(c.resource, milliseconds(1000), s), c.status) << c.resource;
        EXPECT_EQ(s, nullptr);
    }
}

TEST(ResourceManager, TakesFurtherTransports) {
    // A transport for USB resources registered from outside is used for them.
    struct Loopback : visa::Transport {
        std::string last;
        Status write(std::span<const std::byte> d, bool, visa::Milliseconds) override {
            last.assign(reinterpret_cast<const char*>(d.data()), d.size());
            return Status::Success;
        }
        Status read(std::span<std::byte> d, std::size_t& got, bool& ended, std::optional<char>,
                    visa::Milliseconds) override {
            got = std::min(d.size(), last.size());
            std::memcpy(d.data(), last.data(), got);
            last.erase(0, got);
            ended = last.empty();
            return Status::Success;
        }
        bool newlineTerminated() const override { return false; }
        Status readStatusByte(std::uint8_t& s, visa::Milliseconds) override {
            s = 0x42;
            return Status::Success;
        }
        Status clear(visa::Milliseconds) override { return Status::Success; }
        bool clearEndsReply() const override { return true; }
        Status controlRen(visa::RenMode, visa::Milliseconds) override { return Status::Success; }
        visa::InterfaceType interfaceType() const override { return visa::InterfaceType::Usb; }
    };
    visa::ResourceManager rm;
    rm.registerTransport(visa::ResourceName::Kind::Usb,
                         [](const visa::ResourceName& name, visa::Milliseconds,
                            std::unique_ptr<visa::Transport>& t) {
                             if (name.usbSerial != "SN1")
                                 return Status::ErrorResourceNotFound;
                             t = std::make_unique<Loopback>();
                             return Status::Success;
                         });
    std::unique_ptr<visa::Session> s;
    ASSERT_EQ(rm.open("USB::0x1234::0x5678::SN1::INSTR", milliseconds(100), s), Status::Success);
    EXPECT_EQ(s->interfaceType(), visa::InterfaceType::Usb);
    s->printf("%s %d", "echo", 7);
    std::string back;
    EXPECT_EQ(s->readMessage(back), Status::Success);
    EXPECT_EQ(back, "echo 7");
    EXPECT_EQ(rm.open("USB::0x1234::0x5678::SN2::INSTR", milliseconds(100), s),
              Status::ErrorResourceNotFound);
}

} // namespace
