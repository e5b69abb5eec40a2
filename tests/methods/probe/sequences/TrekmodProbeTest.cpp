// The probe channel over the handheld analyzers' module (Trekmod), over a real loopback link,
// against the simulator's probe fixture: full calibrations of every type, then the
// permittivity of a sample the simulator holds, computed by the simulator's own probe model;
// after the error box drifts, the refreshes by one standard and by the calibration module.

#include "instruments/core/ModuleClassIds.h"
#include "methods/probe/channel/Probe.h"
#include "sim/vna/ProbeAperture.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/probe/support/ProbeOperator.h"
#include "tests/methods/probe/support/SimulatedModules.h"

#include <complex>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using probetest::ProbeOperator;
using probetest::TestProbeHost;
using cplx = std::complex<double>;

constexpr double kBound = 1e-4; // relative error of a calibrated result

// A handheld of the series that uses an outside calibration module.
velloran::sim::AnalyzerConfig ProbeAnalyzer(int probeType) {
    velloran::sim::AnalyzerConfig c;
    c.identification = "Trekla,T4451A,SIM0001,1.0";
    c.probe.fitted = true;
    c.probe.probeType = probeType;
    return c;
}

class TrekmodProbe {
public:
    explicit TrekmodProbe(int probeType, velloran::sim::AnalyzerConfig config)
        : peer(std::move(config)) {
        probe.SetDocument(&host);
        probe.SetChannelNumber(1);
        probe.m_nProbeType = probeType;
        probe.SetStartFrequency(300e6);
        probe.SetStopFrequency(3e9);
        probe.SetNumPoints(11);
        probe.SetInstrument(peer.meas);
        probe.InitInstrument();
        probe.SetUpInstrument();
        probe.CloseStatusDialog();
    }
    explicit TrekmodProbe(int probeType) : TrekmodProbe(probeType, ProbeAnalyzer(probeType)) {}

    // Tells the simulator what is under the probe now.
    std::function<void()> Under(std::string line) {
        return [this, line] { EXPECT_EQ(Control(line), "OK") << line; };
    }
    std::string Control(const std::string& line) {
        return peer.analyzer([&](velloran::sim::Analyzer& a) {
            return velloran::sim::probeControl(a.config().probe, line);
        });
    }
    // The largest relative error of the channel's result against eps (e' - j e'').
    double WorstError(cplx eps) const {
        double worst = 0.0;
        const CData& r = probe.m_result;
        EXPECT_EQ(r.GetSize(), 11);
        for (int i = 0; i < r.GetSize(); ++i) {
            const cplx got(r[i].re, -r[i].im);
            worst = std::max(worst, std::abs(got - eps) / std::abs(eps));
        }
        return worst;
    }
    double MeasureSample(cplx eps) {
        EXPECT_EQ(Control("probe epsilon " + std::to_string(eps.real()) + "," +
                          std::to_string(eps.imag())),
                  "OK");
        EXPECT_TRUE(probe.Measure(false));
        return WorstError(eps);
    }

    ProbeOperator who;
    TestProbeHost host;
    trektest::TrekmodPeer peer;
    CProbe probe;
};

void AirShortWater(TrekmodProbe& t) {
    t.probe.m_nCalType = 1;
    t.who.Measure(t.Under("probe air"));
    t.who.Measure(t.Under("probe short"));
    t.who.Measure(t.Under("probe water 25"));
    t.who.Measure();
}

TEST(TrekmodProbe, AirShortWaterCalibrationOfEveryProbeTypeGivesTheSample) {
    for (int type = 0; type <= 3; ++type) {
        SCOPED_TRACE(type);
        TrekmodProbe t(type);
        AirShortWater(t);
        ASSERT_TRUE(t.probe.Calibrate());
        EXPECT_TRUE(t.probe.m_bCalibrated);
        EXPECT_EQ(t.who.Left(), 0u);
        EXPECT_LT(t.MeasureSample({20.0, -2.0}), kBound);
        EXPECT_LT(t.MeasureSample({5.0, -0.3}), kBound);
        EXPECT_TRUE(t.who.unscripted.empty());
        EXPECT_TRUE(t.peer.analyzerErrors().empty());
    }
}

