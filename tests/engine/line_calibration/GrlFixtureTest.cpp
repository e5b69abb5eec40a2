// The gated reflect-line calibration of a simulated free-space fixture, through the Trekmod
// module over a loopback socket: the analyzer is calibrated at its own ports, an error box
// per port lies between them and the sample faces, and only the fixture calibration gives
// the sample's own S-parameters and its material back.

#include "engine/line/Line.h"
#include "engine/line/LineEnums.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/engine/TestLineHost.h"
#include "tests/engine/line_calibration/FixtureAnalyzer.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace op = velloran::op;
namespace sim = velloran::sim;
using cplx = std::complex<double>;
using Standard = sim::Fixture::Standard;
using namespace grltest;

struct Corrected {
    CData s11, s21, s12, s22;
};

class GrlFixture : public ::testing::Test {
protected:
    GrlFixture() : peer(FixtureAnalyzer()), useOp(ops) {
        IMeas& m = *peer.meas;
        std::vector<double> f = Frequencies();
        EXPECT_EQ(m.Setup_inst(f.data(), kPoints, 0), 0);
        EXPECT_EQ(m.SetPorts(1, 2), 0);
        EXPECT_EQ(m.SetAverageCount(1), 0);
        // The analyzer's ordinary calibration at its own ports.
        velloran::com::BStr name("slab-cal.sta");
        EXPECT_EQ(m.RecallCalSet(name.put()), 0);
        line.SetHost(&host);
        line.SetChannelNumber(1);
        line.holder.holderType = FREESPACE;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = HolderLength() * 1000.0;
        line.holder.sampleThickness = HolderLength() * 1000.0;
        line.holder.distanceToSample = 0.0;
        line.holder.cutoffFrequency = 0.0;
        line.sweep.startFrequency = kStart / 1e9;
        line.sweep.startUnit = "GHz";
        line.sweep.stopFrequency = kStop / 1e9;
        line.sweep.stopUnit = "GHz";
        line.sweep.numPoints = kPoints;
        line.sweep.port1 = 1;
        line.sweep.port2 = 2;
        line.options.model = NRW;
        // The plate's echo is searched between 50 ps and 0.5 ns.
        line.calibration.tdSearchStart = 0.05;
        line.calibration.tdSearchStop = 0.5;
        line.calibration.gateSpan = 0.2;
        line.calibration.gateShape = 2;
        line.calibration.calSetName = "Fixture";
        line.instrument = peer.meas;
    }
    ~GrlFixture() override { line.instrument = nullptr; }

    void Fit(Standard s) {
        peer.analyzer([s](sim::Analyzer& a) { a.config().fixture.standard = s; });
    }

    // The four S-parameters of what is in the fixture, through the analyzer's correction.
    Corrected Measure() {
        IMeas& m = *peer.meas;
        Corrected c;
        const std::pair<int (IMeas::*)(), CData*> order[] = {{&IMeas::SetS11, &c.s11},
                                                             {&IMeas::SetS21, &c.s21},
                                                             {&IMeas::SetS12, &c.s12},
                                                             {&IMeas::SetS22, &c.s22}};
        for (const auto& [select, into] : order) {
            *into = trektest::sentinel(kPoints);
            EXPECT_EQ((m.*select)(), 0);
            EXPECT_EQ(m.TriggerSweep(), 0);
            EXPECT_EQ(m.RetMeas(into), 0);
        }
        return c;
    }

    bool Calibrate() {
        if (!line.GetCalForGrl()) {
            return false;
        }
        Fit(Standard::Plate);
        const bool plate = line.MeasureGrlPlate();
        Fit(Standard::Empty);
        const bool empty = line.MeasureGrlEmpty();
        return plate && empty && line.ComputeGrl(false);
    }

    trektest::TrekmodPeer peer;
    TestLineHost host;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    CLine line;
};

double Deviation(const CData& got, const std::vector<cplx>& want) {
    double d = 0.0;
    for (int i = 0; i < got.GetSize(); ++i) {
        d = std::max(d, std::abs(cplx(got[i].re, got[i].im) - want[static_cast<std::size_t>(i)]));
    }
    return d;
}

// The slab's own reflection and transmission at the sweep's points (closed form).
std::pair<std::vector<cplx>, std::vector<cplx>> SlabOwn() {
    std::vector<cplx> r, t;
    for (double f : Frequencies()) {
        const auto [s11, s21] = trektest::slabReflectionTransmission(kEps, kMu, HolderLength(), f);
        r.push_back(s11);
        t.push_back(s21);
    }
    return {r, t};
}

