// A module under kusbtmc in this process that takes requests and answers none until let go:
// the caller's cancel check ends the export's wait within a slice, the answer limit ends a
// wait without one, what the module does after its caller left reaches none of the caller's
// memory, and once it has answered no thread or open handle is left behind.
#include "driver/Kusbtmc.h"
#include "tests/usbcal/UsbcalPeer.h"
#include "usbcal/DriverWrapper.h"
#include "usbcal/KernelModuleBus.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace usbcaltest;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Holds every request the module takes until release(); counts them.
class Hold {
public:
    explicit Hold(sim::CalibrationModule& m) : m_(m) {
        m_.onRequest([this](const usb::SetupPacket&) {
            std::unique_lock lock(mutex_);
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        });
    }
    ~Hold() { release(); }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        m_.onRequest({});
    }
    bool waitHeld(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return held_ >= n; });
    }

private:
    sim::CalibrationModule& m_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool released_ = false;
};

// Polls `done` for up to ten seconds.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return done();
}

int openHandles(sim::ModuleRack& rack, const std::string& link) {
    kernel::DeviceObject* pdo = rack.kernel().interfaces().device(link);
    return pdo ? kernel::ioGetAttachedDevice(*pdo).openHandles.load() : -1;
}

// A vendor request through kusbtmc's native block, as the library sends it.
struct Vendor {
    usbcal::ZebDriverWrapperRev2Native block;
    Vendor(usbcal::ControlSetup setup, void* data) { block.init(setup, data); }
    bool on(usbcal::ModuleHandle& h, std::span<std::byte> out) {
        return h.control(block.controlCode(), block.inBuffer(), out);
    }
};

TEST(HeldRequest, TheCallersCheckEndsAnExportsWaitWithinASlice) {
    UsbcalPeer p;
    sim::CalibrationModule* m = p.plug(levelThree());
    p.start();
    ASSERT_EQ(GetModuleCount(), 1);
    const std::string link = p.rack.link(m);
    unsigned char bytes[64] = {};
    const unsigned char data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char red = 0, green = 0, blue = 0;
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"a switch", [] { return SetState(0x11, 0, 0); }},
        {"a memory read", [&] { return ReadModuleData(bytes, 0, sizeof bytes, 0x8000); }},
        {"a memory write", [&] { return WriteModuleData(data, 0, sizeof data, 0x9000); }},
        {"an LED read", [&] { return GetModuleLEDBrightnessRGB(1, &red, &green, &blue, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold hold(*m);
        CancelAt cancel;
        SetWaitCancelCheck(&CancelAt::check, &cancel);
        const auto t0 = Clock::now();
        cancel.at = t0 + milliseconds(400);
        EXPECT_EQ(c.call(), 1024);
        // The Cancel, then at most a slice: not the two minutes an answer is given.
        EXPECT_LT(Clock::now() - t0, milliseconds(1400));
        EXPECT_GE(cancel.asked, 3) << "asked while it waited, not only before";
        SetWaitCancelCheck(nullptr, nullptr);
        EXPECT_TRUE(hold.waitHeld(1));
        EXPECT_EQ(p.bus.strandedRequests(), 1u) << "the request is still the module's";
        hold.release();
        // Once the module has answered, its thread ends and its handle is closed.
        EXPECT_TRUE(eventually([&] { return p.bus.strandedRequests() == 0; }));
        EXPECT_TRUE(eventually([&] { return openHandles(p.rack, link) == 0; }));
        // The next call goes through.
        EXPECT_EQ(SetState(0x03, 0, 0), 0);
        EXPECT_EQ(m->switchState(), 0x03);
    }
    EXPECT_EQ(m->memory(0x9000, sizeof data), Bytes(sizeof data, 0xFF))
        << "a write cancelled at its address sends no data";
}

TEST(HeldRequest, WithoutACheckTheAnswerLimitEndsTheWait) {
    RuntimeFolder runtime;
    sim::ModuleRack rack;
    sim::CalibrationModule* m = rack.plug(levelThree());
    ASSERT_NE(m, nullptr);
    usbcal::KernelModuleBus bus(rack.kernel(), milliseconds(300));
    const auto members = bus.members(2);
    ASSERT_EQ(members.size(), 1u);
    ASSERT_TRUE(members[0].hardwareId);
    auto handle = bus.open(members[0].path, 2, 0, 0, false);
    ASSERT_NE(handle, nullptr);

    Hold hold(*m);
    // A device-to-host request whose buffer the caller reuses once the call has failed.
    std::array<std::byte, 2> state;
    state.fill(std::byte{0xAB});
    Vendor get({0xC1, 1, 0, 0, 2}, state.data());
    const auto t0 = Clock::now();
    EXPECT_FALSE(get.on(*handle, state));
    const auto took = Clock::now() - t0;
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(1300));
    // The same handle is out of step with the module: it fails at once and sends nothing.
    const auto t1 = Clock::now();
    EXPECT_FALSE(get.on(*handle, state));
    EXPECT_EQ(handle->read(state), std::nullopt);
    EXPECT_LT(Clock::now() - t1, milliseconds(100));
    ASSERT_TRUE(hold.waitHeld(1));

    // A host-to-device request: the module gets what was sent, not what the caller's buffer
    // holds by the time the module takes it.
    auto second = bus.open(members[0].path, 2, 0, 0, false);
    ASSERT_NE(second, nullptr);
    std::array<std::byte, 2> word{std::byte{0x11}, std::byte{0}};
    Vendor set({0x41, 1, 0, 0, 2}, word.data());
    EXPECT_FALSE(set.on(*second, {}));
    word.fill(std::byte{0x22});
    handle.reset();
    second.reset();
    EXPECT_EQ(bus.strandedRequests(), 2u);
    m->clearLog();
    hold.release();
    ASSERT_TRUE(eventually([&] { return m->requests().size() == 2; }));
    EXPECT_TRUE(eventually([&] { return bus.strandedRequests() == 0; }));
    EXPECT_EQ(m->switchState(), 0x11);
    ASSERT_EQ(m->requestData().size(), 1u);
    EXPECT_EQ(m->requestData()[0], (Bytes{0x11, 0x00}));
    EXPECT_EQ(state[0], std::byte{0xAB}) << "the late answer is dropped";
    EXPECT_EQ(state[1], std::byte{0xAB});
    EXPECT_TRUE(eventually([&] { return openHandles(rack, members[0].path) == 0; }));

    // A fresh handle is answered in full.
    auto third = bus.open(members[0].path, 2, 0, 0, false);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(get.on(*third, state));
    EXPECT_EQ(state[0], std::byte{0x11});
    EXPECT_EQ(state[1], std::byte{0x00});
}

