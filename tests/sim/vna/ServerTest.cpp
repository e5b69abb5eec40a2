#include "platform/visa/ResourceManager.h"
#include "tests/sim/vna/SimulatorPeer.h"
#include "tests/support/child/TiedChild.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velloran;
using visa::Status;

namespace {

std::unique_ptr<visa::Session> open(const std::string& resource) {
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> s;
    EXPECT_EQ(rm.open(resource, std::chrono::milliseconds(2000), s), Status::Success) << resource;
    if (s)
        s->setTimeout(std::chrono::milliseconds(2000));
    return s;
}

std::string query(visa::Session& s, const std::string& q) {
    EXPECT_EQ(s.writeText(q + "\n"), Status::Success);
    std::string reply;
    EXPECT_EQ(s.readMessage(reply), Status::Success) << q;
    return reply;
}

TEST(Server, LogsEveryPrimitiveWithVirtualTimeFromBothTransports) {
    velloran::testing::SimulatorPeer peer;
    auto raw = open(peer.server.socketResource());
    auto hs = open(peer.server.hislipResource());
    ASSERT_TRUE(raw && hs);
    EXPECT_EQ(query(*raw, "SENS:SWE:POIN?"), "201\n");
    EXPECT_EQ(query(*hs, "INIT:IMM;*OPC?"), "1\n"); // one sweep of 201 points
    std::uint16_t stb = 0;
    EXPECT_EQ(hs->readStatusByte(stb), Status::Success);
    EXPECT_EQ(hs->clear(), Status::Success);
    EXPECT_EQ(hs->controlRen(visa::RenMode::AddressGoToLocal), Status::Success);
    EXPECT_EQ(query(*raw, "*IDN?"), "Trekla,T4428W,SIM0001,1.0\n");
    raw.reset();
    hs.reset();
    peer.server.stop();

    using K = sim::LogEntry::Kind;
    const auto log = peer.server.log().entries();
    struct Expected {
        K kind;
        bool hislip;
        std::string text;
        clock::Duration time;
    };
    const clock::Duration sweep = std::chrono::microseconds(50) * 201;
    const std::vector<Expected> expected = {
        {K::Message, false, "SENS:SWE:POIN?", {}}, {K::Message, true, "INIT:IMM;*OPC?", {}},
        {K::StatusQuery, true, "", sweep},         {K::DeviceClear, true, "", sweep},
        {K::RemoteLocal, true, "6", sweep},        {K::Message, false, "*IDN?", sweep},
    };
    // The two links connect concurrently, so their numbers are told apart by the link.
    std::map<bool, std::set<int>> connections;
    std::vector<sim::LogEntry> seen;
    for (const auto& e : log) {
        connections[e.hislip].insert(e.connection);
        if (e.kind != K::Disconnect && e.kind != K::Connect)
            seen.push_back(e);
    }
    EXPECT_EQ(connections[false].size(), 1u);
    EXPECT_EQ(connections[true].size(), 1u);
    EXPECT_NE(*connections[false].begin(), *connections[true].begin());
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].hislip, expected[i].hislip) << i;
        EXPECT_EQ(seen[i].text, expected[i].text) << i;
        EXPECT_EQ(seen[i].time.count(), expected[i].time.count()) << i;
    }
}

TEST(Server, RefusesAnUnknownHislipSubAddress) {
    velloran::testing::SimulatorPeer peer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(peer.server.hislipPort());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Initialize (type 0), protocol 1.0, vendor "XY", sub-address "inst0".
    const unsigned char initialize[] = {'H', 'S', 0, 0, 1, 0,   'X', 'Y', 0,   0,  0,
                                        0,   0,   0, 0, 5, 'i', 'n', 's', 't', '0'};
    ASSERT_EQ(::send(fd, initialize, sizeof initialize, 0),
              static_cast<ssize_t>(sizeof initialize));
    unsigned char header[16] = {};
    ASSERT_EQ(::recv(fd, header, sizeof header, MSG_WAITALL), 16);
    EXPECT_EQ(header[0], 'H');
    EXPECT_EQ(header[1], 'S');
    EXPECT_EQ(header[2], 2) << "FatalError";
    ::close(fd);
}

TEST(Server, RunsAsAProcessThatPrintsItsPorts) {
    const std::string program = VNA_SIM_PROGRAM;
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    // Tied: it shares this test's standard error.
    const pid_t pid = velloran::testing::ForkTied();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        execl(program.c_str(), program.c_str(), "--identification", "Trekla,T4417W,X,2",
              "--options", "211", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    FILE* out = fdopen(fromChild[0], "r");
    unsigned socketPort = 0, hislipPort = 0, vxi11Port = 0;
    ASSERT_EQ(
        std::fscanf(out, "SOCKET %u HISLIP %u VXI11 %u", &socketPort, &hislipPort, &vxi11Port), 3);
    auto raw = open("TCPIP::127.0.0.1::" + std::to_string(socketPort) + "::SOCKET");
    auto hs = open("TCPIP::127.0.0.1::hislip0," + std::to_string(hislipPort) + "::INSTR");
    auto vx = open("TCPIP::127.0.0.1:" + std::to_string(vxi11Port) + "::inst0::INSTR");
    ASSERT_TRUE(raw && hs && vx);
    EXPECT_EQ(query(*raw, "*IDN?"), "Trekla,T4417W,X,2\n");
    EXPECT_EQ(query(*hs, "*OPT?"), "211\n");
    EXPECT_EQ(query(*vx, "*OPT?"), "211\n");
    raw.reset();
    hs.reset();
    vx.reset();
    close(toChild[1]); // end of input stops the simulator
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::fclose(out);
}

} // namespace
