// The probe channel's calibration module end to end: the switch-state library on vexlink,
// a simulated module under kusbtmc whose switch changes what the simulated handheld
// analyzer's port 1 sees, the direction test with the module turned both ways, a calibration,
// a drift of the error box and the refresh from the module; and the operator's Cancel for a
// module, served by another process's bus, that never answers.

#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/VexaModule.h"
#include "sim/usbcal/ModuleBusServer.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/probe/support/ProbeOperator.h"
#include "tests/methods/probe/support/SimulatedModules.h"
#include "tests/methods/probe/support/TrekmodProbeChannel.h"
#include "tests/methods/probe/support/UsbcalSwitchLibrary.h"
#include "tests/usbcal/UsbcalPeer.h"
#include "usbcal/SocketModuleBus.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

TEST(UsbcalModuleProbe, TheModuleRefreshUndoesTheDriftThroughTheModuleLibrary) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        usbcaltest::UsbcalPeer modules;
        velloran::sim::CalibrationModule* module = modules.plug(usbcaltest::levelThree());
        ASSERT_NE(module, nullptr);
        modules.start();
        auto config = probetest::ProbeAnalyzer();
        config.probe.moduleFitted = true;
        config.probe.moduleTurned = turned;
        probetest::TrekmodProbeChannel t(config);
        probetest::BridgeModule(*module, t.peer.sim.server);
        probetest::UsbcalSwitchLibrary library;
        probetest::UseLibrary use(library);

        CProbe& probe = t.probe;
        probe.m_nRefreshStd = 3;
        t.Connect();
        ASSERT_TRUE(probe.m_module.IsSelected());
        EXPECT_EQ(probe.m_module.m_strModule, "Model: VX4420, S/N SN000001");
        EXPECT_EQ(probe.m_bModuleSideA, !turned);
        t.SetUp();
        EXPECT_EQ(module->switchState(), velloran::usbcal::kThruState);

        t.AirShortWater();
        ASSERT_TRUE(probe.Calibrate());
        const auto worst = [&] { return t.MeasureSample({25.0, -3.0}); };
        EXPECT_LT(worst(), 1e-4);
        t.Under("probe drift 0.04,-5e-12")();
        EXPECT_GT(worst(), 1e-2);
        module->clearLog();
        ASSERT_TRUE(probe.RefreshWithModule());
        int switches = 0;
        for (const auto& r : module->requests())
            switches += r.request == 1 && !(r.requestType & 0x80);
        EXPECT_EQ(switches, 5); // thru, open, short, load, thru
        EXPECT_EQ(module->switchState(), velloran::usbcal::kThruState);
        EXPECT_LT(worst(), 1e-4);
        // Auto refresh: every measurement first refreshes from the module.
        probe.m_bAutoRefresh = true;
        t.Under("probe drift 0.01,3e-12")();
        EXPECT_LT(worst(), 1e-4);
    }
}

// One module under kusbtmc in this process, reached as another process's over a local
// socket (the bus whose waits the operator can end), and the library's instance on it.
struct SocketModule {
    SocketModule() {
        module = rack.plug(usbcaltest::levelThree());
        app->start();
        velloran::usbcal::installApp(app);
    }
    ~SocketModule() { velloran::usbcal::installApp(nullptr); }

    usbcaltest::RuntimeFolder runtime;
    velloran::sim::ModuleRack rack;
    velloran::sim::CalibrationModule* module = nullptr;
    velloran::usbcal::KernelModuleBus served{rack.kernel()};
    std::string path = runtime.path + "/modules.sock";
    velloran::sim::ModuleBusServer server{served, path};
    velloran::usbcal::SocketModuleBus remote{path};
    std::shared_ptr<velloran::usbcal::VexadrvrApp> app =
        std::make_shared<velloran::usbcal::VexadrvrApp>(
            remote, velloran::usbcal::HardwareIds::testValues(),
            std::make_shared<velloran::usbcal::FileLock>());
};

