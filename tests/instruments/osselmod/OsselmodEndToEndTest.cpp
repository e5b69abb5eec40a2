/*
 * Checks the Osselmod driver as a caller meets it, through IMeas from opening to finished data.
 * One test measures a simulated slab and compares S11 and S21 with values computed here,
 * independently of the simulator's own formulas. The other creates the module by its registered
 * CLSID and talks to a server on the real clock, which covers registration, creation and
 * addressing. In both, the instrument has to be opened before any other operation reaches it.
 */
#include "instruments/core/IMeas.h"
#include "instruments/core/KnownModules.h"
#include "instruments/osselmod/Osselmod.h"
#include "instruments/osselmod/OsselmodModule.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Creation.h"
#include "platform/registry/Store.h"
#include "tests/instruments/dalqmod/MeasOnPeer.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>

using namespace velloran;
using velloran::testing::sized;
using cplx = std::complex<double>;

namespace {

// S11 and S21 of a non-magnetic slab filling a coaxial line: interface reflection and slab
// transit, written here.
std::pair<cplx, cplx> slab(cplx eps, double d, double f) {
    const double k0 = 2 * std::numbers::pi * f / 299792458.0;
    // The root with a negative imaginary part is needed, or the wave would grow inside the slab
    // instead of decaying. For 6.5 - 0.3j the principal root is about 2.55 - 0.06j and stays as it
    // is.
    cplx n = std::sqrt(eps);
    if (n.imag() > 0)
        n = -n;
    const cplx gamma = (1.0 / n - 1.0) / (1.0 / n + 1.0);
    const cplx t = std::exp(cplx(0, -1) * k0 * n * d);
    // The denominator sums the endless reflections between the two faces; each round trip adds a
    // factor gamma² t².
    const cplx den = 1.0 - gamma * gamma * t * t;
    return {gamma * (1.0 - t * t) / den, t * (1.0 - gamma * gamma) / den};
}

} // namespace

// The measurement road in the dual-channel layout: S11 on channel 1 measured with a
// triggered sweep, S21 read in polar format.
TEST(OsselmodEndToEnd, MaterialSlabReadThroughTheInterface) {
    auto config = velloran::testing::mnemonicConfig("VELLORAN,QW4,SIM0004,2.0");
    config.slab.epsilon = {6.5, -0.3};
    config.slab.thickness = 0.004;
    velloran::testing::MeasOnPeer<COsselmod> m(OsselmodInfo(), config);
    IMeas* meas = m.meas;
    ASSERT_EQ(meas->OpenCardInst(), 0);
    ASSERT_EQ(meas->Preset(), 0);
    // 321 points in steps of 15 MHz run from 0.5 GHz to 5.3 GHz.
    const int n = 321;
    std::vector<double> f(n);
    for (int i = 0; i < n; ++i)
        f[static_cast<std::size_t>(i)] = 5e8 + 1.5e7 * i;
    ASSERT_EQ(meas->Setup_inst(f.data(), n, 2), 0);
    double start = 0, stop = 0;
    int points = 0;
    meas->ReadStartFrequency(&start);
    meas->ReadStopFrequency(&stop);
    meas->ReadNumPoints(&points);
    // Exact comparison works because the end frequencies are whole hertz, which a double holds
    // without rounding.
    EXPECT_EQ(start, f.front());
    EXPECT_EQ(stop, f.back());
    EXPECT_EQ(points, n);

    CData s11 = sized(n), s21 = sized(n);
    meas->SetS11();
    ASSERT_EQ(meas->MeasStd(&s11), 0);
    meas->SetS21();
    ASSERT_EQ(meas->RetMeas(&s21), 0);
    // Every 16th point is compared, 21 in all, with both ends included since 320 is a multiple of
    // 16.
    for (int i = 0; i < n; i += 16) {
        const auto [e11, e21] = slab({6.5, -0.3}, 0.004, f[static_cast<std::size_t>(i)]);
        // The tolerance allows for rounding in double precision only; data carried in single
        // precision would fail it.
        EXPECT_NEAR(s11[i].GetReal(), e11.real(), 1e-12) << i;
        EXPECT_NEAR(s11[i].GetImag(), e11.imag(), 1e-12) << i;
        EXPECT_NEAR(s21[i].GetReal(), e21.real(), 1e-12) << i;
        EXPECT_NEAR(s21[i].GetImag(), e21.imag(), 1e-12) << i;
    }
}

// The module library as the applications use it: created by its CLSID from the build's
// registration, talking to the analyzer on real time.
TEST(OsselmodModule, CreatedByItsClsidAndServingTheAnalyzer) {
    com::CLSID clsid{};
    ASSERT_EQ(com::clsidFromProgId(registry::Store::user(), "Osselmod.Meas.1", clsid), com::S_OK);
    EXPECT_EQ(clsid, instruments::OsselmodModuleInfo().clsid);
    sim::Server server(velloran::testing::mnemonicConfig("VELLORAN,Q338,SIM0005,1.0"),
                       std::make_unique<sim::MnemonicPersonality>(), clock::realClock());
    com::ComPtr<IMeas> meas;
    ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, IMeas::iid,
                                    meas.putVoid()),
              com::S_OK)
        << com::lastCreationError();
    // The interface takes writable character pointers, so the address lives in a std::string that
    // outlasts the call.
    char card[260] = "";
    std::string address = server.hislipResource();
    ASSERT_EQ(meas->SetCardInst(card, address.data()), 0);
    ASSERT_EQ(meas->OpenCardInst(), 0);
    EXPECT_EQ(meas->IsRT(), 1);
    int points = 0;
    EXPECT_EQ(meas->GetMaxPoints(&points), 0);
    EXPECT_EQ(points, 1601);
    EXPECT_EQ(meas->SetCalSetKind(50), 0);
    EXPECT_EQ(meas->SetCalSetKind(100), 1);
    EXPECT_EQ(meas->SetCalSetKind(121), 1);
    EXPECT_EQ(meas->ReadNumPoints(&points), 0);
    // No sweep was set up on this connection, so this is the simulator's own starting point count.
    EXPECT_EQ(points, 201);
}
