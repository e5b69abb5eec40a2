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
#include "tests/methods/probe/support/TrekmodProbeChannel.h"

#include <complex>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using probetest::ProbeAnalyzer;
using cplx = std::complex<double>;

// Also the yardstick for drift: those tests first ask for an error above 100 * kBound, which is 1
// percent, so a refresh cannot pass for want of anything to undo.
constexpr double kBound = 1e-4; // relative error of a calibrated result

// Connected and set up at once.
class TrekmodProbe : public probetest::TrekmodProbeChannel {
public:
    // Whatever must be in place before the channel meets its analyzer, such as a module library,
    // comes too late once this returns; such a test uses the base class and calls Connect itself.
    TrekmodProbe(int probeType, velloran::sim::AnalyzerConfig config)
        : TrekmodProbeChannel(std::move(config), probeType) {
        Connect();
        SetUp();
    }
    explicit TrekmodProbe(int probeType) : TrekmodProbe(probeType, ProbeAnalyzer(probeType)) {}
};

TEST(TrekmodProbe, AirShortWaterCalibrationOfEveryProbeTypeGivesTheSample) {
    for (int type = 0; type <= 3; ++type) {
        SCOPED_TRACE(type);
        TrekmodProbe t(type);
        t.AirShortWater();
        ASSERT_TRUE(t.probe.Calibrate());
        EXPECT_TRUE(t.probe.m_bCalibrated);
        // All queued operator steps were used up; the check of the unscripted list below is its
        // counterpart, that no prompt came without an answer waiting.
        EXPECT_EQ(t.who.Left(), 0u);
        EXPECT_LT(t.MeasureSample({20.0, -2.0}), kBound);
        // A second sample far from the first in both parts, so that agreement at a single point is
        // not enough. The negative imaginary part is loss.
        EXPECT_LT(t.MeasureSample({5.0, -0.3}), kBound);
        EXPECT_TRUE(t.who.unscripted.empty());
        EXPECT_TRUE(t.peer.analyzerErrors().empty());
    }
}

TEST(TrekmodProbe, LoadAirShortCalibration) {
    TrekmodProbe t(1);
    // Type 0 asks for load, air and short, and the steps below are used up in the order they are
    // queued. The last one leaves the fixture alone.
    t.probe.m_nCalType = 0;
    t.who.Measure(t.Under("probe load"));
    t.who.Measure(t.Under("probe air"));
    t.who.Measure(t.Under("probe short"));
    t.who.Measure();
    ASSERT_TRUE(t.probe.Calibrate());
    EXPECT_LT(t.MeasureSample({12.0, -1.5}), kBound);
}

// The same three parameters produce each liquid's table file and set the simulated fixture, so the
// sample comes out right only if the files are read correctly and each is matched to its own
// standard.
TEST(TrekmodProbe, UserStandardsFromTableFiles) {
    TempDir dir;
    // Three liquids, each a Debye relaxation; their tables hold the frequencies of the sweep.
    struct Liquid {
        double epsS, epsInf, tau;
    };
    // The first has equal limits and no delay, a constant permittivity of 1. The others relax at
    // 1/(2 pi tau): 50 ps gives about 3.2 GHz and 20 ps about 8 GHz.
    const Liquid liquids[] = {{1.0, 1.0, 0.0}, {33.0, 5.0, 50e-12}, {60.0, 8.0, 20e-12}};
    TrekmodProbe t(1);
    for (int k = 0; k < 3; ++k) {
        const auto path = dir.path() / ("std" + std::to_string(k + 1) + ".prn");
        std::ofstream out(path);
        // 17 significant digits bring a double back unchanged; the stream's default of 6 would
        // round the frequencies and values.
        out.precision(17);
        out << "Freq e' e''\n";
        // The sweep's frequencies exist already because the constructor has set the channel up.
        for (int i = 0; i < t.probe.m_freqs.GetSize(); ++i) {
            const double f = t.probe.m_freqs[i];
            const cplx e = velloran::sim::debyePermittivity(f, liquids[k].epsS, liquids[k].epsInf,
                                                            liquids[k].tau);
            // The table holds the loss as a positive number, while the complex value carries it as
            // a negative imaginary part.
            out << f << " " << e.real() << " " << -e.imag() << "\n";
        }
        // Writes out what is still buffered before the channel can open the file.
        out.close();
        t.probe.m_nStdModel[static_cast<std::size_t>(k)] = 3;
        t.probe.m_userStd[static_cast<std::size_t>(k)].SetFileDeferred(path.string());
        t.probe.m_strStdLabel[static_cast<std::size_t>(k)] = "liquid " + std::to_string(k + 1);
    }
    t.probe.m_nCalType = 2;
    for (const Liquid& l : liquids) {
        // Enough for the command word and three numbers of up to 24 characters each, 87 with the
        // commas and the terminator.
        char line[100];
        std::snprintf(line, sizeof line, "probe debye %.17g,%.17g,%.17g", l.epsS, l.epsInf, l.tau);
        t.who.Measure(t.Under(line));
    }
    t.who.Measure();
    ASSERT_TRUE(t.probe.Calibrate());
    // Prompts count from 0, so this is the second standard, shown under the label set above.
    EXPECT_EQ(t.who.prompts.at(1), "Insert the probe into liquid 2");
    // One table row for each sweep point.
    EXPECT_EQ(t.probe.m_userStd[2].m_tableFreqs.GetSize(), 11);
    EXPECT_LT(t.MeasureSample({20.0, -2.0}), kBound);
}

