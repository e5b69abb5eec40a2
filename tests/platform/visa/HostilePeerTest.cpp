// Sessions against devices that lie, each a liar written here and served on loopback: a reply
// that never ends, one that drips, HiSLIP data without an end, a header announcing more than
// any caller takes. Whatever the lie, a read ends by the session's time-out for the whole
// call, keeps at most what the caller asked for, and allocates no more than that.
#include "platform/visa/ResourceManager.h"
#include "tests/platform/visa/LyingPeer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

using namespace velloran;
using std::chrono::milliseconds;
using velloran::testing::LyingPeer;
using visa::Status;

// The largest single allocation of the client's thread while `watching` is set there (the
// liars' own allocations on their threads do not count).
namespace {
thread_local bool watching = false;
std::atomic<std::size_t> largest{0};
} // namespace

// The replacements pair malloc with free themselves; the compiler sees only half of that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (watching) {
        std::size_t seen = largest.load(std::memory_order_relaxed);
        while (n > seen && !largest.compare_exchange_weak(seen, n)) {
        }
    }
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using Stop = const std::atomic<bool>&;

enum class Link { Socket, Hislip };

// Serves the query lines of a raw socket: each line gets `answer(fd, line, stop)`.
LyingPeer::Script rawSocket(std::function<bool(int, const std::string&, Stop)> answer) {
    return [answer](int fd, int, Stop stop) {
        std::string line;
        while (LyingPeer::line(fd, line, stop))
            if (!answer(fd, line, stop))
                return;
    };
}

// Serves the HiSLIP synchronous channel: each Data or DataEnd message the client sends gets
// `answer(fd, payload, stop)`; the asynchronous channel answers what the handshake serves.
LyingPeer::Script hislip(std::function<bool(int, const std::string&, Stop)> answer) {
    return [answer](int fd, int connection, Stop stop) {
        if (!LyingPeer::hislipHandshake(fd, connection, stop) || connection != 0)
            return;
        std::uint8_t type = 0;
        std::string payload;
        while (LyingPeer::hislipMessage(fd, type, payload, stop))
            if ((type == 6 || type == 7) && !answer(fd, payload, stop))
                return;
    };
}

std::string dataEnd(std::string_view text) {
    return LyingPeer::hislip(7, 0, 0xFFFFFF00u, text);
}

struct Lie {
    const char* name;
    Link link;
    std::function<bool(int, const std::string&, Stop)> answer;
    Status status;              // what the read answers
    std::size_t kept;           // characters the read keeps at most
    milliseconds within;        // the read ends within this
    std::string nextReply = ""; // a second query's reply, when the session is to stay in step
    milliseconds timeout{400};  // the session's
};

