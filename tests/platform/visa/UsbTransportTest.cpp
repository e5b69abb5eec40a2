// The USB INSTR transport over the kusbtmc driver against the analyzer simulator's USBTMC
// personality: message headers both ways, the status byte, device clear and remote/local, and
// waits that the operator can give up.
#include "platform/visa/ResourceManager.h"
#include "platform/visa/UsbtmcHeader.h"
#include "platform/visa/WaitInterrupt.h"
#include "tests/sim/usbtmc/UsbtmcPeer.h"

#include <gtest/gtest.h>
#include <vector>

using namespace velloran;
using velloran::testing::UsbtmcPeer;
using visa::Status;

namespace {

std::unique_ptr<visa::Session> openSession(const std::string& resource, Status& s) {
    visa::ResourceManager rm;
    std::unique_ptr<visa::Session> session;
    s = rm.open(resource, std::chrono::milliseconds(2000), session);
    return session;
}

} // namespace

TEST(UsbtmcHeader, LaysOutTheBulkHeader) {
    const std::byte data[5] = {std::byte{'*'}, std::byte{'I'}, std::byte{'D'}, std::byte{'N'},
                               std::byte{'?'}};
    const auto out = visa::usbtmcMessageOut(7, data, true);
    ASSERT_EQ(out.size(), 12u + 8u) << "padded to four bytes";
    const std::vector<int> head = {1, 7, 0xF8, 0, 5, 0, 0, 0, 1, 0, 0, 0};
    for (std::size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(std::to_integer<int>(out[i]), head[i]) << i;
    const auto in = visa::usbtmcRequestIn(255, 0x01020304, '\n');
    const std::vector<int> req = {2, 255, 0, 0, 4, 3, 2, 1, 2, '\n', 0, 0};
    for (std::size_t i = 0; i < req.size(); ++i)
        EXPECT_EQ(std::to_integer<int>(in[i]), req[i]) << i;
    EXPECT_EQ(visa::nextUsbtmcTag(255), 1);
    EXPECT_EQ(visa::nextUsbtmcTag(0), 1);
    auto broken = in;
    broken[2] = std::byte{1};
    EXPECT_FALSE(visa::UsbtmcHeader::parse(broken));
    EXPECT_FALSE(visa::UsbtmcHeader::parse(std::span(in.data(), 11)));
}

TEST(UsbTransport, FindsTheAnalyzerByVendorProductAndSerial) {
    UsbtmcPeer p;
    ASSERT_EQ(p.started, kernel::STATUS_SUCCESS);
    Status s;
    auto session = openSession(p.analyzer.resource(), s);
    ASSERT_EQ(s, Status::Success);
    // Serial numbers compare without regard to case; other devices are not found.
    openSession("USB0::0x1234::0x5678::sim0001::INSTR", s);
    EXPECT_EQ(s, Status::Success);
    for (const char* other :
         {"USB0::0x1234::0x5679::SIM0001::INSTR", "USB0::0x1235::0x5678::SIM0001::INSTR",
          "USB0::0x1234::0x5678::SIM0002::INSTR"}) {
        openSession(other, s);
        EXPECT_EQ(s, Status::ErrorResourceNotFound) << other;
    }
}

TEST(UsbTransport, WithoutAKernelNoUsbResourceIsFound) {
    Status s;
    openSession("USB0::0x1234::0x5678::SIM0001::INSTR", s);
    EXPECT_EQ(s, Status::ErrorResourceNotFound);
}

TEST(UsbTransport, QueriesAndRepliesTravelInUsbtmcMessages) {
    sim::AnalyzerConfig config;
    config.identification = "Brisdel,Lumex,SIM0001,1.0";
    UsbtmcPeer p(config);
    Status s;
    auto session = openSession(p.analyzer.resource(), s);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->writeText("*IDN?\n"), Status::Success);
    std::string reply;
    EXPECT_EQ(session->readMessage(reply), Status::Success);
    EXPECT_EQ(reply, "Brisdel,Lumex,SIM0001,1.0\n");
    EXPECT_EQ(p.analyzer.messages(), std::vector<std::string>{"*IDN?"});
}

