// HiSLIP's lock, trigger and unknown messages: our client's locks against the simulator, and
// the simulator's answers to frames a client sends byte for byte.
#include "platform/visa/HislipTransport.h"
#include "platform/visa/ResourceName.h"
#include "sim/vna/HislipWire.h"
#include "tests/sim/vna/RawClient.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <future>
#include <gtest/gtest.h>

using namespace velloran;
using std::chrono::milliseconds;
using visa::Status;
namespace vt = velloran::testing;

namespace {

// Returns null, with a test failure recorded where the name does not parse, so callers assert the
// pointer before using it. EXPECT_TRUE does not stop the function, hence the second test of name
// before it is dereferenced.
std::unique_ptr<visa::HislipTransport> openHislip(vt::SimulatorPeer& peer) {
    const auto name = visa::ResourceName::parse(peer.server.hislipResource());
    std::unique_ptr<visa::Transport> t;
    EXPECT_TRUE(name);
    if (!name || failed(visa::HislipTransport::open(*name, milliseconds(2000), t)))
        return nullptr;
    // release() hands ownership over to the pointer of the derived type, which the tests need for
    // lock and unlock.
    return std::unique_ptr<visa::HislipTransport>(
        dynamic_cast<visa::HislipTransport*>(t.release()));
}

// kShort bounds requests that are answered at once or must be refused; kLong is for those that may
// have to wait on another session.
constexpr milliseconds kShort{200}, kLong{10000};

TEST(HislipLock, AnExclusiveLockKeepsEveryOtherLockOutUntilReleased) {
    vt::SimulatorPeer peer;
    auto a = openHislip(peer), b = openHislip(peer);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->lock(kShort), Status::Success);
    EXPECT_EQ(b->lock(kShort), Status::ErrorResourceLocked);
    EXPECT_EQ(b->lock(kShort, "bench"), Status::ErrorResourceLocked);
    // A session holding nothing cannot release another's lock: a's own unlock still succeeds after
    // this.
    EXPECT_EQ(b->unlock(kShort), Status::ErrorSessionNotLocked);
    EXPECT_EQ(a->unlock(kShort), Status::Success);
    EXPECT_EQ(a->unlock(kShort), Status::ErrorSessionNotLocked);
    EXPECT_EQ(b->lock(kShort), Status::Success);
    EXPECT_EQ(b->unlock(kShort), Status::Success);
}

TEST(HislipLock, SharedLocksGoTogetherUnderOneKeyOnly) {
    vt::SimulatorPeer peer;
    auto a = openHislip(peer), b = openHislip(peer), c = openHislip(peer);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->lock(kShort, "bench"), Status::Success);
    EXPECT_EQ(b->lock(kShort, "bench"), Status::Success);
    EXPECT_EQ(c->lock(kShort, "other"), Status::ErrorResourceLocked);
    // A request without a key is exclusive, so shared holders keep it out as well.
    EXPECT_EQ(c->lock(kShort), Status::ErrorResourceLocked);
    EXPECT_EQ(a->unlock(kShort), Status::Success);
    EXPECT_EQ(b->unlock(kShort), Status::Success);
    EXPECT_EQ(c->lock(kShort), Status::Success);
}

TEST(HislipLock, AWaitingRequestIsGrantedWhenTheHolderReleasesOrGoes) {
    vt::SimulatorPeer peer;
    auto a = openHislip(peer), b = openHislip(peer);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->lock(kShort), Status::Success);
    // The request blocks, so it needs a thread of its own while this one releases the lock.
    // Whichever reaches the simulator first, b ends up with the lock.
    auto waiting = std::async(std::launch::async, [&] { return b->lock(kLong); });
    EXPECT_EQ(a->unlock(kShort), Status::Success);
    EXPECT_EQ(waiting.get(), Status::Success);

    // A session that ends gives its lock up.
    EXPECT_EQ(b->unlock(kShort), Status::Success);
    auto c = openHislip(peer);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->lock(kShort), Status::Success);
    c.reset();
    // The long timeout leaves the simulator time to notice that c's connection has gone.
    EXPECT_EQ(a->lock(kLong), Status::Success);
    // The session goes on serving data while it holds the lock.
    const std::string idn = "*IDN?\n";
    EXPECT_EQ(a->write(std::as_bytes(std::span(idn.data(), idn.size())), true, kLong),
              Status::Success);
    std::array<std::byte, 256> reply{};
    std::size_t got = 0;
    bool ended = false;
    EXPECT_EQ(a->read(reply, got, ended, std::nullopt, kLong), Status::Success);
    EXPECT_TRUE(ended);
    EXPECT_GT(got, 0u);
}

