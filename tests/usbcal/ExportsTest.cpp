// The export frame: module look-up, named modules, the one hold of the lock, range checks.
#include "tests/usbcal/UsbcalPeer.h"

#include <atomic>

using namespace usbcaltest;

namespace {

// Two modules under one started library. Index 0 is a, of level 2, and index 1 is b, of level 3.
// The constructor plugs both before the start, so the library lists them when a test's first call
// runs.
struct TwoModules {
    TwoModules() {
        a = p.plug(levelTwo());
        // b gets its own model and serial so that a name look-up can tell the two apart. The word
        // User in its model also serves the tests that cut model texts there.
        Identity other = levelThree();
        other.model = "VX9000 User Kit";
        other.serial = "SN000002";
        b = p.plug(other);
        p.start();
        // Cleared after the start, so the tests count only the requests they cause themselves.
        a->clearLog();
        b->clearLog();
    }
    UsbcalPeer p;
    sim::CalibrationModule* a;
    sim::CalibrationModule* b;
};

TEST(ModuleIndex, IsCheckedWhole) {
    struct Case {
        int index;
        int status;
    };
    TwoModules t;
    ASSERT_EQ(GetModuleCount(), 2);
    // The values past 255 and below zero are picked by their low byte: 256 and -256 end in 0, 257
    // ends in 1. A check on one byte alone would take them for the two real modules.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{127, 1}, Case{255, 1},
                         Case{256, 1}, Case{257, 1}, Case{-1, 1}, Case{-256, 1}}) {
        // Only indices 0 and 1 get through, one switch request each. GetModuleAPIRevision sends
        // none, which is why each log holds exactly one vendor request at the end.
        EXPECT_EQ(SetState(5, c.index, 0), c.status) << c.index;
        unsigned short level = 9;
        EXPECT_EQ(GetModuleAPIRevision(&level, c.index), c.status) << c.index;
        // The level starts at 9, so a refused call has to write 0 and may not simply leave the
        // variable alone.
        EXPECT_EQ(level, c.status == 0 ? (c.index == 0 ? 2 : 3) : 0) << c.index;
    }
    // Index 256 would have been module 0 if only its low byte counted.
    EXPECT_EQ(vendorRequests(*t.a).size(), 1u);
    // In the same way, index 257 would have added a second request here.
    EXPECT_EQ(vendorRequests(*t.b).size(), 1u);
}

TEST(NamedModules, ModelTextsAreCutAtACommaThenAtUser) {
    // An index of -1 means that no listed module fits the model and serial.
    struct Case {
        const char* model;
        const char* serial;
        int index;
    };
    TwoModules t;
    // Only the caller's text is cut, not the module's own model. "VX4420, User x" becomes "VX4420"
    // and finds module 0, while "VX9000 User Kit" becomes "VX9000", which differs from the full
    // model of b, so neither spelling finds it. A text that starts with the comma or with " User"
    // has nothing left to match. Case counts, and a serial must match in full.
    for (const Case c : {Case{"VX4420", "SN000001", 0}, Case{"VX4420,anything", "SN000001", 0},
                         Case{"VX4420 User calibration", "SN000001", 0},
                         Case{"VX4420, User x", "SN000001", 0}, Case{",VX4420", "SN000001", -1},
                         Case{" User VX4420", "SN000001", -1}, Case{"vx4420", "SN000001", -1},
                         Case{"VX4420", "sn000001", -1}, Case{"VX4420", "SN00000", -1},
                         Case{"VX9000", "SN000002", -1}, Case{"VX9000 User Kit", "SN000002", -1},
                         Case{nullptr, "SN000001", -1}, Case{"VX4420", nullptr, -1}})
        EXPECT_EQ(GetIndexOfNamedModule(c.model, c.serial), c.index)
            << (c.model ? c.model : "(null)") << " / " << (c.serial ? c.serial : "(null)");
}