TEST(UsbTransport, ALongReplyIsReadInPartsAndAShortBufferLeavesTheRest) {
    sim::AnalyzerConfig config;
    config.identification = std::string(5000, 'x');
    UsbtmcPeer p(config);
    Status s;
    auto session = openSession(p.analyzer.resource(), s);
    ASSERT_TRUE(session);
    session->writeText("*IDN?\n");
    std::vector<std::byte> part(1000);
    std::size_t got = 0;
    EXPECT_EQ(session->read(part, got), Status::SuccessMaxCount);
    EXPECT_EQ(got, 1000u);
    std::string rest;
    EXPECT_EQ(session->readMessage(rest), Status::Success);
    EXPECT_EQ(rest.size(), 4001u);
}

TEST(UsbTransport, AReadWithNothingToSayTimesOut) {
    UsbtmcPeer p;
    Status s;
    auto session = openSession(p.analyzer.resource(), s);
    ASSERT_TRUE(session);
    session->setTimeout(std::chrono::milliseconds(500));
    std::string reply;
    EXPECT_EQ(session->readMessage(reply), Status::ErrorTimeout);
    // The session still works after the aborted read.
    session->writeText("*IDN?\n");
    EXPECT_EQ(session->readMessage(reply), Status::Success);
}

TEST(UsbTransport, StatusByteClearAndRemoteLocal) {
    for (bool interrupt : {true, false}) {
        sim::UsbtmcAnalyzer::Identity id;
        id.interruptEndpoint = interrupt;
        UsbtmcPeer p({}, id);
        Status s;
        auto session = openSession(p.analyzer.resource(), s);
        ASSERT_TRUE(session);
        const std::uint8_t expected = p.analyzer.withAnalyzer(
            [&](sim::Analyzer& a) { return sim::ScpiPersonality().statusByte(a); });
        std::uint16_t status = 0xFFFF;
        EXPECT_EQ(session->readStatusByte(status), Status::Success) << interrupt;
        EXPECT_EQ(status, expected) << interrupt;
        EXPECT_EQ(session->clear(), Status::Success);
        EXPECT_EQ(session->controlRen(visa::RenMode::AddressGoToLocal), Status::Success);
        EXPECT_EQ(session->controlRen(visa::RenMode::AssertAddressLocalLockout), Status::Success);
        EXPECT_EQ(p.analyzer.controls(),
                  (std::vector<std::string>{"clear", "local", "ren on", "lockout"}));
    }
}

TEST(UsbTransport, AnUnpluggedAnalyzerLosesTheConnection) {
    UsbtmcPeer p;
    Status s;
    auto session = openSession(p.analyzer.resource(), s);
    ASSERT_TRUE(session);
    p.analyzer.device().unplug();
    p.pnp.surpriseRemove(p.bus.pdo());
    EXPECT_TRUE(visa::failed(session->writeText("*IDN?\n")));
    session.reset();
}

TEST(UsbTransport, AWaitAsksTheInterruptCheckEverySliceAndEndsWhenTold) {
    // Nothing is said: a read under a minute's time-out ends once the check says so, having
    // asked it at least every slice of the kernel's clock.
    UsbtmcPeer p;
    Status s;
    auto session = openSession(p.analyzer.resource(), s);
    ASSERT_TRUE(session);
    session->setTimeout(std::chrono::minutes(1));
    std::vector<std::chrono::milliseconds> asked;
    session->setInterrupt([&](std::chrono::milliseconds waited) {
        asked.push_back(waited);
        return waited >= std::chrono::milliseconds(700);
    });
    std::string reply;
    EXPECT_EQ(session->readMessage(reply), Status::ErrorAbort);
    ASSERT_GE(asked.size(), 7u);
    EXPECT_LE(asked.front(), visa::kInterruptSlice);
    for (std::size_t i = 1; i < asked.size(); ++i)
        EXPECT_LE(asked[i] - asked[i - 1], visa::kInterruptSlice + std::chrono::milliseconds(1))
            << i;
    EXPECT_LT(asked.back(), std::chrono::milliseconds(800));
    // The session still works after the given-up read.
    session->setInterrupt({});
    session->writeText("*IDN?\n");
    EXPECT_EQ(session->readMessage(reply), Status::Success);
    EXPECT_FALSE(reply.empty());
}
