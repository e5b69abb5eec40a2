// The simulator under clients that misbehave or come in numbers: after each attack its
// descriptors and log stay bounded and it still serves a well-behaved controller.
#include "platform/visa/ResourceManager.h"
#include "tests/sim/vna/RawClient.h"
#include "tests/sim/vna/SimulatorPeer.h"
#include "tests/support/child/TiedChild.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velloran;
using namespace std::chrono_literals;
using velloran::testing::RawClient;
using visa::Status;

namespace {

const std::string kIdentification = "Trekla,T4428W,SIM0001,1.0\n";

std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Connections end on the server's own threads a moment after the client closes.
std::size_t descriptorsSettleTo(std::size_t bound) {
    std::size_t n = openDescriptors();
    for (auto until = std::chrono::steady_clock::now() + 10s;
         n > bound && std::chrono::steady_clock::now() < until; n = openDescriptors())
        std::this_thread::sleep_for(10ms);
    return n;
}

std::string visaQuery(const std::string& resource, const std::string& q) {
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> s;
    if (rm.open(resource, 2000ms, s) != Status::Success || !s)
        return "<no session on " + resource + ">";
    s->setTimeout(2000ms);
    std::string reply;
    if (s->writeText(q + "\n") != Status::Success || s->readMessage(reply) != Status::Success)
        return "<no reply on " + resource + ">";
    return reply;
}

// A controller that plays by the rules is served on both transports.
void expectServesAGoodClient(std::uint16_t socketPort, std::uint16_t hislipPort) {
    EXPECT_EQ(visaQuery("TCPIP0::127.0.0.1::" + std::to_string(socketPort) + "::SOCKET", "*IDN?"),
              kIdentification);
    EXPECT_EQ(
        visaQuery("TCPIP0::127.0.0.1::hislip0," + std::to_string(hislipPort) + "::INSTR", "*IDN?"),
        kIdentification);
}
void expectServesAGoodClient(sim::Server& server) {
    expectServesAGoodClient(server.socketPort(), server.hislipPort());
}

// HiSLIP frames written by hand, independently of the simulator's own encoder.
std::string frame(unsigned char type, unsigned char control, std::uint32_t parameter,
                  std::uint64_t length, const std::string& payload = {}) {
    std::string f = {'H', 'S', static_cast<char>(type), static_cast<char>(control)};
    for (int shift = 24; shift >= 0; shift -= 8)
        f += static_cast<char>((parameter >> shift) & 0xFF);
    for (int shift = 56; shift >= 0; shift -= 8)
        f += static_cast<char>((length >> shift) & 0xFF);
    return f + payload;
}
std::string frame(unsigned char type, std::uint32_t parameter, const std::string& payload) {
    return frame(type, 0, parameter, payload.size(), payload);
}

struct Header {
    int type = -1, control = -1;
    std::uint64_t length = 0;
};
Header readHeader(RawClient& c) {
    const std::string h = c.read(16);
    Header out;
    if (h.size() != 16 || h[0] != 'H' || h[1] != 'S')
        return out;
    out.type = static_cast<unsigned char>(h[2]);
    out.control = static_cast<unsigned char>(h[3]);
    for (int i = 8; i < 16; ++i)
        out.length = (out.length << 8) | static_cast<unsigned char>(h[i]);
    return out;
}

// A HiSLIP session opened by hand: Initialize on the synchronous channel, AsyncInitialize on
// the asynchronous one.
struct HandSession {
    explicit HandSession(std::uint16_t port) : sync(port), async(port) {
        sync.send(frame(0, (0x0100u << 16) | ('X' << 8) | 'Y', "hislip0"));
        const std::string response = sync.read(16);
        const std::uint16_t id =
            response.size() == 16
                ? static_cast<std::uint16_t>((static_cast<unsigned char>(response[6]) << 8) |
                                             static_cast<unsigned char>(response[7]))
                : 0;
        async.send(frame(17, id, ""));
        opened = response.size() == 16 && response[2] == 1 && readHeader(async).type == 18;
    }
    // One message as one DataEnd; the reply's payload, or "<type n>" for another frame.
    std::string query(const std::string& message) {
        sync.send(frame(7, messageId, message));
        messageId += 2;
        const Header h = readHeader(sync);
        const std::string payload = sync.read(static_cast<std::size_t>(h.length));
        return h.type == 7 ? payload : "<type " + std::to_string(h.type) + ">";
    }

