// The VXI-11 client against the simulator's VXI-11 server over loopback: the link, the
// status mapping of the device's errors, the faults, go-to-local, the abort channel and locks.
#include "platform/visa/Vxi11Transport.h"

#include "platform/visa/ResourceManager.h"
#include "tests/sim/vna/SimulatorPeer.h"
#include "tests/sim/vna/UnusedPort.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace velloran;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using visa::Status;
using LogKind = sim::LogEntry::Kind;

namespace {

sim::Fault fault(sim::Fault::Kind kind, std::string match) {
    sim::Fault f;
    f.kind = kind;
    f.match = std::move(match);
    return f;
}

// A session on a VXI-11 link, and the link itself for what a session does not offer.
struct Vxi11Session {
    explicit Vxi11Session(const std::string& resource, milliseconds timeout = 1000ms) {
        const auto name = visa::ResourceName::parse(resource);
        EXPECT_TRUE(name && name->kind == visa::ResourceName::Kind::Vxi11) << resource;
        std::unique_ptr<visa::Transport> t;
        opened = name ? visa::Vxi11Transport::open(*name, 2000ms, t) : Status::ErrorInvalidObject;
        if (failed(opened))
            return;
        link = static_cast<visa::Vxi11Transport*>(t.get());
        session = std::make_unique<visa::Session>(std::move(t), resource);
        session->setTimeout(timeout);
    }
    std::string ask(const std::string& query, Status expected = Status::Success) {
        EXPECT_EQ(session->writeText(query + "\n"), Status::Success) << query;
        std::string reply;
        EXPECT_EQ(session->readMessage(reply), expected) << query;
        return reply;
    }