TEST(TrekmodProbe, LoadAirShortCalibration) {
    TrekmodProbe t(1);
    t.probe.m_nCalType = 0;
    t.who.Measure(t.Under("probe load"));
    t.who.Measure(t.Under("probe air"));
    t.who.Measure(t.Under("probe short"));
    t.who.Measure();
    ASSERT_TRUE(t.probe.Calibrate());
    EXPECT_LT(t.MeasureSample({12.0, -1.5}), kBound);
}

TEST(TrekmodProbe, UserStandardsFromTableFiles) {
    TempDir dir;
    // Three liquids, each a Debye relaxation; their tables hold the frequencies of the sweep.
    struct Liquid {
        double epsS, epsInf, tau;
    };
    const Liquid liquids[] = {{1.0, 1.0, 0.0}, {33.0, 5.0, 50e-12}, {60.0, 8.0, 20e-12}};
    TrekmodProbe t(1);
    for (int k = 0; k < 3; ++k) {
        const auto path = dir.path() / ("std" + std::to_string(k + 1) + ".prn");
        std::ofstream out(path);
        out.precision(17);
        out << "Freq e' e''\n";
        for (int i = 0; i < t.probe.m_freqs.GetSize(); ++i) {
            const double f = t.probe.m_freqs[i];
            const cplx e = velloran::sim::debyePermittivity(f, liquids[k].epsS, liquids[k].epsInf,
                                                            liquids[k].tau);
            out << f << " " << e.real() << " " << -e.imag() << "\n";
        }
        out.close();
        t.probe.m_nStdModel[static_cast<std::size_t>(k)] = 3;
        t.probe.m_userStd[static_cast<std::size_t>(k)].SetFileDeferred(path.string());
        t.probe.m_strStdLabel[static_cast<std::size_t>(k)] = "liquid " + std::to_string(k + 1);
    }
    t.probe.m_nCalType = 2;
    for (const Liquid& l : liquids) {
        char line[100];
        std::snprintf(line, sizeof line, "probe debye %.17g,%.17g,%.17g", l.epsS, l.epsInf, l.tau);
        t.who.Measure(t.Under(line));
    }
    t.who.Measure();
    ASSERT_TRUE(t.probe.Calibrate());
    EXPECT_EQ(t.who.prompts.at(1), "Insert the probe into liquid 2");
    EXPECT_EQ(t.probe.m_userStd[2].m_tableFreqs.GetSize(), 11);
    EXPECT_LT(t.MeasureSample({20.0, -2.0}), kBound);
}

TEST(TrekmodProbe, ARefreshByOneStandardUndoesTheDrift) {
    TrekmodProbe t(1);
    AirShortWater(t);
    ASSERT_TRUE(t.probe.Calibrate());
    const cplx sample(20.0, -2.0);
    ASSERT_LT(t.MeasureSample(sample), kBound);
    EXPECT_EQ(t.Control("probe drift 0.03,8e-12"), "OK");
    EXPECT_GT(t.MeasureSample(sample), 100 * kBound);
    t.probe.m_nRefreshStd = 1; // the shorting block
    t.who.Measure(t.Under("probe short"));
    ASSERT_TRUE(t.probe.RefreshCalibration());
    EXPECT_EQ(t.who.prompts.back(), "Connect the shorting block to the probe.");
    EXPECT_LT(t.MeasureSample(sample), kBound);
}

