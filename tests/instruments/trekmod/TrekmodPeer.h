#pragma once
// A Trekmod Meas object connected to the analyzer simulator over a real loopback link (a raw
// socket unless told), both on one virtual clock, with settings in a store of the test's own.

#include "instruments/core/KnownModules.h"
#include "instruments/core/Meas.h"
#include "instruments/trekmod/Q36x.h"
#include "model/data/Data.h"
#include "platform/registry/InstrumentKey.h"
#include "tests/platform/registry/TempDir.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trektest {

using Messages = std::vector<std::string>;
using velloran::sim::AnalyzerConfig;
using velloran::testing::Link;

// The analyzer most tests use: a dielectric slab in a coaxial line, and a raw directivity
// of 0.1 at port 1 so that raw and corrected readings differ.
inline AnalyzerConfig slabAnalyzer() {
    AnalyzerConfig c;
    c.slab.epsilon = {4.0, -0.2};
    c.slab.thickness = 0.01;
    c.raw.ed1.value = {0.1, 0.0};
    return c;
}

struct TrekmodPeer {
    explicit TrekmodPeer(AnalyzerConfig config = slabAnalyzer(), bool open = true,
                         Link link = Link::Socket)
        : sim(std::move(config)) {
        auto owned = std::make_unique<CQ36x>(sim.clock,
                                             velloran::trekmod::TrekmodSettings(store, profile()));
        driver = owned.get();
        meas = new CMeas(velloran::instruments::TrekmodModuleInfo(), std::move(owned));
        address = sim.resource(link);
        char card[] = "";
        meas->SetCardInst(card, address.data());
        if (open)
            opened = meas->OpenCardInst();
        sim.server.log().clear();
    }
    ~TrekmodPeer() {
        if (meas)
            meas->Release();
    }
    TrekmodPeer(const TrekmodPeer&) = delete;
    TrekmodPeer& operator=(const TrekmodPeer&) = delete;

    velloran::registry::Profile profile() const {
        return velloran::registry::Profile("Brisdel", "Brisdel Technologies Lumex", store);
    }
    // Everything the analyzer received so far, once it has carried it out.
    Messages messages() {
        sim.server.waitUntilIdle();
        return sim.server.log().messages();
    }
    template <typename F> auto analyzer(F&& f) {
        sim.server.waitUntilIdle();
        return sim.server.withAnalyzer(f);
    }
    void inject(velloran::sim::Fault f) { sim.server.inject(std::move(f)); }
    // Errors the analyzer queued (commands it did not understand, values it refused).
    std::vector<std::string> analyzerErrors() {
        return analyzer([](velloran::sim::Analyzer& a) {
            std::vector<std::string> out;
            for (const auto& [code, text] : a.state().errors)
                out.push_back(std::to_string(code) + " " + text);
            return out;
        });
    }

    TempDir dir;
    velloran::registry::Store store{dir.path() / "registry.txt"};
    velloran::testing::SimulatorPeer sim;
    CQ36x* driver = nullptr;
    CMeas* meas = nullptr;
    std::string address; // the VISA resource the Meas object was given
    int opened = -1;
};

inline velloran::sim::Fault fault(velloran::sim::Fault::Kind kind, std::string match) {
    velloran::sim::Fault f;
    f.kind = kind;
    f.match = std::move(match);
    return f;
}