TEST(NamedModules, OperationsReachTheNamedModuleOrReturnOne) {
    TwoModules t;
    EXPECT_EQ(SetStateOnNamedModule("VX4420,x", "SN000001", 0x0A0B), 0);
    EXPECT_EQ(t.a->switchState(), 0x0A0B);
    EXPECT_TRUE(t.b->requests().empty());
    EXPECT_EQ(SetStateOnNamedModule("VX4420", "SN999", 1), 1);
    EXPECT_EQ(EraseSectorOfNamedModule("Nobody", "SN000001", 1), 1);
    // The one request is the SetState above; the two calls with an unknown serial or model added
    // none.
    EXPECT_EQ(t.a->requests().size(), 1u) << "nothing sent for an unknown name";
    const Bytes data(32, 0x42);
    EXPECT_EQ(WriteDataToNamedModule("VX4420", "SN000001", data.data(), 32, 0x4000), 0);
    Bytes back(32);
    EXPECT_EQ(ReadDataFromNamedModule("VX4420", "SN000001", back.data(), 32, 0x4000), 0);
    EXPECT_EQ(back, data);
    unsigned short state = 0;
    EXPECT_EQ(GetStateOnNamedModule("VX4420", "SN000001", &state), 0);
    EXPECT_EQ(state, 0x0A0B);
    float temperature = -1, humidity = -1;
    EXPECT_EQ(
        GetTemperatureAndHumidityFromNamedModule("VX4420", "SN000001", &temperature, &humidity), 0);
    unsigned char on = 0;
    // The status 512 shows that the name was found and the operation refused for the module's
    // level; an unknown name gives 1, as the next line checks.
    EXPECT_EQ(GetHeaterStateOnNamedModule("VX4420", "SN000001", &on), 512) << "level 2";
    EXPECT_EQ(GetHeaterStateOnNamedModule("Nobody", "SN000001", &on), 1);
}

// A lock that counts its holds.
class CountingLock final : public usbcal::ISyncObject {
public:
    void Lock() override {
        inner_.Lock();
        // Counted once the inner lock is held, so a caller still waiting for it is not counted.
        // The counter is atomic because the test reads it without holding the lock.
        ++holds;
    }
    void Unlock() override { inner_.Unlock(); }
    std::atomic<int> holds{0};

private:
    usbcal::FileLock inner_;
};

// With a single hold, no other holder of the lock can come in between finding the module and using
// it. The level 3 module lets the heater and sensor calls succeed too.
TEST(NamedModules, ALookUpAndItsOperationRunUnderOneHold) {
    UsbcalPeer p;
    p.plug(levelThree());
    auto lock = std::make_shared<CountingLock>();
    p.start(lock);
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    unsigned char byte = 0;
    unsigned short word = 0;
    float f = 0;
    Bytes buffer(16);
    VexlinkString s{};
    const char* m = "VX4420";
    const char* n = "SN000001";
    // These are the 16 exports that act on a named module; GetIndexOfNamedModule is left out
    // because it only looks up. The lambdas write into the locals above by reference, and some
    // pass one variable for several results, since only the status is checked.
    const std::vector<Case> cases = {
        {"Erase", [&] { return EraseSectorOfNamedModule(m, n, 40); }},
        {"Api", [&] { return GetAPIRevisionFromNamedModule(m, n, &word); }},
        {"Firmware", [&] { return GetFirmwareRevisionOfNamedModule(m, n, &s, &s, &s, &s); }},
        {"Heater", [&] { return GetHeaterStateOnNamedModule(m, n, &byte); }},
        {"Blink", [&] { return GetLEDBlinkStateFromNamedModule(m, n, 1, &byte, &word); }},
        {"Colour",
         [&] { return GetLEDBrightnessRGBFromNamedModule(m, n, 1, &byte, &byte, &byte); }},
        {"Condition", [&] { return GetMicrocircuitTempConditionFromNamedModule(m, n, &byte); }},
        {"Micro", [&] { return GetMicrocircuitTemperatureFromNamedModule(m, n, &f); }},
        {"State", [&] { return GetStateOnNamedModule(m, n, &word); }},
        {"Climate", [&] { return GetTemperatureAndHumidityFromNamedModule(m, n, &f, &f); }},
        {"Read", [&] { return ReadDataFromNamedModule(m, n, buffer.data(), 16, 0); }},
        {"HeaterSet", [&] { return SetHeaterStateOnNamedModule(m, n, 1); }},
        {"BlinkSet", [&] { return SetLEDBlinkStateFromNamedModule(m, n, 1, 1, 100); }},
        {"ColourSet", [&] { return SetLEDBrightnessRGBFromNamedModule(m, n, 1, 1, 2, 3); }},
        {"StateSet", [&] { return SetStateOnNamedModule(m, n, 2); }},
        {"Write", [&] { return WriteDataToNamedModule(m, n, buffer.data(), 16, 0x8000); }},
    };
    for (const Case& c : cases) {
        // The difference is taken per call, so holds from the start and from earlier cases do not
        // count.
        const int before = lock->holds;
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(lock->holds - before, 1) << c.name;
    }
}