TEST(HostilePeers, EveryLieEndsAtTheTimeOutWithinWhatTheCallerTakes) {
    constexpr std::size_t kMax = 1000;
    const Lie lies[] = {
        {"a line that never ends", Link::Socket,
         [](int fd, const std::string&, Stop stop) {
             const std::string chunk(512, 'x');
             while (LyingPeer::send(fd, chunk) && LyingPeer::pause(stop, 1)) {
             }
             return false;
         },
         Status::ErrorTimeout, kMax, milliseconds(1500)},
        {"a reply dripping a byte every 120 ms", Link::Socket,
         [](int fd, const std::string&, Stop stop) {
             for (char c : std::string("+1.500000000E+09\n"))
                 if (!LyingPeer::send(fd, std::string(1, c)) || !LyingPeer::pause(stop, 120))
                     return false;
             return true;
         },
         Status::ErrorTimeout, 8, milliseconds(1500)},
        {"HiSLIP data that never ends", Link::Hislip,
         [](int fd, const std::string&, Stop stop) {
             const std::string data = LyingPeer::hislip(6, 0, 0xFFFFFF00u, std::string(100, 'd'));
             while (LyingPeer::send(fd, data) && LyingPeer::pause(stop, 2)) {
             }
             return false;
         },
         Status::ErrorTimeout, kMax, milliseconds(1500)},
        {"a HiSLIP header announcing 2^62 bytes", Link::Hislip,
         [](int fd, const std::string&, Stop stop) {
             LyingPeer::send(fd, LyingPeer::hislip(7, 0, 0xFFFFFF00u, "", 1ull << 62));
             LyingPeer::send(fd, std::string(300000, 'y'));
             while (LyingPeer::pause(stop, 50)) {
             }
             return false;
         },
         Status::ErrorTimeout, kMax, milliseconds(1500)},
        {"a 4 MB reply to a caller taking 1000 bytes", Link::Hislip,
         [](int fd, const std::string& query, Stop) {
             return LyingPeer::send(fd, query == "*OPT?\n" ? dataEnd("122\n")
                                                           : dataEnd(std::string(4 << 20, 'z')));
         },
         Status::Success, kMax, milliseconds(5000), "122\n", milliseconds(4000)},
        {"a 4 MB line to a caller taking 1000 bytes", Link::Socket,
         [](int fd, const std::string& query, Stop) {
             return LyingPeer::send(fd, query == "*OPT?" ? std::string("122\n")
                                                         : std::string(4 << 20, 'z') + "\n");
         },
         Status::Success, kMax, milliseconds(5000), "122\n", milliseconds(4000)},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.name);
        LyingPeer peer(lie.link == Link::Socket ? rawSocket(lie.answer) : hislip(lie.answer));
        visa::ResourceManager rm;
        std::unique_ptr<visa::Session> session;
        ASSERT_EQ(rm.open(lie.link == Link::Socket ? peer.socketResource() : peer.hislipResource(),
                          milliseconds(2000), session),
                  Status::Success);
        ASSERT_EQ(session->setTimeout(lie.timeout), Status::Success);
        ASSERT_EQ(session->writeText("*IDN?\n"), Status::Success);
        std::string text;
        largest = 0;
        watching = true;
        const auto t0 = std::chrono::steady_clock::now();
        const Status s = session->readMessage(text, kMax);
        const auto took = std::chrono::steady_clock::now() - t0;
        watching = false;
        EXPECT_EQ(s, lie.status);
        EXPECT_LE(text.size(), lie.kept);
        EXPECT_LT(took, lie.within);
        EXPECT_GE(took, lie.status == Status::ErrorTimeout ? lie.timeout - milliseconds(10)
                                                           : milliseconds(0));
        // The reads hold at most a few receive chunks, whatever was announced or sent.
        EXPECT_LT(largest.load(), std::size_t(1) << 20);
        if (!lie.nextReply.empty()) {
            ASSERT_EQ(session->writeText("*OPT?\n"), Status::Success);
            EXPECT_EQ(session->readMessage(text), Status::Success);
            EXPECT_EQ(text, lie.nextReply) << "in step after the oversized reply";
        }
    }
}

// The operator's Cancel reaches a wait inside a read: the check the session asks ends it
// within a slice, long before the time-out.
TEST(HostilePeers, AnInterruptEndsAWaitingReadWithinASlice) {
    LyingPeer peer(rawSocket([](int, const std::string&, Stop stop) {
        while (LyingPeer::pause(stop, 50)) {
        }
        return false;
    }));
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> session;
    ASSERT_EQ(rm.open(peer.socketResource(), milliseconds(2000), session), Status::Success);
    ASSERT_EQ(session->setTimeout(milliseconds(60000)), Status::Success);
    const auto t0 = std::chrono::steady_clock::now();
    milliseconds longest{0};
    session->setInterrupt([&](milliseconds waited) {
        longest = std::max(longest, waited);
        return std::chrono::steady_clock::now() - t0 > milliseconds(300);
    });
    ASSERT_EQ(session->writeText("*OPC?\n"), Status::Success);
    std::string text;
    EXPECT_EQ(session->readMessage(text), Status::ErrorAbort);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(300) + visa::kInterruptSlice * 3);
    EXPECT_GE(longest, milliseconds(250)) << "the check is told how long the wait lasted";
}

} // namespace
