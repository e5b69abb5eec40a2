// One served module through a sequence of sessions, as a simulator meets them: a session that
// names and switches the module and leaves between asking for a chunk of its memory and
// reading it, then sessions that only start and end, then one that names, switches and reads
// the module again. Every later session reads its own bytes, gets the module's stored default
// state, and each switch it makes is the module's state.
#include "sim/usbcal/ModuleBusServer.h"
#include "tests/usbcal/UsbcalPeer.h"
#include "usbcal/Device.h"
#include "usbcal/DriverWrapper.h"
#include "usbcal/SocketModuleBus.h"
#include "usbcal/switchstate/SwitchStates.h"
#include "usbcal/switchstate/switchstate.h"

using namespace usbcaltest;

namespace {

// The memory read's requests (vendor, to the interface): set the address, ask for a chunk.
constexpr std::uint8_t kToInterface = 0x41, kSetAddress = 4, kReadChunk = 2;

// A process's library on the served module: its own connections, enumerated at its start.
struct Session {
    explicit Session(const std::string& socket) : bus(socket) {
        app->start();
        usbcal::installApp(app);
    }
    ~Session() { usbcal::installApp(nullptr); }
    usbcal::SocketModuleBus bus;
    std::shared_ptr<usbcal::VexadrvrApp> app = std::make_shared<usbcal::VexadrvrApp>(
        bus, usbcal::HardwareIds::testValues(), std::make_shared<usbcal::FileLock>());
};

void expectNamed(const char* when) {
    SCOPED_TRACE(when);
    char model[512], serial[512];
    EXPECT_EQ(GetVexaModuleModelSerialNumbers(model, serial, 0), 0);
    EXPECT_STREQ(model, "VX4420");
    EXPECT_STREQ(serial, "SN000001");
}

TEST(ModuleSessions, AModuleServesEverySessionAfterOneThatLeftMidRead) {
    RuntimeFolder runtime;
    sim::ModuleRack rack;
    sim::CalibrationModule* module = rack.plug(levelThree());
    ASSERT_NE(module, nullptr);
    usbcal::KernelModuleBus served{rack.kernel()};
    const std::string socket = runtime.path + "/modules.sock";
    sim::ModuleBusServer server{served, socket};

    {
        Session first(socket);
        ASSERT_EQ(GetNumberOfVexaModules(), 1);
        expectNamed("first session");
        for (int standard : {0, 1, 2})
            EXPECT_EQ(SetVexaOnePortState(0, standard, 0), 0);
        EXPECT_EQ(SetVexaThruState(0, 1, 0), 0);
        // Its end comes between asking for a chunk and reading it.
        const auto members = first.bus.members(2);
        ASSERT_EQ(members.size(), 1u);
        usbcal::Device d(members[0].path, 2, usbcal::makeDriverWrapper(2), first.bus);
        d.setProtocol(true, true, "0260");
        ASSERT_TRUE(d.open());
        ASSERT_TRUE(d.controlRequest(kToInterface, nullptr, kSetAddress, 0, 240, 0));
        ASSERT_TRUE(d.controlRequest(kToInterface, nullptr, kReadChunk, 20, 0, 0));
    }
    for (int i = 0; i < 2; ++i) {
        module->setMemory(0x3000, {0x12, 0x00}); // short B as the stored default
        Session started(socket);
        EXPECT_EQ(GetNumberOfVexaModules(), 1);
        EXPECT_EQ(module->switchState(), 0x0012) << "each start applies the stored default";
        module->setMemory(0x3000, {0x05, 0x00});
    }
    Session last(socket);
    EXPECT_EQ(module->switchState(), usbcal::kThruState);
    expectNamed("last session");
    struct Step {
        int side, standard; // standard -1: thru
    };
    for (const Step s : {Step{0, 0}, Step{0, 1}, Step{0, 2}, Step{1, 0}, Step{0, -1}}) {
        SCOPED_TRACE(s.standard);
        EXPECT_EQ(s.standard < 0 ? SetVexaThruState(0, 1, 0)
                                 : SetVexaOnePortState(s.side, s.standard, 0),
                  0);
        EXPECT_EQ(module->switchState(),
                  s.standard < 0 ? usbcal::kThruState : usbcal::onePortState(s.side, s.standard));
    }
}

TEST(ModuleSessions, ASwitchTheModuleTookButDidNotMakeIsRefused) {
    UsbcalPeer modules;
    sim::CalibrationModule* module = modules.plug(levelThree());
    ASSERT_NE(module, nullptr);
    modules.start();
    ASSERT_EQ(SetVexaOnePortState(0, 1, 0), 0);
    module->setStuck(true); // a relay that no longer moves
    EXPECT_EQ(SetVexaOnePortState(0, 2, 0), 8);
    EXPECT_EQ(SetVexaThruState(0, 1, 0), 8);
    EXPECT_EQ(module->switchState(), usbcal::onePortState(0, 1));
    module->setStuck(false);
    EXPECT_EQ(SetVexaThruState(0, 1, 0), 0);
}

} // namespace