// A refused read returns 2 and a refused write 128, and neither may send the module anything.
TEST(AddressRanges, ThatWouldPassTheLastAddressAreRefusedWithoutTraffic) {
    struct Case {
        const char* name;
        bool write;
        unsigned length, address;
        int status;
    };
    TwoModules t; // module 0 is of level 2
    Bytes buffer(8192, 0x11);
    // Sixteen bytes from 0xFFFFFFF0 end exactly on 0xFFFFFFFF; one address higher they would pass
    // it. ReadHuge would wrap to a small sum in 32 bits, so a check on the wrapped sum would let
    // it through. A level 2 write is checked at its padded length: 16 bytes at 0xFFFFF100 are
    // refused though 3840 addresses remain, and at 0xFFFFF000 they fit in the remaining 4096.
    for (const Case c : {Case{"ReadToTheEnd", false, 16, 0xFFFFFFF0u, 0},
                         Case{"ReadPastTheEnd", false, 16, 0xFFFFFFF1u, 2},
                         Case{"ReadHuge", false, 0xFFFFFFFFu, 2, 2},
                         Case{"WritePastTheEnd", true, 16, 0xFFFFFFF1u, 128},
                         Case{"WritePaddedPastTheEnd", true, 16, 0xFFFFF100u, 128},
                         Case{"WritePaddedToTheEnd", true, 16, 0xFFFFF000u, 0}}) {
        // Emptied for each case, because accepted calls do leave requests in the log.
        t.a->clearLog();
        const int r = c.write ? WriteModuleData(buffer.data(), 0, c.length, c.address)
                              : ReadModuleData(buffer.data(), 0, c.length, c.address);
        EXPECT_EQ(r, c.status) << c.name;
        if (c.status != 0) {
            EXPECT_TRUE(t.a->requests().empty()) << c.name;
        }
        // Compared as a string, since comparing the two char pointers would compare addresses.
        if (c.name == std::string("ReadToTheEnd")) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 16), Bytes(16, 0xFF))
                << "the module's unbacked addresses read as erased";
        }
    }
}

TEST(ExportFrame, AModuleThatCannotBeOpenedGivesOneOrSixtyFour) {
    UsbcalPeer p;
    auto* m = p.plug(levelThree());
    p.start();
    p.app->destroyDeviceChangeListener(); // keep the stale entry listed
    // Unplugged only after the listener is gone, so index 0 still passes the range check and the
    // calls fail at opening the module.
    p.rack.unplug(m);
    Bytes buffer(16, 0xA5);
    unsigned short word = 0;
    EXPECT_EQ(ReadModuleData(buffer.data(), 0, 16, 0x8000), 1);
    // A write reports the failed opening as 64, where the other calls here that need the module
    // give 1.
    EXPECT_EQ(WriteModuleData(buffer.data(), 0, 16, 0x8000), 64);
    EXPECT_EQ(EraseSector(1, 0, 0), 1);
    EXPECT_EQ(SetState(1, 0, 0), 1);
    EXPECT_EQ(GetState(&word, 0, 0), 1);
    EXPECT_EQ(SetModuleHeaterState(1, 0), 1);
    unsigned short level = 0;
    EXPECT_EQ(GetModuleAPIRevision(&level, 0), 0) << "needs no request";
    EXPECT_EQ(level, 3);
}

TEST(ExportFrame, ResetAndCountNeedNoModule) {
    UsbcalPeer p;
    p.start();
    EXPECT_EQ(Reset(1, 2), 0);
    EXPECT_EQ(GetModuleCount(), 0);
    // From here the exports run with no library instance behind them, and must still return their
    // plain results.
    p.stop();
    EXPECT_EQ(GetModuleCount(), 0);
    EXPECT_EQ(SetState(1, 0, 0), 1) << "no instance: nothing to address";
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "SN000001"), -1);
}

} // namespace