    RawClient sync, async;
    bool opened = false;
    std::uint32_t messageId = 0xFFFFFF00u;
};

TEST(ServerAttack, SequentialConnectionsLeaveNoDescriptorBehind) {
    velloran::testing::SimulatorPeer peer;
    const std::size_t before = openDescriptors();
    for (int i = 0; i < 1000; ++i) {
        RawClient c(peer.server.socketPort());
        ASSERT_TRUE(c.connected()) << i;
        if (i % 2 == 0) { // half of them go without a word
            ASSERT_TRUE(c.send("*IDN?\n"));
            ASSERT_EQ(c.readLine(), kIdentification) << i;
        }
    }
    for (int i = 0; i < 100; ++i) {
        HandSession s(peer.server.hislipPort());
        ASSERT_TRUE(s.opened) << i;
        ASSERT_EQ(s.query("*IDN?\n"), kIdentification) << i;
    }
    EXPECT_LE(descriptorsSettleTo(before), before);
    expectServesAGoodClient(peer.server);
    EXPECT_LE(descriptorsSettleTo(before), before);
}

TEST(ServerAttack, ConcurrentConnectionsAreAllServedAndAllClosed) {
    velloran::testing::SimulatorPeer peer;
    const std::size_t before = openDescriptors();
    constexpr int kThreads = 16, kEach = 40;
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t)
        clients.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                RawClient c(peer.server.socketPort());
                if (c.send("*IDN?\n") && c.readLine() == kIdentification)
                    ++served;
            }
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(served.load(), kThreads * kEach);

    // A burst held open at once, beyond the old backlog of 16, then let go.
    std::vector<RawClient> burst;
    for (int i = 0; i < 300; ++i)
        burst.emplace_back(peer.server.socketPort());
    int answered = 0;
    for (RawClient& c : burst)
        answered += c.send("*OPT?\n") && c.readLine() == "122\n";
    EXPECT_EQ(answered, 300);
    EXPECT_GE(openDescriptors(), before + 600) << "both ends of each, while they last";
    burst.clear();
    EXPECT_LE(descriptorsSettleTo(before), before);
    expectServesAGoodClient(peer.server);
}

// CPU time (user and system) a process has used so far.
std::chrono::milliseconds cpuTime(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2)); // the name may hold spaces
    std::string skip;
    for (int i = 3; i < 14; ++i) // fields 3 to 13 come before utime and stime
        fields >> skip;
    long long utime = 0, stime = 0;
    fields >> utime >> stime;
    return std::chrono::milliseconds((utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK));
}

