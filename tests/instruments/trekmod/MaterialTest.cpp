// A measurement of the simulated material slab as the transmission-line application runs it:
// sweep set-up, a stored calibration recalled, S11 by a triggered measurement and the other
// three parameters read from fresh sweeps. The module must return the slab's own S-parameters.
#include "platform/com/BStr.h"
#include "tests/instruments/trekmod/MaterialAnalyzer.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"

using namespace trektest;
using cplx = std::complex<double>;

namespace {

double maxDeviation(const CData& got, const std::vector<cplx>& want) {
    double d = 0;
    for (int i = 0; i < got.GetSize(); ++i)
        d = std::max(d, std::abs(cplx(got[i].re, got[i].im) - want[static_cast<std::size_t>(i)]));
    return d;
}

} // namespace

class TrekmodMaterial : public ::testing::TestWithParam<Link> {}; // over every link

TEST_P(TrekmodMaterial, ACorrectedMeasurementReturnsTheSlabPointForPoint) {
    TrekmodPeer p(materialAnalyzer(), true, GetParam());
    ASSERT_EQ(p.opened, 0);
    IMeas& m = *p.meas;

    const int n = 41;
    std::vector<double> freqs(n);
    for (int i = 0; i < n; ++i)
        freqs[static_cast<std::size_t>(i)] = 1e9 + 2e9 * i / (n - 1);
    EXPECT_EQ(m.Setup_inst(freqs.data(), n, 0), 0);
    EXPECT_EQ(m.SetPorts(1, 2), 0);
    EXPECT_EQ(m.SetAverageCount(1), 0);

    std::vector<cplx> s11, s21;
    for (double f : freqs) {
        const auto [r, t] = slabReflectionTransmission(kEps, kMu, kThickness, f);
        s11.push_back(r);
        s21.push_back(t);
    }

    // Uncorrected, the analyzer's own errors show.
    CData raw = sentinel(n);
    EXPECT_EQ(m.MeasStd(&raw), 0);
    EXPECT_GT(maxDeviation(raw, s11), 0.05);

    velloran::com::BStr list;
    EXPECT_EQ(m.GetCalSetList(list.put()), 0);
    EXPECT_EQ(list.ansi(), "STATE :slab-cal.sta,");
    velloran::com::BStr name("slab-cal.sta");
    EXPECT_EQ(m.RecallCalSet(name.put()), 0);
    EXPECT_EQ(m.TwoPortOn(), 0);

    CData d11 = sentinel(n), d21 = sentinel(n), d12 = sentinel(n), d22 = sentinel(n);
    EXPECT_EQ(m.SetS11(), 0);
    EXPECT_EQ(m.MeasStd(&d11), 0);
    EXPECT_EQ(m.SetS21(), 0);
    EXPECT_EQ(m.TriggerSweep(), 0);
    EXPECT_EQ(m.RetMeas(&d21), 0);
    EXPECT_EQ(m.SetS12(), 0);
    EXPECT_EQ(m.TriggerSweep(), 0);
    EXPECT_EQ(m.RetMeas(&d12), 0);
    EXPECT_EQ(m.SetS22(), 0);
    EXPECT_EQ(m.TriggerSweep(), 0);
    EXPECT_EQ(m.RetMeas(&d22), 0);

    // A symmetric, reciprocal slab: S22 = S11 and S12 = S21.
    expectPoints(d11, s11, 1e-9);
    expectPoints(d21, s21, 1e-9);
    expectPoints(d12, s21, 1e-9);
    expectPoints(d22, s11, 1e-9);
    EXPECT_EQ(p.analyzerErrors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryLink, TrekmodMaterial,
                         ::testing::Values(Link::Socket, Link::Hislip, Link::Vxi11),
                         velloran::testing::LinkNames());

// Go-to-local runs on a session of its own; over HiSLIP and VXI-11 (device_local) the
// analyzer gets the request, a raw socket has none to give.
TEST(TrekmodLocal, ReturnsTheAnalyzerToLocalControl) {
    for (Link link : {Link::Socket, Link::Hislip, Link::Vxi11}) {
        SCOPED_TRACE(velloran::testing::linkName(link));
        const bool hasRemoteLocal = link != Link::Socket;
        TrekmodPeer p(slabAnalyzer(), true, link);
        EXPECT_EQ(p.meas->Local(), 0);
        p.sim.server.waitUntilIdle();
        int connects = 0, locals = 0;
        for (const auto& e : p.sim.server.log().entries()) {
            connects += e.kind == velloran::sim::LogEntry::Kind::Connect;
            locals += e.kind == velloran::sim::LogEntry::Kind::RemoteLocal && e.text == "6";
        }
        EXPECT_EQ(connects, 1);
        EXPECT_EQ(locals, hasRemoteLocal ? 1 : 0);
        EXPECT_EQ(p.messages(), Messages{});
    }
}