// While it lives the module takes every request and answers none; the requests held are
// answered once it goes (on the server's threads, which may outlive it).
class Silence {
public:
    explicit Silence(velloran::sim::CalibrationModule& module)
        : module_(module), held_(std::make_shared<Held>()) {
        module_.onRequest([held = held_](const velloran::usb::SetupPacket&) {
            std::unique_lock lock(held->mutex);
            held->released.wait(lock, [&held] { return held->release; });
        });
    }
    ~Silence() {
        module_.onRequest({});
        {
            std::lock_guard lock(held_->mutex);
            held_->release = true;
        }
        held_->released.notify_all();
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    struct Held {
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
    };
    velloran::sim::CalibrationModule& module_;
    std::shared_ptr<Held> held_;
};

// The operator presses every Cancel offered, as soon as its window shows, while this lives;
// the time of the last press.
class CancelPresser {
public:
    explicit CancelPresser(velloran::op::ScriptedOperator& op)
        : state_(std::make_shared<State>(op)) {
        Arm(state_);
    }
    ~CancelPresser() { state_->alive = false; } // its queued action then ends the rounds
    CancelPresser(const CancelPresser&) = delete;
    CancelPresser& operator=(const CancelPresser&) = delete;

    std::chrono::steady_clock::time_point Pressed() const { return state_->pressed; }
    int Presses() const { return state_->presses; }

private:
    struct State {
        explicit State(velloran::op::ScriptedOperator& o) : op(o) {}
        velloran::op::ScriptedOperator& op;
        bool alive = true;
        std::chrono::steady_clock::time_point pressed{};
        int presses = 0;
    };
    static void Arm(std::shared_ptr<State> state) {
        velloran::op::ScriptedOperator& op = state->op;
        op.OnPump([state] {
            if (!state->alive)
                return;
            for (int i = 0; i < state->op.WindowCount(); ++i) {
                const auto& w = state->op.Window(i);
                if (w.alive && w.visible && w.cancelVisible && !w.cancelPressed) {
                    state->op.PressCancel(i);
                    state->pressed = std::chrono::steady_clock::now();
                    ++state->presses;
                }
            }
            Arm(state);
        });
    }
    std::shared_ptr<State> state_;
};

TEST(UsbcalModuleProbe, CancelEndsTheWaitForAModuleThatNeverAnswers) {
    SocketModule m;
    ASSERT_NE(m.module, nullptr);
    probetest::UsbcalSwitchLibrary library;
    probetest::UseLibrary use(library);
    probetest::ProbeOperator who;
    CVexaModule vexa;
    ASSERT_TRUE(vexa.Detect({}));
    ASSERT_TRUE(vexa.IsSelected());
    ASSERT_TRUE(vexa.SetOnePortState(0, 0, {}));
    ASSERT_EQ(m.module->switchState(), velloran::usbcal::onePortState(0, 0));
    EXPECT_EQ(who.op.WindowCount(), 0) << "no window while the module answers";
    {
        Silence silence(*m.module);
        CancelPresser cancel(who.op);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(vexa.SetThruState(0, 1, {})) << "the switch was given up";
        const auto end = std::chrono::steady_clock::now();
        ASSERT_EQ(who.op.WindowCount(), 1);
        const auto& window = who.op.Window(0);
        EXPECT_EQ(window.title, "Vexa Check");
        EXPECT_EQ(window.text, "Waiting for the Vexa module...");
        EXPECT_FALSE(window.alive) << "closed when the operation ends";
        ASSERT_EQ(cancel.Presses(), 1);
        // Offered after a second of silence; after the press, at most a slice: not the two
        // minutes an answer is given.
        EXPECT_GE(cancel.Pressed() - t0, std::chrono::milliseconds(1000));
        EXPECT_LT(end - cancel.Pressed(), std::chrono::milliseconds(700));
        EXPECT_EQ(m.module->switchState(), velloran::usbcal::onePortState(0, 0)) << "not switched";
    }
    // Answering again: the next switch goes through without a window.
    EXPECT_TRUE(vexa.SetThruState(0, 1, {}));
    EXPECT_EQ(m.module->switchState(), velloran::usbcal::kThruState);
    EXPECT_EQ(who.op.WindowCount(), 1);
}

// A refresh from a module that stops answering, given up by the operator, keeps the
// calibration it would have replaced; once the module answers again the refresh works.
TEST(UsbcalModuleProbe, ARefreshGivenUpForASilentModuleKeepsTheCalibration) {
    SocketModule m;
    ASSERT_NE(m.module, nullptr);
    auto config = probetest::ProbeAnalyzer();
    config.probe.moduleFitted = true;
    probetest::TrekmodProbeChannel t(config);
    probetest::BridgeModule(*m.module, t.peer.sim.server);
    probetest::UsbcalSwitchLibrary library;
    probetest::UseLibrary use(library);
    probetest::ProbeOperator& who = t.who;
    CProbe& probe = t.probe;
    probe.m_nRefreshStd = 3;
    t.Connect();
    ASSERT_TRUE(probe.m_module.IsSelected());
    t.SetUp();
    t.AirShortWater();
    ASSERT_TRUE(probe.Calibrate());
    const auto worst = [&] { return t.MeasureSample({25.0, -3.0}); };
    t.Under("probe drift 0.04,-5e-12")();
    const double drifted = worst();
    EXPECT_GT(drifted, 1e-2);
    const CData ed = probe.m_ed, es = probe.m_es, er = probe.m_er;
    {
        Silence silence(*m.module);
        CancelPresser cancel(who.op);
        EXPECT_FALSE(probe.RefreshWithModule());
        EXPECT_GE(cancel.Presses(), 1);
    }
    ASSERT_FALSE(who.op.Messages().empty());
    EXPECT_NE(who.op.Messages().back().text.find("The previous calibration is kept."),
              std::string::npos)
        << who.op.Messages().back().text;
    ASSERT_EQ(probe.m_ed.GetSize(), ed.GetSize());
    for (int i = 0; i < ed.GetSize(); ++i) {
        EXPECT_EQ(probe.m_ed[i].re, ed[i].re);
        EXPECT_EQ(probe.m_es[i].im, es[i].im);
        EXPECT_EQ(probe.m_er[i].re, er[i].re);
    }
    EXPECT_NEAR(worst(), drifted, 1e-9) << "the drifted calibration still in force";
    ASSERT_TRUE(probe.RefreshWithModule());
    EXPECT_LT(worst(), 1e-4);
}

// A refresh from a module that does not switch fails, saying so, and keeps the calibration:
// one whose switch no longer reaches the path (open, short and load read alike), and one that
// refuses a switch. Once the module switches again the refresh works.
TEST(UsbcalModuleProbe, ARefreshFromAModuleThatDoesNotSwitchFailsAndKeepsTheCalibration) {
    usbcaltest::UsbcalPeer modules;
    velloran::sim::CalibrationModule* module = modules.plug(usbcaltest::levelThree());
    ASSERT_NE(module, nullptr);
    modules.start();
    auto config = probetest::ProbeAnalyzer();
    config.probe.moduleFitted = true;
    probetest::TrekmodProbeChannel t(config);
    probetest::BridgeModule(*module, t.peer.sim.server);
    probetest::UsbcalSwitchLibrary library;
    probetest::UseLibrary use(library);
    CProbe& probe = t.probe;
    probe.m_nRefreshStd = 3;
    t.Connect();
    ASSERT_TRUE(probe.m_module.IsSelected());
    t.SetUp();
    t.AirShortWater();
    ASSERT_TRUE(probe.Calibrate());
    const auto worst = [&] { return t.MeasureSample({25.0, -3.0}); };
    t.Under("probe drift 0.04,-5e-12")();
    const double drifted = worst();
    ASSERT_GT(drifted, 1e-2);
    const CData ed = probe.m_ed;
    const auto kept = [&] {
        ASSERT_EQ(probe.m_ed.GetSize(), ed.GetSize());
        for (int i = 0; i < ed.GetSize(); ++i)
            EXPECT_EQ(probe.m_ed[i].re, ed[i].re) << i;
        EXPECT_NEAR(worst(), drifted, 1e-9) << "the drifted calibration still in force";
    };
    const auto lastMessage = [&] {
        return t.who.op.Messages().empty() ? std::string() : t.who.op.Messages().back().text;
    };

    module->onSwitch({}); // the path behind the module stays as it is
    EXPECT_FALSE(probe.RefreshWithModule());
    EXPECT_NE(lastMessage().find("the module did not switch"), std::string::npos) << lastMessage();
    kept();

    probetest::BridgeModule(*module, t.peer.sim.server);
    // The refresh's first switch (to thru) is taken; the one to open is refused.
    int switches = 0;
    module->onRequest([&](const velloran::usb::SetupPacket& r) {
        if (r.request == 1 && !(r.requestType & 0x80) && ++switches == 2)
            module->refuseNext(1);
    });
    EXPECT_FALSE(probe.RefreshWithModule());
    module->onRequest({});
    EXPECT_NE(lastMessage().find("did not take a switch"), std::string::npos) << lastMessage();
    kept();

    ASSERT_TRUE(probe.RefreshWithModule());
    EXPECT_LT(worst(), 1e-4);
}

} // namespace