// Values cross the link as text of 12 significant digits (relative rounding 5e-12): the
// raw standards and sample once each, the twelve terms six times and read back, the standards
// once per read. Each correction divides by tracking terms and match denominators of about
// 0.6 at the worst, and the per-point quadratic amplifies rounding by at most the inverse of
// its root separation (about 1 / 0.8 here): a few hundred roundings of 5e-12 of unit
// magnitude, amplified ten times at most, stay below 1e-8.
constexpr double kTolerance = 1e-8;

TEST_F(GrlFixture, TheCalibratedFixtureGivesTheSlabsOwnSParameters) {
    const auto [reflection, transmission] = SlabOwn();
    // At the analyzer's ports the fixture's boxes are still in the way.
    Fit(Standard::Sample);
    const Corrected before = Measure();
    EXPECT_GT(Deviation(before.s11, reflection), 0.05);
    EXPECT_GT(Deviation(before.s21, transmission), 0.05);

    ASSERT_TRUE(Calibrate()) << (ops.Messages().empty() ? "" : ops.Messages()[0].text);
    EXPECT_TRUE(ops.Messages().empty());
    EXPECT_TRUE(line.calibration.grlCalDone);
    EXPECT_EQ(peer.meas->TwoPortOn(), 0);

    Fit(Standard::Sample);
    const Corrected after = Measure();
    // A symmetric, reciprocal slab: S22 = S11 and S12 = S21.
    EXPECT_LT(Deviation(after.s11, reflection), kTolerance);
    EXPECT_LT(Deviation(after.s22, reflection), kTolerance);
    EXPECT_LT(Deviation(after.s21, transmission), kTolerance);
    EXPECT_LT(Deviation(after.s12, transmission), kTolerance);
    EXPECT_EQ(peer.analyzerErrors(), std::vector<std::string>{});
}

// The channel's own time-domain values (search 2 to 6 ns, a gate of 1 ns) look far past the
// plate's echo, one time step (62 ps) after the ports here: the gate about the peak found
// there passes next to nothing of the plate's reflection, and the calibration is refused
// before the channel's calibration changes.
TEST_F(GrlFixture, AGateThatMissesThePlatesEchoIsRefusedAndTheCalibrationKept) {
    line.calibration.tdSearchStart = 2.0;
    line.calibration.tdSearchStop = 6.0;
    line.calibration.gateSpan = 1.0;
    EXPECT_FALSE(Calibrate());
    ASSERT_EQ(ops.Messages().size(), 1u);
    const std::string& told = ops.Messages()[0].text;
    EXPECT_EQ(told.rfind("The free-space calibration was not completed: the plate's echo in S11 "
                         "was not found. The gate of 1 ns about the peak found at ",
                         0),
              0u)
        << told;
    EXPECT_NE(told.find("searched from 2 to 6 ns"), std::string::npos) << told;
    EXPECT_FALSE(line.calibration.grlCalDone);
    EXPECT_FALSE(line.calibration.calibratedAtFixture);
    // The window about the echo calibrates the same fixture: the refusal left the analyzer
    // sweeping what is in it.
    line.calibration.tdSearchStart = 0.05;
    line.calibration.tdSearchStop = 0.5;
    line.calibration.gateSpan = 0.2;
    ASSERT_TRUE(Calibrate()) << ops.Messages().back().text;
    EXPECT_EQ(ops.Messages().size(), 1u);
    EXPECT_TRUE(line.calibration.grlCalDone);
}

TEST_F(GrlFixture, NrwOfTheCalibratedFixtureGivesTheSlabsMaterial) {
    ASSERT_TRUE(Calibrate()) << (ops.Messages().empty() ? "" : ops.Messages()[0].text);
    Fit(Standard::Sample);
    // Ungated: the calibration alone corrects the measurement.
    line.calibration.gatedCalArmed = false;
    ASSERT_TRUE(line.Measure()) << (ops.Messages().empty() ? "" : ops.Messages()[0].text);
    const CMyTrace& result = host.slots[0];
    ASSERT_TRUE(result.hasData);
    // S-parameters good to 1e-8 give the material to about 1e-8 over the sensitivity of
    // NRW at this thickness (below 1e3 away from the half-wave points, which a lossy
    // sample of 0.8 wavelengths at 18 GHz does not reach): 1e-5.
    for (int i = 0; i < kPoints; ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_NEAR(result.GetReal(i, false), kEps.real(), 1e-5);
        EXPECT_NEAR(result.GetImag(i, false), -kEps.imag(), 1e-5);
        EXPECT_NEAR(result.GetReal(i, true), kMu.real(), 1e-5);
        EXPECT_NEAR(result.GetImag(i, true), -kMu.imag(), 1e-5);
    }
}

} // namespace
