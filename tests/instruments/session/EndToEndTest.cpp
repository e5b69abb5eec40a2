/*
 * Measures a simulated slab over a SCPI session and computes the material back from the corrected
 * data. The fixture gives the analyzer known error terms and a state file, then sets the sweep and
 * the data format. The test measures S11 raw, loads the state, measures S11 and S21 again and
 * inverts them at each point. Agreement with the configured material thus covers the commands, the
 * block transfer and the correction together.
 */
#include "model/data/Data.h"
#include "instruments/session/ScpiSession.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <complex>
#include <gtest/gtest.h>
#include <numbers>

using namespace velloran;
using cplx = std::complex<double>;

namespace {

constexpr double c0 = 299792458.0;

// Permittivity and permeability of a slab in a coaxial line from its S11 and S21
// (transmission/reflection inversion, first branch: the sample is electrically thin).
std::pair<cplx, cplx> invert(cplx s11, cplx s21, double frequency, double thickness) {
    // S11 must not be zero here; the slab's unequal permittivity and permeability make its faces
    // reflect.
    const cplx x = (s11 * s11 - s21 * s21 + 1.0) / (2.0 * s11);
    cplx gamma = x + std::sqrt(x * x - 1.0);
    // The two roots are reciprocals of each other, and a passive slab reflects no more than it
    // receives, so the one with magnitude up to 1 is right.
    if (std::abs(gamma) > 1.0)
        gamma = x - std::sqrt(x * x - 1.0);
    const cplx t = (s11 + s21 - gamma) / (1.0 - (s11 + s21) * gamma);
    // The principal logarithm holds while the phase through the slab stays below pi. At 3 GHz,
    // with an index near 1.8 and 5 mm, it is about 0.57 rad.
    const cplx propagation = std::log(1.0 / t) / thickness; // alpha + j beta
    const double k0 = 2 * std::numbers::pi * frequency / c0;
    const cplx n = propagation / cplx(0, k0);     // sqrt(eps mu)
    const cplx z = (1.0 + gamma) / (1.0 - gamma); // sqrt(mu / eps)
    return {n / z, n * z};
}

class EndToEndTest : public ::testing::Test {
protected:
    static sim::AnalyzerConfig config() {
        sim::AnalyzerConfig c;
        c.slab = {sim::Slab::Medium::Coaxial, {2.5, -0.05}, {1.3, -0.02}, 0.005};
        auto& r = c.raw;
        r.ed1 = {{0.04, -0.01}, 0};
        r.es1 = {{0.09, 0.02}, 0.1e-9};
        r.er1 = {{0.92, 0.05}, 1.2e-9};
        r.ex21 = {{1e-4, 2e-5}, 0};
        r.et21 = {{0.85, -0.1}, 2.1e-9};
        r.el21 = {{0.06, -0.03}, 0.2e-9};
        r.ed2 = {{0.03, 0.02}, 0};
        r.es2 = {{-0.07, 0.04}, 0.1e-9};
        r.er2 = {{0.88, -0.02}, 1.0e-9};
        r.ex12 = {{-2e-5, 1e-4}, 0};
        r.et12 = {{0.83, 0.07}, 2.0e-9};
        r.el12 = {{0.05, 0.01}, 0.3e-9};
        c.stateFiles = {{"cal.sta", true}};
        return c;
    }

    // 21 points from 1 to 3 GHz give the 0.1 GHz step that the test uses for its frequencies. The
    // 64-bit format matters as well: single precision could not meet the 1e-9 tolerance.
    void SetUp() override {
        session.SetAddress(peer.server.hislipResource().c_str());
        ASSERT_EQ(session.OpenSession(), 0);
        for (const std::string& command :
             {std::string("SENS:FREQ:STAR 1000000000.;*OPC?"),
              std::string("SENS:FREQ:STOP 3000000000.;*OPC?"),
              std::string("SENS:SWE:POIN 21;*OPC?"),
              std::string("FORM REAL,64") + CScpiSession::kHostByteOrder})
            ASSERT_EQ(session.WriteCommand(command.c_str()), 0) << command;
    }

    CData measure(const char* parameter) {
        CData d;
        d.SetSize(21);
        EXPECT_EQ(
            session.WriteCommand((std::string("CALC:PAR:DEF ") + parameter + ";*OPC?").c_str()), 0);
        EXPECT_EQ(session.WriteCommand("INIT:IMM;*OPC?"), 0);
        EXPECT_EQ(session.WriteCommand("TRAC:DATA? SDATA"), 0);
        EXPECT_EQ(session.ReadDefiniteBlock(&d), 0) << parameter;
        return d;
    }

    // The session is built on the peer's clock, so the peer has to be declared first; it is then
    // also destroyed last.
    velloran::testing::SimulatorPeer peer{config()};
    CScpiSession session{peer.clock};
};

TEST_F(EndToEndTest, CorrectedMeasurementRecoversTheConfiguredMaterial) {
    // Has to come before the state is loaded, since it is the uncorrected reference for the final
    // check.
    const CData raw11 = measure("S11");
    ASSERT_EQ(session.WriteCommand("MMEM:LOAD:STAT \"cal.sta\""), 0);
    const CData s11 = measure("S11");
    const CData s21 = measure("S21");
    double rawError = 0;
    for (int i = 0; i < 21; ++i) {
        const double f = 1e9 + i * 0.1e9;
        const auto [eps, mu] = invert({s11[i].re, s11[i].im}, {s21[i].re, s21[i].im}, f, 0.005);
        EXPECT_NEAR(eps.real(), 2.5, 1e-9) << f;
        EXPECT_NEAR(eps.imag(), -0.05, 1e-9) << f;
        EXPECT_NEAR(mu.real(), 1.3, 1e-9) << f;
        EXPECT_NEAR(mu.imag(), -0.02, 1e-9) << f;
        rawError =
            std::max(rawError, std::abs(cplx(raw11[i].re - s11[i].re, raw11[i].im - s11[i].im)));
    }
    EXPECT_GT(rawError, 0.05) << "without correction the raw error terms show";
}

} // namespace