TEST(HeldRequest, ACancelledBulkReadIsTakenBackFromTheDriver) {
    RuntimeFolder runtime;
    sim::ModuleRack rack;
    sim::CalibrationModule* m = rack.plug(levelThree());
    ASSERT_NE(m, nullptr);
    usbcal::KernelModuleBus bus(rack.kernel());
    const std::string link = rack.link(m);
    auto handle = bus.open(link, 2, 0, 0, false);
    ASSERT_NE(handle, nullptr);
    // Nothing was asked of the module: the read waits for bulk IN data that never comes.
    std::vector<std::byte> buffer(4096, std::byte{0x5C});
    CancelAt cancel;
    SetWaitCancelCheck(&CancelAt::check, &cancel);
    const auto t0 = Clock::now();
    cancel.at = t0 + milliseconds(300);
    EXPECT_EQ(handle->read(buffer), std::nullopt);
    EXPECT_LT(Clock::now() - t0, milliseconds(1300));
    SetWaitCancelCheck(nullptr, nullptr);
    handle.reset();
    // No module answer is needed: the driver gives the read back, and its thread ends.
    EXPECT_TRUE(eventually([&] { return bus.strandedRequests() == 0; }));
    EXPECT_TRUE(eventually([&] { return openHandles(rack, link) == 0; }));
    EXPECT_EQ(m->device().pending(sim::CalibrationModule::kBulkIn), 0u);
    // Data queued later belongs to the next read, not to the cancelled one's buffer.
    m->setMemory(0x100, addressPattern(0x100, 16));
    auto next = bus.open(link, 2, 0, 0, false);
    ASSERT_NE(next, nullptr);
    Vendor at({0x41, 4, 0, 0x100, 0}, nullptr);
    ASSERT_TRUE(at.on(*next, {}));
    Vendor chunk({0x41, 2, 16, 0, 0}, nullptr);
    ASSERT_TRUE(chunk.on(*next, {}));
    std::vector<std::byte> got(16);
    ASSERT_EQ(next->read(got), std::optional<std::size_t>(16));
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(got[i]), addressPattern(0x100, 16)[i]) << i;
    EXPECT_EQ(buffer, std::vector<std::byte>(4096, std::byte{0x5C}));
}

} // namespace