TEST(ServerAttack, AtTheDescriptorLimitRefusesWithoutSpinningAndRecovers) {
#ifdef __SANITIZE_ADDRESS__
    // The undefined-behaviour checks of a sanitized simulator probe memory through a pipe;
    // with no descriptor left every probe fails and reads as a broken object.
    GTEST_SKIP() << "needs descriptors that the sanitizers' own checks would take";
#endif
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    // Tied: it shares this test's standard error.
    const pid_t pid = velloran::testing::ForkTied();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close_range(3, ~0u, 0); // nothing inherited counts against its limit
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        const char* program = VNA_SIM_PROGRAM;
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    FILE* out = ::fdopen(fromChild[0], "r");
    unsigned socketPort = 0, hislipPort = 0;
    ASSERT_EQ(std::fscanf(out, "SOCKET %u HISLIP %u", &socketPort, &hislipPort), 2);

    // Far more connections than the simulator has descriptors for.
    std::vector<RawClient> attack;
    for (int i = 0; i < 120; ++i)
        attack.emplace_back(static_cast<std::uint16_t>(socketPort));
    const auto childDescriptors = [pid] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
            ++n;
        return n;
    };
    // The count dips by one while the simulator turns a connection away with its spare
    // descriptor: the most seen is what it reached.
    std::size_t reached = 0;
    for (auto until = std::chrono::steady_clock::now() + 10s;
         reached < 64 && std::chrono::steady_clock::now() < until;) {
        reached = std::max(reached, childDescriptors());
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(reached, 64u) << "the simulator takes connections up to its limit";
    int refused = 0;
    for (RawClient& c : attack)
        refused += c.closedByPeer(50ms);
    EXPECT_GT(refused, 0) << "connections past the limit are turned away";
    EXPECT_LT(refused, 120) << "those within it are kept";
    std::vector<RawClient> hislipAttack;
    for (int i = 0; i < 10; ++i)
        hislipAttack.emplace_back(static_cast<std::uint16_t>(hislipPort));
    int refusedHislip = 0;
    for (RawClient& c : hislipAttack) {
        const Header h = readHeader(c);
        refusedHislip += h.type == 2 && h.control == 4 && c.closedByPeer(2s);
    }
    EXPECT_EQ(refusedHislip, 10) << "HiSLIP clients hear that there are too many";

    // Held at the limit with connections waiting, the simulator sits idle.
    for (int i = 0; i < 20; ++i)
        attack.emplace_back(static_cast<std::uint16_t>(socketPort));
    std::this_thread::sleep_for(100ms);
    const auto cpuBefore = cpuTime(pid);
    std::this_thread::sleep_for(500ms);
    EXPECT_LT((cpuTime(pid) - cpuBefore).count(), 100) << "ms of CPU time in 500 ms idle";

    attack.clear();
    hislipAttack.clear();
    std::string reply; // the simulator takes new connections once the old ones have ended
    for (auto until = std::chrono::steady_clock::now() + 10s;
         reply != kIdentification && std::chrono::steady_clock::now() < until;) {
        RawClient probe(static_cast<std::uint16_t>(socketPort));
        reply = probe.send("*IDN?\n") ? probe.readLine(1s) : "";
    }
    EXPECT_EQ(reply, kIdentification);
    expectServesAGoodClient(static_cast<std::uint16_t>(socketPort),
                            static_cast<std::uint16_t>(hislipPort));

    ::close(toChild[1]); // end of input stops the simulator
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::fclose(out);
}

