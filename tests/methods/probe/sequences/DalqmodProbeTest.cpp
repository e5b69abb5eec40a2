// The probe channel over the mnemonic analyzer's module (Dalqmod), over HiSLIP, against the
// simulator's probe fixture: an air/short/water calibration, the sample's permittivity, and
// the refresh by one standard after the error box drifts; with the channel's averaging count
// on the analyzer, each standard and the sample a fresh average of their own.

#include "instruments/core/ModuleClassIds.h"
#include "instruments/dalqmod/Dalqmod.h"
#include "instruments/dalqmod/DalqmodModule.h"
#include "methods/probe/channel/Probe.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"
#include "tests/methods/probe/support/ProbeOperator.h"

#include <complex>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using cplx = std::complex<double>;

// A type-0 channel on the simulated analyzer, its sweep 300 MHz to 3 GHz in 11 points set up
// with `averages`.
struct DalqmodChannel {
    explicit DalqmodChannel(int averages)
        : m(DalqmodInfo(), [] {
              auto config = velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM0001 7.74");
              config.probe.fitted = true;
              config.probe.probeType = 0;
              return config;
          }()) {
        EXPECT_EQ(m.meas->OpenCardInst(), 0);
        probe.SetDocument(&host);
        probe.SetChannelNumber(1);
        probe.m_nProbeType = 0;
        probe.m_nAverages = averages;
        probe.SetStartFrequency(300e6);
        probe.SetStopFrequency(3e9);
        probe.SetNumPoints(11);
        probe.SetInstrument(m.meas);
        probe.InitInstrument();
        probe.SetUpInstrument();
        probe.CloseStatusDialog();
    }
    std::function<void()> Control(std::string line) {
        return [this, line] {
            const std::string answer = m.sim.with([&](auto&, velloran::sim::Analyzer& a) {
                return velloran::sim::probeControl(a.config().probe, line);
            });
            EXPECT_EQ(answer, "OK") << line;
        };
    }
    int AnalyzerAverages() {
        return m.sim.with([](auto&, velloran::sim::Analyzer& a) { return a.state().averageCount; });
    }
    bool CalibrateAirShortWater() {
        who.Measure(Control("probe air"));
        who.Measure(Control("probe short"));
        who.Measure(Control("probe water 25"));
        who.Measure();
        return probe.Calibrate();
    }
    // The worst relative error of a measurement of 15 - j1.2 over the sweep.
    double Worst() {
        const cplx sample(15.0, -1.2);
        Control("probe epsilon 15,-1.2")();
        EXPECT_TRUE(probe.Measure(false));
        double w = 0;
        EXPECT_EQ(probe.m_result.GetSize(), 11);
        for (int i = 0; i < probe.m_result.GetSize(); ++i)
            w = std::max(w, std::abs(cplx(probe.m_result[i].re, -probe.m_result[i].im) - sample) /
                                std::abs(sample));
        return w;
    }

    velloran::testing::MeasOnPeer<CDalqmod> m;
    probetest::ProbeOperator who;
    probetest::TestProbeHost host{std::string(velloran::instruments::kDalqmodClsid)};
    CProbe probe;
};

TEST(DalqmodProbe, AirShortWaterCalibrationMeasurementAndRefresh) {
    DalqmodChannel c(1);
    EXPECT_EQ(c.probe.m_freqs.GetSize(), 11);
    // The preset's running average of 64 would mix each standard with the one before; the
    // channel's averaging count of 1 reaches the analyzer with its sweep.
    EXPECT_EQ(c.AnalyzerAverages(), 1);
    ASSERT_TRUE(c.CalibrateAirShortWater());
    EXPECT_LT(c.Worst(), 1e-4);
    c.Control("probe drift 0.02,6e-12")();
    EXPECT_GT(c.Worst(), 1e-2);
    c.probe.m_nRefreshStd = 0; // air
    c.who.Measure(c.Control("probe air"));
    ASSERT_TRUE(c.probe.RefreshCalibration());
    EXPECT_LT(c.Worst(), 1e-4);
    EXPECT_TRUE(c.who.unscripted.empty());
}

// An averaging count above 1 is the analyzer's, and every reading restarts and completes its
// average: nothing of the standard before it is in a standard, nor of water in the sample.
TEST(DalqmodProbe, TheChannelsAveragingIsTheAnalyzersAndEachReadingAveragesAlone) {
    DalqmodChannel c(4);
    EXPECT_EQ(c.AnalyzerAverages(), 4);
    ASSERT_TRUE(c.CalibrateAirShortWater());
    EXPECT_LT(c.Worst(), 1e-4);
    EXPECT_TRUE(c.who.unscripted.empty());
}

} // namespace