// A raw session: Initialize on the synchronous channel, AsyncInitialize on the other.
struct RawSession {
    // The parameter is protocol version 1.0 in the upper half and the vendor letters TS in the
    // lower, 0x01005453.
    explicit RawSession(std::uint16_t port) : sync(port), async(port) {
        sync.send(sim::hislip::encodeFrame(sim::hislip::Initialize, 0, 0x01000000u | 'T' << 8 | 'S',
                                           "hislip0"));
        // The session id is the low half of the response's parameter, header bytes 6 and 7, high
        // byte first: 0x01 0x82 gives 0x0182. The unsigned casts keep bytes from 0x80 up from
        // sign-extending. A short response leaves the id 0.
        const std::string response = sync.read(16);
        const auto id = response.size() == 16
                            ? static_cast<std::uint32_t>(static_cast<unsigned char>(response[6]))
                                      << 8 |
                                  static_cast<unsigned char>(response[7])
                            : 0u;
        // The id ties this second connection to the session opened on the first.
        async.send(sim::hislip::encodeFrame(sim::hislip::AsyncInitialize, 0, id));
        asyncReady = async.read(16).size() == 16;
    }
    // Declaration order is connection order: sync connects before async.
    vt::RawClient sync, async;
    bool asyncReady = false;
};

TEST(HislipServer, AnswersAnUnknownMessageTypeOnEitherChannelWithCodeOne) {
    vt::SimulatorPeer peer;
    RawSession s(peer.server.hislipPort());
    ASSERT_TRUE(s.asyncReady);
    const std::string expected = sim::hislip::encodeFrame(
        sim::hislip::Error, sim::hislip::UnrecognizedMessageType, 0, "Unrecognized message type");
    for (vt::RawClient* channel : {&s.sync, &s.async}) {
        ASSERT_TRUE(channel->send(sim::hislip::encodeFrame(30, 0, 0)));
        // Comparing the whole frame checks the header, the code and the text together.
        EXPECT_EQ(channel->read(expected.size()), expected);
    }
}

TEST(HislipServer, ATriggerSweepsOnceInTheOrderOfTheChannel) {
    vt::SimulatorPeer peer;
    RawSession s(peer.server.hislipPort());
    ASSERT_TRUE(s.asyncReady);
    const auto sweeps = [&] {
        return peer.server.withAnalyzer([](sim::Analyzer& a) { return a.state().sweepsDone; });
    };
    const long long before = sweeps();
    ASSERT_TRUE(s.sync.send(sim::hislip::encodeFrame(sim::hislip::Trigger, 0, 0xFFFFFF00u)));
    // The query follows the trigger on the same channel, so its reply shows that the trigger has
    // already been handled and the count can be read without a delay. Message ids advance by two.
    ASSERT_TRUE(
        s.sync.send(sim::hislip::encodeFrame(sim::hislip::DataEnd, 0, 0xFFFFFF02u, "*IDN?\n")));
    const std::string header = s.sync.read(16);
    ASSERT_EQ(header.size(), 16u);
    // Byte 2 of the header is the message type.
    EXPECT_EQ(header[2], static_cast<char>(sim::hislip::DataEnd));
    // Exactly one more: the trigger sweeps once and the query adds none.
    EXPECT_EQ(sweeps(), before + 1);
}

} // namespace
