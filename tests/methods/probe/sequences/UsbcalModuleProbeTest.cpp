// The probe channel's calibration module end to end: the switch-state library on vexlink,
// a simulated module under kusbtmc whose switch changes what the simulated handheld
// analyzer's port 1 sees, the direction test with the module turned both ways, a calibration,
// a drift of the error box and the refresh from the module.

#include "methods/probe/channel/Probe.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/probe/support/ProbeOperator.h"
#include "tests/methods/probe/support/SimulatedModules.h"
#include "tests/methods/probe/support/UsbcalSwitchLibrary.h"
#include "tests/usbcal/UsbcalPeer.h"

#include <complex>
#include <gtest/gtest.h>

namespace {

using cplx = std::complex<double>;

TEST(UsbcalModuleProbe, TheModuleRefreshUndoesTheDriftThroughTheModuleLibrary) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        usbcaltest::UsbcalPeer modules;
        velloran::sim::CalibrationModule* module = modules.plug(usbcaltest::levelThree());
        ASSERT_NE(module, nullptr);
        modules.start();
        velloran::sim::AnalyzerConfig config;
        config.identification = "Trekla,T4451A,SIM0001,1.0";
        config.probe.fitted = true;
        config.probe.moduleFitted = true;
        config.probe.moduleTurned = turned;
        trektest::TrekmodPeer sim(config);
        probetest::BridgeModule(*module, sim.sim.server);
        probetest::UsbcalSwitchLibrary library;
        probetest::UseLibrary use(library);

        probetest::ProbeOperator who;
        probetest::TestProbeHost host;
        CProbe probe;
        probe.SetDocument(&host);
        probe.SetChannelNumber(1);
        probe.m_nRefreshStd = 3;
        probe.SetStartFrequency(300e6);
        probe.SetStopFrequency(3e9);
        probe.SetNumPoints(11);
        probe.SetInstrument(sim.meas);
        probe.InitInstrument();
        ASSERT_TRUE(probe.m_module.IsSelected());
        EXPECT_EQ(probe.m_module.m_strModule, "Model: VX4420, S/N SN000001");
        EXPECT_EQ(probe.m_bModuleSideA, !turned);
        probe.SetUpInstrument();
        probe.CloseStatusDialog();
        EXPECT_EQ(module->switchState(), velloran::usbcal::kThruState);

        auto under = [&](std::string line) {
            return [&sim, line] {
                sim.analyzer([&](velloran::sim::Analyzer& a) {
                    return velloran::sim::probeControl(a.config().probe, line);
                });
            };
        };
        probe.m_nCalType = 1;
        who.Measure(under("probe air"));
        who.Measure(under("probe short"));
        who.Measure(under("probe water 25"));
        who.Measure();
        ASSERT_TRUE(probe.Calibrate());
        const cplx sample(25.0, -3.0);
        auto worst = [&] {
            under("probe epsilon 25,-3")();
            EXPECT_TRUE(probe.Measure(false));
            double w = 0;
            for (int i = 0; i < probe.m_result.GetSize(); ++i)
                w = std::max(w, std::abs(cplx(probe.m_result[i].re, -probe.m_result[i].im) -
                                         sample) /
                                    std::abs(sample));
            return w;
        };
        EXPECT_LT(worst(), 1e-4);
        under("probe drift 0.04,-5e-12")();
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
        under("probe drift 0.01,3e-12")();
        EXPECT_LT(worst(), 1e-4);
    }
}

} // namespace