TEST(TrekmodProbe, ARefreshByTheModuleUndoesTheDrift) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        auto config = ProbeAnalyzer(1);
        config.probe.moduleFitted = true;
        config.probe.moduleTurned = turned;
        ProbeOperator who;
        TestProbeHost host;
        trektest::TrekmodPeer sim(config);
        // The module library is in place before the channel meets its analyzer.
        probetest::FixtureModuleLibrary library(sim.sim.server);
        probetest::UseLibrary use(library);
        CProbe probe;
        probe.SetDocument(&host);
        probe.SetChannelNumber(1);
        probe.m_nRefreshStd = 3;
        probe.SetStartFrequency(300e6);
        probe.SetStopFrequency(3e9);
        probe.SetNumPoints(11);
        probe.SetInstrument(sim.meas);
        probe.InitInstrument(); // finds the module and its direction
        EXPECT_TRUE(probe.m_bModuleDirKnown);
        EXPECT_EQ(probe.m_bModuleSideA, !turned);
        EXPECT_TRUE(probe.m_module.IsSelected());
        EXPECT_EQ(probe.m_module.m_strModule, "Model: VX4420, S/N SN000001");
        probe.SetUpInstrument();
        probe.CloseStatusDialog();
        auto under = [&](std::string line) {
            return [&, line] {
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
        EXPECT_EQ(probe.m_moduleOpen.GetSize(), 11);
        const cplx sample(20.0, -2.0);
        auto measure = [&] {
            under("probe epsilon 20,-2")();
            EXPECT_TRUE(probe.Measure(false));
            double worst = 0;
            for (int i = 0; i < probe.m_result.GetSize(); ++i)
                worst = std::max(worst, std::abs(cplx(probe.m_result[i].re, -probe.m_result[i].im) -
                                                 sample) /
                                            std::abs(sample));
            return worst;
        };
        EXPECT_LT(measure(), kBound);
        under("probe drift 0.03,8e-12")();
        EXPECT_GT(measure(), 100 * kBound);
        library.calls.clear();
        ASSERT_TRUE(probe.RefreshCalibration()); // the module: no prompt
        const std::string side = turned ? "1" : "0";
        EXPECT_EQ(library.calls,
                  (std::vector<std::string>{"thru 0 1 0", "one-port " + side + " open 0",
                                            "one-port " + side + " short 0",
                                            "one-port " + side + " load 0", "thru 0 1 0"}));
        EXPECT_LT(measure(), kBound);
        EXPECT_TRUE(who.unscripted.empty());
    }
}

TEST(TrekmodProbe, TheBuiltInStandardsOfTheHandheldStandInForTheModule) {
    auto config = ProbeAnalyzer(1);
    config.identification = "Trekla,T4428W,SIM0001,1.0"; // built-in standards
    TrekmodProbe t(1, config);
    t.probe.m_nRefreshStd = 3;
    EXPECT_TRUE(t.probe.IsModuleInternal());
    EXPECT_TRUE(t.probe.m_module.IsSelected());
    AirShortWater(t);
    ASSERT_TRUE(t.probe.Calibrate());
    EXPECT_EQ(t.probe.m_moduleOpen.GetSize(), 11);
    EXPECT_LT(t.MeasureSample({20.0, -2.0}), kBound);
    // The analyzer's own raw terms drift: its built-in standards see it, the refresh mends it.
    t.peer.analyzer([](velloran::sim::Analyzer& a) {
        a.config().raw.er1.value = {0.95, -0.05};
        a.config().raw.ed1.value = {0.01, 0.0};
        return 0;
    });
    EXPECT_GT(t.MeasureSample({20.0, -2.0}), 100 * kBound);
    t.peer.sim.server.log().clear();
    ASSERT_TRUE(t.probe.RefreshWithModule());
    const auto log = t.peer.messages();
    for (const char* incal : {"DIAG:INCAL OPEN", "DIAG:INCAL SHORT", "DIAG:INCAL LOAD",
                              "DIAG:INCAL PORT"})
        EXPECT_NE(std::find(log.begin(), log.end(), incal), log.end()) << incal;
    EXPECT_LT(t.MeasureSample({20.0, -2.0}), kBound);
}

} // namespace