TEST(TrekmodProbe, ARefreshByOneStandardUndoesTheDrift) {
    TrekmodProbe t(1);
    t.AirShortWater();
    ASSERT_TRUE(t.probe.Calibrate());
    const cplx sample(20.0, -2.0);
    ASSERT_LT(t.MeasureSample(sample), kBound);
    EXPECT_EQ(t.Control("probe drift 0.03,8e-12"), "OK");
    // The old corrections no longer fit the moved error box, which proves that the drift matters
    // before the refresh is tried.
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
        probetest::TrekmodProbeChannel t(config);
        // The module library is in place before the channel meets its analyzer.
        probetest::FixtureModuleLibrary library(t.peer.sim.server);
        probetest::UseLibrary use(library);
        CProbe& probe = t.probe;
        // Chosen before connecting, because the module and its direction are expected to be known
        // as soon as Connect returns.
        probe.m_nRefreshStd = 3;
        t.Connect(); // finds the module and its direction
        EXPECT_TRUE(probe.m_bModuleDirKnown);
        EXPECT_EQ(probe.m_bModuleSideA, !turned);
        EXPECT_TRUE(probe.m_module.IsSelected());
        EXPECT_EQ(probe.m_module.m_strModule, "Model: VX4420, S/N SN000001");
        t.SetUp();
        t.AirShortWater();
        ASSERT_TRUE(probe.Calibrate());
        // Calibrating also recorded the module's open, one value per sweep point, for later
        // refreshes to compare with.
        EXPECT_EQ(probe.m_moduleOpen.GetSize(), 11);
        const cplx sample(20.0, -2.0);
        const auto measure = [&] { return t.MeasureSample(sample); };
        EXPECT_LT(measure(), kBound);
        // The action is called on the spot here; elsewhere it is queued to run at a prompt.
        t.Under("probe drift 0.03,8e-12")();
        EXPECT_GT(measure(), 100 * kBound);
        library.calls.clear();
        ASSERT_TRUE(probe.RefreshCalibration()); // the module: no prompt
        // The module's port that faces the probe path: 0 when side A does, 1 when the module is
        // turned round.
        const std::string side = turned ? "1" : "0";
        // The order counts: the three one-port states are read between two switches to thru, and
        // the last one leaves the path to the probe open for the measurement that follows.
        EXPECT_EQ(library.calls,
                  (std::vector<std::string>{"thru 0 1 0", "one-port " + side + " open 0",
                                            "one-port " + side + " short 0",
                                            "one-port " + side + " load 0", "thru 0 1 0"}));
        EXPECT_LT(measure(), kBound);
        EXPECT_TRUE(t.who.unscripted.empty());
    }
}

TEST(TrekmodProbe, TheBuiltInStandardsOfTheHandheldStandInForTheModule) {
    auto config = ProbeAnalyzer(1);
    config.identification = "Trekla,T4428W,SIM0001,1.0"; // built-in standards
    TrekmodProbe t(1, config);
    // With built-in standards this can be chosen after connecting, since there is no separate
    // module to find.
    t.probe.m_nRefreshStd = 3;
    EXPECT_TRUE(t.probe.IsModuleInternal());
    EXPECT_TRUE(t.probe.m_module.IsSelected());
    t.AirShortWater();
    ASSERT_TRUE(t.probe.Calibrate());
    EXPECT_EQ(t.probe.m_moduleOpen.GetSize(), 11);
    EXPECT_LT(t.MeasureSample({20.0, -2.0}), kBound);
    // The analyzer's own raw terms drift: its built-in standards see it, the refresh mends it.
    t.peer.analyzer([](velloran::sim::Analyzer& a) {
        // The drift is put into the analyzer, not into the probe's error box as in the tests
        // above, because the built-in standards have to see it.
        a.config().raw.er1.value = {0.95, -0.05};
        a.config().raw.ed1.value = {0.01, 0.0};
        return 0;
    });
    EXPECT_GT(t.MeasureSample({20.0, -2.0}), 100 * kBound);
    // Emptied so that commands sent during the calibration cannot satisfy the search below, which
    // asks only that each command occurs, in whatever order.
    t.peer.sim.server.log().clear();
    ASSERT_TRUE(t.probe.RefreshWithModule());
    const auto log = t.peer.messages();
    for (const char* incal :
         {"DIAG:INCAL OPEN", "DIAG:INCAL SHORT", "DIAG:INCAL LOAD", "DIAG:INCAL PORT"})
        EXPECT_NE(std::find(log.begin(), log.end(), incal), log.end()) << incal;
    EXPECT_LT(t.MeasureSample({20.0, -2.0}), kBound);
}

} // namespace