    Status opened = Status::ErrorInvalidObject;
    visa::Vxi11Transport* link = nullptr; // owned by the session
    std::unique_ptr<visa::Session> session;
};

std::vector<sim::LogEntry> entriesOf(velloran::testing::SimulatorPeer& peer, LogKind kind) {
    peer.server.waitUntilIdle();
    std::vector<sim::LogEntry> out;
    for (const auto& e : peer.server.log().entries())
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

template <class F> milliseconds timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(Vxi11, LinksAreMadeThroughThePortmapperAndDestroyedOnClose) {
    velloran::testing::SimulatorPeer peer;
    {
        Vxi11Session a(peer.server.vxi11Resource()), b(peer.server.vxi11Resource());
        ASSERT_EQ(a.opened, Status::Success);
        ASSERT_EQ(b.opened, Status::Success);
        EXPECT_NE(a.link->link(), b.link->link());
        EXPECT_EQ(a.link->maxReceiveSize(), 1u << 20);
        EXPECT_EQ(a.session->interfaceType(), visa::InterfaceType::Tcpip);
        EXPECT_EQ(a.ask("*IDN?"), "Trekla,T4428W,SIM0001,1.0\n");
        EXPECT_EQ(b.ask("*OPT?"), "122\n");
    }
    EXPECT_EQ(entriesOf(peer, LogKind::Connect).size(), 2u);
    EXPECT_EQ(entriesOf(peer, LogKind::Disconnect).size(), 2u) << "destroy_link for each";

    // What the layer answers for addresses where no link can be made.
    const std::string unused = std::to_string(velloran::testing::UnusedLoopbackPort());
    const std::string port = std::to_string(peer.server.vxi11Port());
    struct Case {
        std::string resource;
        Status status;
    };
    const Case cases[] = {
        {"TCPIP0::127.0.0.1:" + port + "::gpib0,5::INSTR", Status::ErrorResourceNotFound},
        {"TCPIP0::127.0.0.1:" + unused + "::inst0::INSTR", Status::ErrorResourceNotFound},
        {"TCPIP0::no-such-host.invalid:" + port + "::inst0::INSTR", Status::ErrorResourceNotFound},
    };
    visa::ResourceManager rm;
    for (const Case& c : cases) {
        std::unique_ptr<visa::Session> s;
        EXPECT_EQ(rm.open(c.resource, 1000ms, s), c.status) << c.resource;
        EXPECT_EQ(s, nullptr);
    }
    std::unique_ptr<visa::Session> s;
    ASSERT_EQ(rm.open(peer.server.vxi11Resource(), 1000ms, s), Status::Success);
    EXPECT_EQ(s->writeText("*OPT?\n"), Status::Success);
}

TEST(Vxi11, MessagesLongerThanOneCallGoAndComeWhole) {
    velloran::testing::SimulatorPeer peer;
    Vxi11Session v(peer.server.vxi11Resource(), 10000ms);
    ASSERT_EQ(v.opened, Status::Success);
    // Three device_write calls, END on the last; the analyzer takes it as one message.
    const std::string big = "SYST:ERR? " + std::string(2'500'000, 'x');
    EXPECT_EQ(v.ask(big), "+0,\"No error\"\n");
    EXPECT_EQ(peer.server.log().messages().back(), big);
    // A reply longer than one device_read asks for (and than the caller keeps).
    auto longReply = fault(sim::Fault::Kind::ReplaceReply, "*IDN?");
    longReply.reply = std::string(3'000'000, 'y');
    peer.server.inject(longReply);
    v.session->writeText("*IDN?\n");
    std::string kept;
    EXPECT_EQ(v.session->readMessage(kept, 10000), Status::Success);
    EXPECT_EQ(kept, std::string(10000, 'y'));
    EXPECT_EQ(v.ask("*OPT?"), "122\n") << "the rest was read off: in step";
}

TEST(Vxi11, FaultsEndInTheLayersStatusesAndLeaveTheLinkInStep) {
    velloran::testing::SimulatorPeer peer;
    Vxi11Session v(peer.server.vxi11Resource(), 300ms);
    ASSERT_EQ(v.opened, Status::Success);

    // A silent device: the device's own I/O time-out, heard as the session's time-out.
    peer.server.inject(fault(sim::Fault::Kind::NoReply, "*IDN?"));
    const auto waited = timed([&] { EXPECT_EQ(v.ask("*IDN?", Status::ErrorTimeout), ""); });
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3000ms) << "no hang past the time-out";
    EXPECT_EQ(v.ask("*OPT?"), "122\n");

    // A device_clear in the middle of a long reply drops what is left of it, on both sides.
    auto longReply = fault(sim::Fault::Kind::ReplaceReply, "*IDN?");
    longReply.reply = std::string(2'500'000, 'z');
    peer.server.inject(longReply);
    v.session->writeText("*IDN?\n");
    std::byte part[16];
    std::size_t got = 0;
    EXPECT_EQ(v.session->read(part, got), Status::SuccessMaxCount);
    EXPECT_EQ(v.session->clear(), Status::Success);
    EXPECT_EQ(entriesOf(peer, LogKind::DeviceClear).size(), 1u);
    EXPECT_EQ(v.ask("*OPT?"), "122\n");

    // A dropped link: the write that ends the message hears it, and so does what follows.
    peer.server.inject(fault(sim::Fault::Kind::DropConnection, "*OPT?"));
    EXPECT_EQ(v.session->writeText("*OPT?\n"), Status::ErrorConnectionLost);
    std::string none;
    EXPECT_EQ(v.session->readMessage(none), Status::ErrorConnectionLost);
    std::uint16_t stb = 0;
    EXPECT_EQ(v.session->readStatusByte(stb), Status::ErrorConnectionLost);
    EXPECT_EQ(v.session->clear(), Status::ErrorConnectionLost);
}

TEST(Vxi11, StatusByteAndRemoteLocal) {
    velloran::testing::SimulatorPeer peer;
    Vxi11Session v(peer.server.vxi11Resource());
    ASSERT_EQ(v.opened, Status::Success);
    std::uint16_t stb = 0xFFFF;
    EXPECT_EQ(v.session->readStatusByte(stb), Status::Success);
    EXPECT_EQ(stb, 0);
    auto error = fault(sim::Fault::Kind::QueueError, "*OPC?");
    error.errorCode = -200;
    error.errorText = "Execution error";
    peer.server.inject(error);
    v.ask("*OPC?");
    EXPECT_EQ(v.session->readStatusByte(stb), Status::Success);
    EXPECT_EQ(stb, 0x04) << "error queue not empty";

    // Each request, the call it became (6: device_local, 3: device_remote), or none.
    struct Case {
        visa::RenMode mode;
        Status status;
        const char* logged;
    };
    const Case cases[] = {
        {visa::RenMode::AddressGoToLocal, Status::Success, "6"},
        {visa::RenMode::DeassertGoToLocal, Status::Success, "6"},
        {visa::RenMode::Deassert, Status::Success, "6"},
        {visa::RenMode::Assert, Status::Success, "3"},
        {visa::RenMode::AssertAddress, Status::Success, "3"},
        {visa::RenMode::AssertLocalLockout, Status::ErrorNotSupported, nullptr},
        {visa::RenMode::AssertAddressLocalLockout, Status::ErrorNotSupported, nullptr},
    };
    for (const Case& c : cases) {
        peer.server.log().clear();
        EXPECT_EQ(v.session->controlRen(c.mode), c.status) << int(c.mode);
        const auto calls = entriesOf(peer, LogKind::RemoteLocal);
        ASSERT_EQ(calls.size(), c.logged ? 1u : 0u) << int(c.mode);
        if (c.logged) {
            EXPECT_EQ(calls[0].text, c.logged) << int(c.mode);
        }
    }
}

TEST(Vxi11, TheAbortChannelEndsAReadUnderWayFromAnotherThread) {
    velloran::testing::SimulatorPeer peer;
    Vxi11Session v(peer.server.vxi11Resource(), 20000ms);
    ASSERT_EQ(v.opened, Status::Success);
    // Nothing under way: the abort is taken and changes nothing.
    EXPECT_EQ(v.link->abort(1000ms), Status::Success);
    EXPECT_EQ(v.ask("*OPT?"), "122\n");

    peer.server.inject(fault(sim::Fault::Kind::NoReply, "*IDN?"));
    ASSERT_EQ(v.session->writeText("*IDN?\n"), Status::Success);
    std::atomic<bool> reading{false};
    auto reader = std::async(std::launch::async, [&] {
        std::string reply;
        reading = true;
        return v.session->readMessage(reply);
    });
    while (!reading)
        std::this_thread::yield();
    // The read may not have reached the device yet: abort until it has ended.
    Status aborted = Status::ErrorTimeout;
    const auto waited = timed([&] {
        while (reader.wait_for(50ms) != std::future_status::ready)
            EXPECT_EQ(v.link->abort(1000ms), Status::Success);
        aborted = reader.get();
    });
    EXPECT_EQ(aborted, Status::ErrorAbort);
    EXPECT_LT(waited, 5000ms) << "well before the 20 s time-out";
    EXPECT_EQ(v.ask("*OPT?"), "122\n") << "the link goes on";
}

TEST(Vxi11, ALockKeepsOtherLinksOutUntilItIsReleased) {
    velloran::testing::SimulatorPeer peer;
    Vxi11Session a(peer.server.vxi11Resource(), 500ms);
    auto b = std::make_unique<Vxi11Session>(peer.server.vxi11Resource(), 500ms);
    ASSERT_EQ(a.opened, Status::Success);
    ASSERT_EQ(b->opened, Status::Success);

    EXPECT_EQ(a.link->unlock(500ms), Status::ErrorSessionNotLocked);
    EXPECT_EQ(b->link->lock(500ms), Status::Success);
    EXPECT_EQ(b->link->lock(500ms), Status::Success) << "the holder may lock again";
    EXPECT_EQ(b->ask("*OPT?"), "122\n") << "the holder goes on";
    EXPECT_EQ(a.session->writeText("*IDN?\n"), Status::ErrorResourceLocked) << "at once";
    const auto waited = timed([&] { EXPECT_EQ(a.link->lock(200ms), Status::ErrorResourceLocked); });
    EXPECT_GE(waited, 200ms);

    // A waiting lock is granted when the holder lets go.
    auto waiter = std::async(std::launch::async, [&] { return a.link->lock(10000ms); });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(b->link->unlock(500ms), Status::Success);
    EXPECT_EQ(waiter.get(), Status::Success);
    EXPECT_EQ(b->session->writeText("*IDN?\n"), Status::ErrorResourceLocked);
    EXPECT_EQ(a.ask("*OPT?"), "122\n");

    // A link that goes away takes its lock with it.
    EXPECT_EQ(b->link->lock(100ms), Status::ErrorResourceLocked);
    auto c = std::make_unique<Vxi11Session>(peer.server.vxi11Resource(), 500ms);
    ASSERT_EQ(c->opened, Status::Success);
    a.session.reset();
    EXPECT_EQ(c->link->lock(2000ms), Status::Success);
    EXPECT_EQ(b->session->writeText("*IDN?\n"), Status::ErrorResourceLocked);
    c.reset();
    EXPECT_EQ(b->ask("*OPT?"), "122\n");
}

// A server that breaks the protocol: its device_read replies carry more than was asked for.
// Written by hand (record marking and XDR words), so the client meets bytes of no library.
class OverfullServer {
public:
    OverfullServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~OverfullServer() {
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    std::uint16_t port() const { return port_; }

private:
    static void put(std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    }
    static std::uint32_t word(const std::string& s, std::size_t index) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data() + 4 * index);
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
               (std::uint32_t(p[2]) << 8) | p[3];
    }
    static bool readAll(int fd, char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t got = ::recv(fd, p, n, 0);
            if (got <= 0)
                return false;
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }
    void run() {
        for (;;) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0)
                return;
            serve(fd);
            ::close(fd);
        }
    }
    // Calls with the null credential and verifier: the arguments start at word 10.
    void serve(int fd) {
        for (;;) {
            char mark[4];
            if (!readAll(fd, mark, 4))
                return;
            const std::size_t length = word(std::string(mark, 4), 0) & 0x7FFFFFFFu;
            std::string call(length, '\0');
            if (length < 40 || !readAll(fd, call.data(), length))
                return;
            std::string results;
            const std::uint32_t program = word(call, 3), procedure = word(call, 5);
            if (program == 100000) {
                put(results, port_);      // its own portmapper
            } else if (procedure == 10) { // create_link: lid 1, no abort channel, 1024 bytes
                put(results, 0);
                put(results, 1);
                put(results, 0);
                put(results, 1024);
            } else if (procedure == 11) { // device_write: all taken
                put(results, 0);
                put(results, word(call, 14));
            } else if (procedure == 12) { // device_read: 64 bytes more than asked for
                const std::uint32_t asked = word(call, 11);
                put(results, 0);
                put(results, 4);
                put(results, asked + 64);
                results.append(asked + 64, 'o');
            } else {
                put(results, 0);
                put(results, 0);
            }
            std::string reply;
            put(reply, 0x80000000u | static_cast<std::uint32_t>(24 + results.size()));
            for (std::uint32_t v : {word(call, 0), 1u, 0u, 0u, 0u, 0u})
                put(reply, v);
            reply += results;
            if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(reply.size()))
                return;
        }
    }

    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

TEST(Vxi11, AReplyLongerThanAskedForIsRefusedNotWrittenPastTheBuffer) {
    OverfullServer server;
    Vxi11Session v("TCPIP0::127.0.0.1:" + std::to_string(server.port()) + "::inst0::INSTR");
    ASSERT_EQ(v.opened, Status::Success);
    EXPECT_EQ(v.link->maxReceiveSize(), 1024u);
    EXPECT_EQ(v.session->writeText("*IDN?\n"), Status::Success);
    std::string reply;
    EXPECT_EQ(v.session->readMessage(reply), Status::ErrorIo);
    EXPECT_EQ(reply, "");
}

} // namespace
