// The simulator's VXI-11 server against calls written by hand: what a well-behaved client
// never sends, and the record marking's fragments.
#include "tests/sim/vna/RawClient.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using velloran::testing::RawClient;

namespace {

std::string words(std::initializer_list<std::uint32_t> values) {
    std::string out;
    for (std::uint32_t v : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    return out;
}

std::string opaque(const std::string& data) {
    return words({static_cast<std::uint32_t>(data.size())}) + data +
           std::string((4 - data.size() % 4) % 4, '\0');
}

// A call record: header with the null credential and verifier, then `args`, in one fragment.
std::string call(std::uint32_t xid, std::uint32_t program, std::uint32_t version,
                 std::uint32_t procedure, const std::string& args) {
    const std::string body = words({xid, 0, 2, program, version, procedure, 0, 0, 0, 0}) + args;
    return words({0x80000000u | static_cast<std::uint32_t>(body.size())}) + body;
}

constexpr std::uint32_t kPortmap = 100000, kCore = 0x0607AF;

struct Reply {
    bool came = false;
    std::uint32_t xid = 0, accept = 0;
    std::vector<std::uint32_t> results; // the words after the accept state
};

std::uint32_t word(const std::string& s, std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + 4 * i);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

Reply receive(RawClient& c) {
    Reply r;
    const std::string mark = c.read(4, 2s);
    if (mark.size() < 4)
        return r;
    const std::string body = c.read(word(mark, 0) & 0x7FFFFFFFu, 2s);
    if (body.size() < 24)
        return r;
    r.came = true;
    r.xid = word(body, 0);
    EXPECT_EQ(word(body, 1), 1u) << "a reply";
    EXPECT_EQ(word(body, 2), 0u) << "accepted";
    r.accept = word(body, 5);
    for (std::size_t i = 6; i < body.size() / 4; ++i)
        r.results.push_back(word(body, i));
    return r;
}

// create_link on `c`: the link id.
std::uint32_t createLink(RawClient& c) {
    c.send(call(1, kCore, 1, 10, words({7, 0, 0}) + opaque("inst0")));
    const Reply r = receive(c);
    EXPECT_TRUE(r.came && r.accept == 0 && r.results.size() == 4);
    return r.results.size() == 4 ? r.results[1] : 0;
}

TEST(Vxi11Server, AnswersCallsItCannotServeWithTheProtocolsStates) {
    velloran::testing::SimulatorPeer peer;
    const std::uint16_t port = peer.server.vxi11Port();
    RawClient owner(port);
    const std::uint32_t lid = createLink(owner);
    ASSERT_NE(lid, 0u);

    struct Case {
        const char* what;
        std::string record;
        std::uint32_t accept;
        std::vector<std::uint32_t> results;
    };
    const Case cases[] = {
        {"an unknown program", call(11, 0x123456, 1, 0, ""), 1, {}},
        {"the core channel's version 2", call(12, kCore, 2, 10, ""), 2, {1, 1}},
        {"the portmapper's version 3", call(13, kPortmap, 3, 3, ""), 2, {2, 2}},
        {"an unknown procedure", call(14, kCore, 1, 99, ""), 3, {}},
        {"create_link cut short", call(15, kCore, 1, 10, words({7, 0})), 4, {}},
        {"device_write on a link of no one",
         call(16, kCore, 1, 11, words({999, 0, 0, 8, 0})),
         0,
         {4, 0}},
        {"device_read on a link of another connection",
         call(17, kCore, 1, 12, words({lid, 100, 0, 0, 0, 0})),
         0,
         {4, 0, 0}},
        {"destroy_link of another connection's link", call(18, kCore, 1, 23, words({lid})), 0, {4}},
        {"the portmapper for the core channel over UDP",
         call(19, kPortmap, 2, 3, words({kCore, 1, 17, 0})),
         0,
         {0}},
        {"the portmapper for another program",
         call(20, kPortmap, 2, 3, words({100003, 3, 6, 0})),
         0,
         {0}},
        {"the portmapper for the core channel",
         call(21, kPortmap, 2, 3, words({kCore, 1, 6, 0})),
         0,
         {port}},
        {"create_link for a device it does not have",
         call(22, kCore, 1, 10, words({7, 0, 0}) + opaque("gpib0,5")),
         0,
         {3, 0}},
    };
    RawClient other(port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(other.send(c.record));
        const Reply r = receive(other);
        ASSERT_TRUE(r.came);
        EXPECT_EQ(r.xid, word(c.record, 1));
        EXPECT_EQ(r.accept, c.accept);
        const std::vector<std::uint32_t> head(
            r.results.begin(),
            r.results.begin() + static_cast<long>(std::min(r.results.size(), c.results.size())));
        EXPECT_EQ(head, c.results);
    }
    // The owner's link is untouched by all that.
    owner.send(call(30, kCore, 1, 11, words({lid, 1000, 0, 8}) + opaque("*OPT?\n")));
    EXPECT_EQ(receive(owner).results, (std::vector<std::uint32_t>{0, 6}));
    owner.send(call(31, kCore, 1, 12, words({lid, 100, 1000, 0, 0, 0})));
    const Reply read = receive(owner);
    ASSERT_GE(read.results.size(), 3u);
    EXPECT_EQ(read.results[0], 0u);
    EXPECT_EQ(read.results[1], 4u) << "END";
    EXPECT_EQ(read.results[2], 4u) << "\"122\\n\"";
}

TEST(Vxi11Server, JoinsFragmentsAndEndsConnectionsThatSendNoCalls) {
    velloran::testing::SimulatorPeer peer;
    const std::uint16_t port = peer.server.vxi11Port();
    {
        // create_link in three fragments.
        RawClient c(port);
        const std::string whole = call(5, kCore, 1, 10, words({7, 0, 0}) + opaque("inst0"));
        const std::string body = whole.substr(4);
        const auto fragment = [](const std::string& bytes, bool last) {
            return words({(last ? 0x80000000u : 0u) | static_cast<std::uint32_t>(bytes.size())}) +
                   bytes;
        };
        c.send(fragment(body.substr(0, 8), false) + fragment(body.substr(8, 20), false) +
               fragment(body.substr(28), true));
        const Reply r = receive(c);
        ASSERT_TRUE(r.came);
        EXPECT_EQ(r.xid, 5u);
        ASSERT_EQ(r.results.size(), 4u);
        EXPECT_EQ(r.results[0], 0u) << "a link";
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a reply where a call belongs", words({0x80000010u, 1, 1, 0, 0})},
        {"RPC version 3", words({0x80000028u, 1, 0, 3, kCore, 1, 10, 0, 0, 0, 0})},
        {"a record longer than the input buffer and more", words({0xFFFFFFFFu}) + "x"},
        {"HiSLIP on the wrong port", std::string("HS\0\0\0\0\0\0\0\0\0\0\0\0\0\7hislip0", 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(port);
        ASSERT_TRUE(client.send(c.bytes));
        EXPECT_TRUE(client.closedByPeer(2s));
    }
    RawClient good(port); // and the server goes on
    EXPECT_NE(createLink(good), 0u);
}

} // namespace

namespace {

// One datagram to 127.0.0.1:port and the one that answers it (empty after `wait`).
std::string datagram(std::uint16_t port, const std::string& message,
                     std::chrono::milliseconds wait = 2s) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    pollfd p{fd, POLLIN, 0};
    std::string answer;
    if (::poll(&p, 1, static_cast<int>(wait.count())) == 1) {
        answer.resize(9000);
        const ssize_t n = ::recv(fd, answer.data(), answer.size(), 0);
        answer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    return answer;
}

TEST(Vxi11Server, AnswersPortmapperLookUpsOverUdpOnTheSamePort) {
    velloran::testing::SimulatorPeer peer;
    const std::uint16_t port = peer.server.vxi11Port();
    struct Case {
        const char* what;
        std::string message; // a call without record mark
        std::uint32_t accept;
        std::vector<std::uint32_t> results;
    };
    // The calls of the TCP table, without their record marks.
    const auto bare = [](const std::string& record) { return record.substr(4); };
    const Case cases[] = {
        {"the core channel over TCP",
         bare(call(41, kPortmap, 2, 3, words({kCore, 1, 6, 0}))),
         0,
         {port}},
        {"the core channel over UDP",
         bare(call(42, kPortmap, 2, 3, words({kCore, 1, 17, 0}))),
         0,
         {0}},
        {"the core channel's version 2",
         bare(call(43, kPortmap, 2, 3, words({kCore, 2, 6, 0}))),
         0,
         {0}},
        {"another program", bare(call(44, kPortmap, 2, 3, words({100003, 3, 6, 0}))), 0, {0}},
        {"the null procedure", bare(call(45, kPortmap, 2, 0, "")), 0, {}},
        {"the portmapper's version 3", bare(call(46, kPortmap, 3, 3, "")), 2, {2, 2}},
        {"its dump, which it does not serve", bare(call(47, kPortmap, 2, 4, "")), 3, {}},
        {"a look-up cut short", bare(call(48, kPortmap, 2, 3, words({kCore, 1}))), 4, {}},
        {"the core channel's program", bare(call(49, kCore, 1, 10, "")), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = datagram(port, c.message);
        ASSERT_GE(answer.size(), 24u);
        ASSERT_EQ(answer.size() % 4, 0u);
        EXPECT_EQ(word(answer, 0), word(c.message, 0)) << "the call's xid";
        EXPECT_EQ(word(answer, 1), 1u) << "a reply";
        EXPECT_EQ(word(answer, 2), 0u) << "accepted";
        EXPECT_EQ(word(answer, 5), c.accept);
        std::vector<std::uint32_t> results;
        for (std::size_t i = 6; i < answer.size() / 4; ++i)
            results.push_back(word(answer, i));
        EXPECT_EQ(results, c.results);
    }
    // What is no RPC call gets no answer, and the next look-up is still served.
    EXPECT_EQ(datagram(port, "garbage", 300ms), "");
    EXPECT_EQ(datagram(port, words({50, 1, 0, 0, 0, 0}), 300ms), "") << "a reply, not a call";
    const std::string again =
        datagram(port, bare(call(51, kPortmap, 2, 3, words({kCore, 1, 6, 0}))));
    ASSERT_EQ(again.size(), 28u);
    EXPECT_EQ(word(again, 6), port);
}

} // namespace
