#pragma once
// A probe channel on a handheld analyzer of the simulator, reached through Trekmod over a real
// loopback link: channel 1 from 300 MHz to 3 GHz in 11 points, the fixture told what is under
// the probe, the air-short-water calibration, and the worst relative error of a measured sample.

#include "methods/probe/channel/Probe.h"
#include "sim/vna/ProbeAperture.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/probe/support/ProbeOperator.h"

#include <algorithm>
#include <complex>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace probetest {

// A handheld of the series that uses an outside calibration module.
inline velloran::sim::AnalyzerConfig ProbeAnalyzer(int probeType = 1) {
    velloran::sim::AnalyzerConfig c;
    c.identification = "Trekla,T4451A,SIM0001,1.0";
    c.probe.fitted = true;
    c.probe.probeType = probeType;
    return c;
}

class TrekmodProbeChannel {
public:
    explicit TrekmodProbeChannel(velloran::sim::AnalyzerConfig config, int probeType = 1)
        : peer(std::move(config)) {
        probe.SetDocument(&host);
        probe.SetChannelNumber(1);
        probe.m_nProbeType = probeType;
        probe.SetStartFrequency(300e6);
        probe.SetStopFrequency(3e9);
        probe.SetNumPoints(11);
    }
    TrekmodProbeChannel(const TrekmodProbeChannel&) = delete;
    TrekmodProbeChannel& operator=(const TrekmodProbeChannel&) = delete;

    // The channel meets its analyzer (and the calibration module, where one is).
    void Connect() {
        probe.SetInstrument(peer.meas);
        probe.InitInstrument();
    }
    void SetUp() {
        probe.SetUpInstrument();
        probe.CloseStatusDialog();
    }

    // Tells the simulator what is under the probe now.
    std::function<void()> Under(std::string line) {
        return [this, line] { EXPECT_EQ(Control(line), "OK") << line; };
    }
    std::string Control(const std::string& line) {
        return peer.analyzer([&](velloran::sim::Analyzer& a) {
            return velloran::sim::probeControl(a.config().probe, line);
        });
    }
    // The standards of a calibration of type 1, each measured as the operator is asked.
    void AirShortWater() {
        probe.m_nCalType = 1;
        who.Measure(Under("probe air"));
        who.Measure(Under("probe short"));
        who.Measure(Under("probe water 25"));
        who.Measure();
    }
    // The largest relative error of the channel's result against eps (e' - j e'').
    double WorstError(std::complex<double> eps) const {
        double worst = 0.0;
        const CData& r = probe.m_result;
        EXPECT_EQ(r.GetSize(), 11);
        for (int i = 0; i < r.GetSize(); ++i) {
            const std::complex<double> got(r[i].re, -r[i].im);
            worst = std::max(worst, std::abs(got - eps) / std::abs(eps));
        }
        return worst;
    }
    // The sample eps under the probe, measured.
    double MeasureSample(std::complex<double> eps) {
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

} // namespace probetest
