// The switch-state library on simulated calibration modules under kusbtmc: the module count,
// the names read from module memory, the states each call sends, and what it refuses.

#include "tests/usbcal/UsbcalPeer.h"
#include "usbcal/switchstate/SwitchStates.h"
#include "usbcal/switchstate/switchstate.h"

#include <mutex>

using namespace usbcaltest;

namespace {

// Puts a level 3 module at index 0 and a level 2 module at index 1, both plugged in before start()
// so that the first enumeration lists them. The second gets its own model and serial, so a test
// that mixes up the indexes fails.
struct TwoModules {
    TwoModules() {
        a = p.plug(levelThree());
        Identity other = levelTwo();
        other.model = "VX9000,Kit";
        other.serial = "SN000002";
        b = p.plug(other);
        p.start();
    }
    UsbcalPeer p;
    sim::CalibrationModule* a;
    sim::CalibrationModule* b;
};

TEST(SwitchState, CountsAndNamesTheModules) {
    TwoModules t;
    EXPECT_EQ(GetNumberOfVexaModules(), 2);
    char model[512], serial[512];
    ASSERT_EQ(GetVexaModuleModelSerialNumbers(model, serial, 0), 0);
    EXPECT_STREQ(model, "VX4420"); // stored as "VX4420,Cal Module"
    EXPECT_STREQ(serial, "SN000001");
    ASSERT_EQ(GetVexaModuleModelSerialNumbers(model, serial, 1), 0);
    EXPECT_STREQ(model, "VX9000");
    EXPECT_STREQ(serial, "SN000002");
    // Index 2 is one past the end. Besides returning 1, the call must empty the model text, which
    // still holds "VX9000" from the call before.
    EXPECT_EQ(GetVexaModuleModelSerialNumbers(model, serial, 2), 1);
    EXPECT_STREQ(model, "");
    EXPECT_EQ(GetVexaModuleModelSerialNumbers(nullptr, serial, 0), 1);
}

TEST(SwitchState, WithoutModulesThereAreNone) {
    UsbcalPeer p;
    p.start();
    EXPECT_EQ(GetNumberOfVexaModules(), 0);
    // Ports 0 and 1 form a valid thru pair, so the refusal here comes from the missing module and
    // not from the arguments.
    EXPECT_EQ(SetVexaThruState(0, 1, 0), 1);
}

TEST(SwitchState, EachCallSendsItsStateToItsModule) {
    struct Case {
        int port, standard;
        std::uint16_t word;
    };
    TwoModules t;
    t.a->clearLog(); // enumeration set each module's stored default state
    std::mutex m;
    std::vector<std::uint16_t> seen;
    t.b->onSwitch([&](std::uint16_t w) {
        std::lock_guard lock(m);
        seen.push_back(w);
    });
    // The word carries the port in its upper hex digit and the standard plus one in its lower:
    // port 1 with standard 2 gives 0x13.
    for (const Case c : {Case{0, 0, 0x01}, Case{0, 1, 0x02}, Case{0, 2, 0x03}, Case{1, 0, 0x11},
                         Case{1, 1, 0x12}, Case{1, 2, 0x13}}) {
        EXPECT_EQ(SetVexaOnePortState(c.port, c.standard, 1), 0);
        EXPECT_EQ(t.b->switchState(), c.word);
        const auto state = usbcal::decodeSwitchState(c.word);
        ASSERT_TRUE(state.has_value());
        EXPECT_FALSE(state->thru);
        EXPECT_EQ(state->side, c.port);
        EXPECT_EQ(state->standard, c.standard);
    }
    // Both port orders stand for the same path, so each sends the thru word and the recorded list
    // ends with 0x05 twice.
    EXPECT_EQ(SetVexaThruState(0, 1, 1), 0);
    EXPECT_EQ(t.b->switchState(), usbcal::kThruState);
    EXPECT_EQ(SetVexaThruState(1, 0, 1), 0);
    EXPECT_TRUE(usbcal::decodeSwitchState(t.b->switchState())->thru);
    {
        std::lock_guard lock(m);
        // switchState() shows only the latest word; the full list also proves that no call sent an
        // extra or intermediate state.
        EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x05,
                                                    0x05}));
    }
    // The other module was never switched.
    for (const auto& r : vendorRequests(*t.a))
        EXPECT_NE(r.request, 1) << r;
}

TEST(SwitchState, ArgumentsItDoesNotKnowAreRefusedWithoutTraffic) {
    TwoModules t;
    t.a->clearLog();
    // Each pair has one value just outside its range (ports 0 to 1, standards 0 to 2) while the
    // module index is valid.
    for (const auto& [port, standard] : std::vector<std::pair<int, int>>{{2, 0}, {-1, 0}, {0, 3},
                                                                          {0, -1}})
        EXPECT_EQ(SetVexaOnePortState(port, standard, 0), 1) << port << " " << standard;
    // A thru path needs two different ports, so a port paired with itself is refused like one out
    // of range.
    EXPECT_EQ(SetVexaThruState(0, 0, 0), 1);
    EXPECT_EQ(SetVexaThruState(1, 2, 0), 1);
    // This must precede the calls below, because the last of them does send a request to this
    // module.
    EXPECT_TRUE(t.a->requests().empty());
    EXPECT_EQ(SetVexaOnePortState(0, 0, 2), 1); // no such module
    // 0x0004 lies between the last one-port word of port 0 and the thru word. 0x0101 has a valid
    // low byte, so it shows that the upper byte is checked too.
    EXPECT_FALSE(usbcal::decodeSwitchState(0x0004).has_value());
    EXPECT_FALSE(usbcal::decodeSwitchState(0x0101).has_value());
    // A module that refuses the switch: vexlink's status.
    t.a->refuseNext(1);
    // The arguments are valid here, and the status 8 keeps a failed request distinct from the 1 of
    // a refused argument.
    EXPECT_EQ(SetVexaOnePortState(0, 1, 0), 8);
}

} // namespace