std::size_t residentBytes() {
    std::ifstream in("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(ServerAttack, ALineTooLongIsDroppedWithAnErrorAndTheConnectionGoesOn) {
    velloran::testing::SimulatorPeer peer;
    const std::size_t limit = sim::AnalyzerConfig{}.maxMessageBytes;
    struct Case {
        const char* what;
        std::size_t length; // bytes of the message before its newline
        bool taken;
    };
    const Case cases[] = {
        {"the input buffer full", limit, true},
        {"one byte more", limit + 1, false},
        {"many times the input buffer", 8 * limit, false},
    };
    for (const Case& c : cases) {
        RawClient client(peer.server.socketPort());
        peer.server.log().clear();
        // One long argument to a command that takes and ignores it.
        const std::string line = "*IDN?;*WAI " + std::string(c.length - 11, 'x');
        const std::string chunk(1 << 20, 'x');
        ASSERT_TRUE(client.send(line.substr(0, std::min(line.size(), limit + 1))));
        for (std::size_t sent = std::min(line.size(), limit + 1); sent < line.size();) {
            const std::size_t n = std::min(chunk.size(), line.size() - sent);
            ASSERT_TRUE(client.send(std::string_view(chunk).substr(0, n)));
            sent += n;
        }
        ASSERT_TRUE(client.send("\n*OPT?\nSYST:ERR?\nSYST:ERR?\n"));
        if (c.taken) {
            EXPECT_EQ(client.readLine(), kIdentification) << c.what;
        }
        EXPECT_EQ(client.readLine(), "122\n") << c.what;
        if (!c.taken) {
            EXPECT_EQ(client.readLine(), "-223,\"Too much data\"\n") << c.what;
        }
        EXPECT_EQ(client.readLine(), "+0,\"No error\"\n") << c.what;
        const auto messages = peer.server.log().messages();
        ASSERT_FALSE(messages.empty()) << c.what;
        EXPECT_EQ(messages.front().size(), c.taken ? limit : std::size_t(5)) << c.what;
        EXPECT_TRUE(messages.front() == (c.taken ? line : "*OPT?"))
            << c.what << ": " << messages.front().substr(0, 40);
    }
    expectServesAGoodClient(peer.server);
}

TEST(ServerAttack, ALineWithoutItsNewlineIsNotKeptWhole) {
    velloran::testing::SimulatorPeer peer;
    RawClient client(peer.server.socketPort());
    const std::string chunk(1 << 20, 'A');
    ASSERT_TRUE(client.send(chunk + "\n*IDN?\n")); // warms up the buffers of a long message
    EXPECT_EQ(client.readLine(), kIdentification);
    const std::size_t before = residentBytes();
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(client.send(chunk));
    ASSERT_TRUE(client.send("\n*IDN?\n")); // the reply comes after all 128 MiB were taken in
    EXPECT_EQ(client.readLine(), kIdentification);
    const double grownMiB = (double(residentBytes()) - double(before)) / (1 << 20);
    EXPECT_LT(grownMiB, 32) << "MiB more resident after 128 MiB without a newline";
    expectServesAGoodClient(peer.server);
}

TEST(ServerAttack, ABurstOfQueriesIsAnsweredInFullAndInOrder) {
    sim::AnalyzerConfig config;
    config.maxMessageBytes = 4096; // answers go out in several rounds within one receive
    velloran::testing::SimulatorPeer peer(config);
    RawClient client(peer.server.socketPort());
    std::string burst;
    for (int i = 0; i < 1000; ++i)
        burst += i % 2 ? "*IDN?\n" : "*OPT?\n";
    ASSERT_TRUE(client.send(burst));
    int inOrder = 0;
    for (int i = 0; i < 1000; ++i)
        inOrder += client.readLine() == (i % 2 ? kIdentification : "122\n");
    EXPECT_EQ(inOrder, 1000);
    expectServesAGoodClient(peer.server);
}

// Cases on a HiSLIP session: what is sent on which channel, and what comes back.
TEST(ServerAttack, HislipFramesTooLargeAreRefusedWithTheProtocolsErrors) {
    velloran::testing::SimulatorPeer peer;
    const std::uint16_t port = peer.server.hislipPort();
    const std::uint64_t limit = sim::AnalyzerConfig{}.maxMessageBytes;
    {
        SCOPED_TRACE("an absurd header before initializing");
        RawClient c(port);
        c.send(frame(0, 0, 0, 1ull << 40));
        const Header h = readHeader(c);
        EXPECT_EQ(h.type, 2) << "FatalError";
        EXPECT_EQ(h.control, 1) << "poorly formed header";
        EXPECT_TRUE(c.closedByPeer());
    }
    {
        SCOPED_TRACE("not HiSLIP at all");
        RawClient c(port);
        c.send("GET / HTTP/1.0\r\n\r\n");
        const Header h = readHeader(c);
        EXPECT_EQ(h.type, 2);
        EXPECT_EQ(h.control, 1);
        EXPECT_TRUE(c.closedByPeer());
    }
    {
        SCOPED_TRACE("a data header past the input buffer closes both channels");
        HandSession s(port);
        ASSERT_TRUE(s.opened);
        s.sync.send(frame(7, 0, s.messageId, limit + 1));
        const Header h = readHeader(s.sync);
        EXPECT_EQ(h.type, 2);
        EXPECT_EQ(h.control, 1);
        EXPECT_TRUE(s.sync.closedByPeer());
        EXPECT_TRUE(s.async.closedByPeer());
    }
    {
        SCOPED_TRACE("an absurd header on the asynchronous channel");
        HandSession s(port);
        ASSERT_TRUE(s.opened);
        s.async.send(frame(21, 0, 0, ~0ull));
        EXPECT_EQ(readHeader(s.async).type, 2);
        EXPECT_TRUE(s.async.closedByPeer());
        EXPECT_TRUE(s.sync.closedByPeer());
    }
    {
        SCOPED_TRACE("a message of frames within the limit that adds up past it");
        HandSession s(port);
        ASSERT_TRUE(s.opened);
        const std::string mebibyte(1 << 20, 'x');
        for (std::uint64_t sent = 0; sent <= limit; sent += mebibyte.size())
            s.sync.send(frame(6, s.messageId, mebibyte));
        s.sync.send(frame(7, s.messageId, "\n"));
        s.messageId += 2;
        const Header h = readHeader(s.sync);
        EXPECT_EQ(h.type, 3) << "Error";
        EXPECT_EQ(h.control, 4) << "message too large";
        s.sync.read(static_cast<std::size_t>(h.length));
        EXPECT_EQ(s.query("*IDN?\n"), kIdentification) << "the session goes on";
        EXPECT_EQ(s.query("SYST:ERR?\n"), "-223,\"Too much data\"\n");
        EXPECT_EQ(s.query("SYST:ERR?\n"), "+0,\"No error\"\n");
    }
    {
        SCOPED_TRACE("the largest message the drivers send is taken");
        HandSession s(port);
        ASSERT_TRUE(s.opened);
        peer.server.withAnalyzer([](sim::Analyzer& a) { a.config().maxPoints = 32001; });
        EXPECT_EQ(s.query("SENS:SWE:POIN 32001;*OPC?\n"), "1\n");
        std::string data = "CALC:DATA:SDAT ";
        char number[64];
        for (int i = 0; i < 32001; ++i) { // the longest "%.11e" numbers: negative, 3-digit exponent
            std::snprintf(number, sizeof number, "%s%.11e,%.11e", i ? "," : "", -1.5e-100 * (i + 1),
                          -2.5e-100);
            data += number;
        }
        ASSERT_LE(data.size() + 1, limit);
        const std::string chunk = data.substr(0, 1 << 20);
        s.sync.send(frame(6, s.messageId, chunk)); // as the VISA layer cuts it
        s.sync.send(frame(7, s.messageId, data.substr(chunk.size()) + "\n"));
        s.messageId += 2;
        EXPECT_EQ(s.query("SYST:ERR?\n"), "+0,\"No error\"\n");
        const auto stored = peer.server.withAnalyzer([](sim::Analyzer& a) {
            return std::make_pair(a.state().data.size(), a.state().data.back());
        });
        EXPECT_EQ(stored.first, 32001u);
        EXPECT_DOUBLE_EQ(stored.second.real(), -1.5e-100 * 32001);
        EXPECT_DOUBLE_EQ(stored.second.imag(), -2.5e-100);
    }
    expectServesAGoodClient(peer.server);
}

TEST(ServerAttack, TheLogStaysBoundedAfterManyMessages) {
    velloran::testing::SimulatorPeer peer;
    RawClient client(peer.server.socketPort());
    constexpr std::size_t kMessages = sim::CommandLog::kDefaultMaxEntries + 50'000;
    std::string burst;
    for (std::size_t i = 0; i < kMessages; ++i)
        burst += "*WAI\n";
    ASSERT_TRUE(client.send(burst + "*IDN?\n"));
    // The wait only guards against a hang: 150,000 messages take 6 s of CPU under
    // AddressSanitizer, and several times that on a machine running many tests at once.
    constexpr auto kBurstWait = std::chrono::minutes(5);
    EXPECT_EQ(client.readLine(kBurstWait), kIdentification);
    auto entries = peer.server.log().entries();
    EXPECT_EQ(entries.size(), sim::CommandLog::kDefaultMaxEntries);
    EXPECT_EQ(entries.back().text, "*IDN?") << "the newest are kept";
    EXPECT_EQ(peer.server.log().dropped(), kMessages + 2 - entries.size()) << "with the connect";

    // Long messages are bounded by their bytes.
    const std::string longMessage = "*WAI " + std::string(1'500'000, 'x');
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(client.send(longMessage + "\n"));
    ASSERT_TRUE(client.send("*OPT?\n"));
    EXPECT_EQ(client.readLine(kBurstWait), "122\n");
    std::size_t textBytes = 0;
    entries = peer.server.log().entries();
    for (const auto& e : entries)
        textBytes += e.text.size();
    EXPECT_LE(textBytes, sim::CommandLog::kDefaultMaxTextBytes);
    EXPECT_GE(textBytes, sim::CommandLog::kDefaultMaxTextBytes - longMessage.size() - 5);
    EXPECT_TRUE(entries.back().text == "*OPT?") << entries.back().text.substr(0, 40);
    expectServesAGoodClient(peer.server);
}

} // namespace
