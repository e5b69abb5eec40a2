// The probe channel over the mnemonic analyzer's module (Dalqmod), over HiSLIP, against the
// simulator's probe fixture: an air/short/water calibration, the sample's permittivity, and
// the refresh by one standard after the error box drifts.

#include "instruments/core/ModuleClassIds.h"
#include "instruments/dalqmod/Dalqmod.h"
#include "instruments/dalqmod/DalqmodModule.h"
#include "methods/probe/channel/Probe.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"
#include "tests/methods/probe/support/ProbeOperator.h"

#include <complex>
#include <gtest/gtest.h>
#include <string>

namespace {

using cplx = std::complex<double>;

TEST(DalqmodProbe, AirShortWaterCalibrationMeasurementAndRefresh) {
    auto config = velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM0001 7.74");
    config.probe.fitted = true;
    config.probe.probeType = 0;
    velloran::testing::MeasOnPeer<CDalqmod> m(DalqmodInfo(), config);
    ASSERT_EQ(m.meas->OpenCardInst(), 0);
    auto control = [&](std::string line) {
        return [&m, line] {
            const std::string answer = m.sim.with([&](auto&, velloran::sim::Analyzer& a) {
                return velloran::sim::probeControl(a.config().probe, line);
            });
            EXPECT_EQ(answer, "OK") << line;
        };
    };
    probetest::ProbeOperator who;
    probetest::TestProbeHost host{std::string(velloran::instruments::kDalqmodClsid)};
    CProbe probe;
    probe.SetDocument(&host);
    probe.SetChannelNumber(1);
    probe.m_nProbeType = 0;
    probe.SetStartFrequency(300e6);
    probe.SetStopFrequency(3e9);
    probe.SetNumPoints(11);
    probe.SetInstrument(m.meas);
    probe.InitInstrument();
    probe.SetUpInstrument();
    probe.CloseStatusDialog();
    EXPECT_EQ(probe.m_freqs.GetSize(), 11);
    // The driver's preset leaves averaging on, and each single sweep adds to the running mean:
    // changing what is under the probe would mix two materials. This analyzer averages nothing.
    m.sim.with([](auto&, velloran::sim::Analyzer& a) {
        a.state().averageCount = 1;
        return 0;
    });

    who.Measure(control("probe air"));
    who.Measure(control("probe short"));
    who.Measure(control("probe water 25"));
    who.Measure();
    ASSERT_TRUE(probe.Calibrate());

    const cplx sample(15.0, -1.2);
    auto worst = [&] {
        control("probe epsilon 15,-1.2")();
        EXPECT_TRUE(probe.Measure(false));
        double w = 0;
        EXPECT_EQ(probe.m_result.GetSize(), 11);
        for (int i = 0; i < probe.m_result.GetSize(); ++i)
            w = std::max(w, std::abs(cplx(probe.m_result[i].re, -probe.m_result[i].im) - sample) /
                                std::abs(sample));
        return w;
    };
    EXPECT_LT(worst(), 1e-4);
    control("probe drift 0.02,6e-12")();
    EXPECT_GT(worst(), 1e-2);
    probe.m_nRefreshStd = 0; // air
    who.Measure(control("probe air"));
    ASSERT_TRUE(probe.RefreshCalibration());
    EXPECT_LT(worst(), 1e-4);
    EXPECT_TRUE(who.unscripted.empty());
}

} // namespace
