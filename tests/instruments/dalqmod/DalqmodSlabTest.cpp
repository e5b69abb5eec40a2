#include "instruments/dalqmod/Dalqmod.h"
#include "instruments/dalqmod/DalqmodModule.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>

using namespace velloran;
using velloran::testing::sized;
using cplx = std::complex<double>;

namespace {

// A non-magnetic slab of relative permittivity eps (losses negative) and thickness d filling
// a coaxial line, from the textbook interface reflection and slab transit, written here.
struct SlabExpectation {
    cplx s11, s21;
};
SlabExpectation slab(cplx eps, double d, double f) {
    const double k0 = 2 * std::numbers::pi * f / 299792458.0;
    cplx n = std::sqrt(eps);
    if (n.imag() > 0)
        n = -n;
    const cplx gamma = (1.0 / n - 1.0) / (1.0 / n + 1.0);
    const cplx t = std::exp(cplx(0, -1) * k0 * n * d);
    const cplx den = 1.0 - gamma * gamma * t * t;
    return {gamma * (1.0 - t * t) / den, t * (1.0 - gamma * gamma) / den};
}

} // namespace

// The measurement road of one sample through the driver and the analyzer: sweep set-up,
// S11 measured with a triggered sweep, the other three read from the traces.
TEST(DalqmodEndToEnd, MaterialSlabReadThroughTheInterface) {
    auto config = velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM0001 7.74");
    config.slab.medium = sim::Slab::Medium::Coaxial;
    config.slab.epsilon = {2.05, -0.0005};
    config.slab.thickness = 0.01;
    velloran::testing::MeasOnPeer<CDalqmod> m(DalqmodInfo(), config);
    IMeas* meas = m.meas;
    ASSERT_EQ(meas->OpenCardInst(), 0);
    const int n = 201;
    std::vector<double> f(n);
    for (int i = 0; i < n; ++i)
        f[static_cast<std::size_t>(i)] = 1e9 + 1e7 * i;
    ASSERT_EQ(meas->Preset(), 0);
    ASSERT_EQ(meas->Setup_inst(f.data(), n, 0), 0);
    int points = 0;
    meas->ReadNumPoints(&points);
    ASSERT_EQ(points, n);

    CData s11 = sized(n), s21 = sized(n), s12 = sized(n), s22 = sized(n);
    meas->SetS11();
    ASSERT_EQ(meas->MeasStd(&s11), 0);
    meas->SetS21();
    ASSERT_EQ(meas->RetMeas(&s21), 0);
    meas->SetS12();
    ASSERT_EQ(meas->RetMeas(&s12), 0);
    meas->SetS22();
    ASSERT_EQ(meas->RetMeas(&s22), 0);
    for (int i = 0; i < n; i += 10) {
        const auto e = slab({2.05, -0.0005}, 0.01, f[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(s11[i].GetReal(), e.s11.real(), 1e-12) << i;
        EXPECT_NEAR(s11[i].GetImag(), e.s11.imag(), 1e-12) << i;
        EXPECT_NEAR(s21[i].GetReal(), e.s21.real(), 1e-12) << i;
        EXPECT_NEAR(s21[i].GetImag(), e.s21.imag(), 1e-12) << i;
        EXPECT_NEAR(s12[i].GetReal(), e.s21.real(), 1e-12) << i;
        EXPECT_NEAR(s22[i].GetImag(), e.s11.imag(), 1e-12) << i;
    }
}

// An analyzer with its own reflection errors: the raw reading is off, the one-port
// correction downloaded from the known terms gives the sample back.
TEST(DalqmodEndToEnd, OnePortCorrectionRemovesTheAnalyzersErrors) {
    auto config = velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM0001 7.74");
    config.slab.epsilon = {4.0, -0.2};
    config.slab.thickness = 0.005;
    const cplx ed = {0.05, 0.02}, es = {0.1, -0.03}, er = {0.8, 0.1};
    config.raw.ed1 = {ed, 0};
    config.raw.es1 = {es, 0};
    config.raw.er1 = {er, 0};
    velloran::testing::MeasOnPeer<CDalqmod> m(DalqmodInfo(), config);
    IMeas* meas = m.meas;
    ASSERT_EQ(meas->OpenCardInst(), 0);
    double f[51];
    for (int i = 0; i < 51; ++i)
        f[i] = 2e9 + 4e7 * i;
    meas->Setup_inst(f, 51, 0);
    meas->SetS11();

    CData raw = sized(51);
    ASSERT_EQ(meas->MeasRaw(&raw), 0);
    CData dir = sized(51, {ed.real(), ed.imag()}), sm = sized(51, {es.real(), es.imag()}),
          resp = sized(51, {er.real(), er.imag()});
    ASSERT_EQ(meas->DownloadCal(&dir, &sm, &resp), 0);
    CData corrected = sized(51);
    ASSERT_EQ(meas->MeasStd(&corrected), 0);
    for (int i = 0; i < 51; i += 5) {
        const auto e = slab({4.0, -0.2}, 0.005, f[i]);
        // The raw reading through the error box: ed + er s / (1 - es s).
        const cplx r = ed + er * e.s11 / (1.0 - es * e.s11);
        EXPECT_NEAR(raw[i].GetReal(), r.real(), 1e-12) << i;
        EXPECT_NEAR(raw[i].GetImag(), r.imag(), 1e-12) << i;
        EXPECT_NEAR(corrected[i].GetReal(), e.s11.real(), 1e-12) << i;
        EXPECT_NEAR(corrected[i].GetImag(), e.s11.imag(), 1e-12) << i;
    }
}