inline Messages concat(std::initializer_list<Messages> parts) {
    Messages out;
    for (const Messages& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// "%.11e" with the three-digit exponent of the suite's runtime, by way of the C library.
inline std::string exp11(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.11e", v);
    std::string s = buf;
    const auto e = s.find('e');
    if (s.size() - e == 4) // e+dd
        s.insert(e + 2, "0");
    return s;
}

inline std::string pointText(const std::vector<std::complex<double>>& points) {
    std::string out;
    for (const auto& p : points)
        out += "," + exp11(p.real()) + "," + exp11(p.imag());
    return out;
}

inline CData makeData(const std::vector<std::complex<double>>& points) {
    CData d;
    for (const auto& p : points)
        d.Add(CComplex(p.real(), p.imag()));
    return d;
}

inline CData sentinel(int n) {
    CData d;
    d.SetSize(n);
    for (int i = 0; i < n; ++i)
        d[i] = CComplex(-99.0, i);
    return d;
}

inline void expectPoints(const CData& got, const std::vector<std::complex<double>>& want,
                         double tolerance = 0.0) {
    ASSERT_EQ(got.GetSize(), static_cast<int>(want.size()));
    for (int i = 0; i < got.GetSize(); ++i) {
        EXPECT_NEAR(got[i].re, want[i].real(), tolerance) << "point " << i;
        EXPECT_NEAR(got[i].im, want[i].imag(), tolerance) << "point " << i;
    }
}

inline void expectSame(const CData& a, const CData& b) {
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int i = 0; i < a.GetSize(); ++i) {
        EXPECT_EQ(a[i].re, b[i].re) << i;
        EXPECT_EQ(a[i].im, b[i].im) << i;
    }
}

// Message sequences of the driver's shared steps, as the analyzer sees them.
inline Messages hold(bool continuous = true) {
    return continuous ? Messages{"INIT:CONT?", "INIT:CONT 0"} : Messages{"INIT:CONT?"};
}

inline Messages trigger(bool continuous = true, int averages = 1) {
    Messages m = concat({{"AVER:COUN?"}, hold(continuous)});
    if (averages >= 2)
        m.push_back("AVER:CLE");
    for (int i = 0; i < std::max(averages, 1); ++i) {
        m.push_back("INIT:IMM");
        m.push_back("*OPC?");
    }
    return m;
}

inline const Messages kNoCorrection = {"*CLS;*OPC?", ":SENS:CORR:USER:STAT?"};

// The twelve error-term queries: forward terms, reverse reflection terms, reverse
// transmission terms.
inline Messages termQueries(int p1, int p2) {
    auto q = [](const char* t, int r, int s) {
        return std::string("CORR:COEF? ") + t + "," + std::to_string(r) + "," + std::to_string(s);
    };
    return {"FORM:DATA REAL,64;:FORM:BORD SWAP",
            q("ED", p1, p1),
            q("ER", p1, p1),
            q("ES", p1, p1),
            q("EX", p2, p1),
            q("ET", p2, p1),
            q("EL", p2, p1),
            q("ED", p2, p2),
            q("ER", p2, p2),
            q("ES", p2, p2),
            q("EX", p1, p2),
            q("ET", p1, p2),
            q("EL", p1, p2),
            "FORM:DATA ASC,0"};
}

inline Messages correctionOn(int p1 = 1, int p2 = 2) {
    return concat({kNoCorrection, {"SENS:SWE:POIN?"}, termQueries(p1, p2)});
}

// Sweep of three points, 1 to 2 GHz, with a trace of known values.
inline const std::vector<std::complex<double>> kTrace = {
    {0.125, -0.5}, {0.5, 0.25}, {-0.25, 0.0625}};

inline void threePoints(velloran::sim::Analyzer& a) {
    auto& s = a.state();
    s.points = 3;
    s.start = 1e9;
    s.stop = 2e9;
    s.data = kTrace;
    s.memory.assign(3, 0.0);
}

// A two-port correction of the analyzer's own raw terms, off but ready to be turned on.
inline void collectedCorrection(velloran::sim::Analyzer& a) {
    a.setTrueCorrection();
    a.state().pendingMethod = velloran::sim::AnalyzerState::CorrectionKind::TwoPort;
    a.state().pendingPorts = {1, 2};
    a.state().correction = velloran::sim::AnalyzerState::CorrectionKind::None;
}

// Textbook reflection and transmission of a slab of `eps`, `mu` and thickness d (m) between
// matched half-spaces of vacuum, time convention exp(+j w t).
inline std::pair<std::complex<double>, std::complex<double>>
slabReflectionTransmission(std::complex<double> eps, std::complex<double> mu, double d, double f) {
    const double c0 = 299792458.0;
    const double k0 = 2 * M_PI * f / c0;
    const std::complex<double> j(0, 1);
    const auto z = std::sqrt(mu / eps);
    const auto gamma = (z - 1.0) / (z + 1.0);
    const auto t = std::exp(-j * k0 * std::sqrt(eps * mu) * d);
    const auto den = 1.0 - gamma * gamma * t * t;
    return {gamma * (1.0 - t * t) / den, t * (1.0 - gamma * gamma) / den};
}

// The uncorrected S11 of slabAnalyzer() at the points of threePoints(): the raw directivity
// of port 1 added to the slab's reflection.
inline std::vector<std::complex<double>> rawS11() {
    std::vector<std::complex<double>> out;
    for (double f : {1e9, 1.5e9, 2e9})
        out.push_back(0.1 + slabReflectionTransmission({4.0, -0.2}, 1.0, 0.01, f).first);
    return out;
}

} // namespace trektest
