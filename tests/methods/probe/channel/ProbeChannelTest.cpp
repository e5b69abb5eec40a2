// CProbe's defaults, sweep, clamps, frequency lists, text forms, copy and numerics calls.

#include "instruments/fake/FakeMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/models/ForwardModel.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

class ProbeChannel : public ::testing::Test {
protected:
    // The limits are static and shared by all channels, and some tests, as well as RebuildSweep,
    // change them. Resetting before and after keeps the result of one test from depending on
    // another.
    void SetUp() override { CProbe::Limits() = ProbeAnalyzerLimits{}; }
    void TearDown() override { CProbe::Limits() = ProbeAnalyzerLimits{}; }
};

TEST_F(ProbeChannel, NewChannelDefaults) {
    CProbe p;
    EXPECT_EQ(p.GetStartFrequency(), 1e6);
    EXPECT_EQ(p.GetStopFrequency(), 20e9);
    EXPECT_EQ(p.m_strStartUnit, "MHz");
    EXPECT_EQ(p.m_strStopUnit, "GHz");
    EXPECT_EQ(p.m_nPoints, 101);
    EXPECT_EQ(p.m_nSweepType, 0);
    EXPECT_EQ(p.m_nPort, 1);
    EXPECT_EQ(p.m_nAverages, 1);
    EXPECT_EQ(p.m_nCalType, 1);
    EXPECT_EQ(p.m_nProbeType, 1);
    EXPECT_EQ(p.m_nRefreshStd, 0);
    EXPECT_EQ(p.m_dWaterTemp, 25.0);
    EXPECT_EQ(p.m_dIfBandwidth, -1.0);
    EXPECT_EQ(p.m_dPower, -100.0);
    EXPECT_EQ(p.m_nReserved, 1);
    EXPECT_EQ(p.m_nLearnLength, 0);
    // The learn block has its full 50000 bytes from the start, although the length kept beside it
    // is 0. The state record stores the block at this fixed size.
    EXPECT_EQ(p.m_learn.size(), 50000u);
    EXPECT_EQ(p.m_learn[0], 0);
    EXPECT_EQ(p.InstrumentId(), "");
    EXPECT_EQ(p.m_module.m_nSelected, -1);
    EXPECT_FALSE(p.m_module.m_bBuiltIn);
    EXPECT_EQ(p.m_dTwinDiameter, 0.1562);
    EXPECT_EQ(p.m_dTwinSpacing, 0.842);
    EXPECT_EQ(p.m_dTwinLoad, 100.0);
    EXPECT_EQ(p.m_strStdLabel[2], "20C Water");
    EXPECT_EQ(p.m_dStdEpsS[2], 80.4);
    EXPECT_EQ(p.m_dStdEpsInf[1], 1e10);
    EXPECT_EQ(p.m_dStdTau[2], 9.3e-12);
    EXPECT_EQ(p.m_dStdAlpha[2], 0.013);
    EXPECT_EQ(p.m_nStdModel[0], 1);
    EXPECT_EQ(p.m_dCoefD, 1.0);
    EXPECT_EQ(p.m_dCoefScale, 1.0);
    // The high-temperature probe's coefficients.
    EXPECT_EQ(p.m_dCoefA0, 3.83253203443e-12);
    EXPECT_EQ(p.m_adCoef[0], 1.08724393913);
    EXPECT_EQ(p.m_adCoef[28], -1.98497819773e-54);
    EXPECT_EQ(p.GetInstrument(), nullptr);
    EXPECT_FALSE(p.IsChannelSelected());
}

// A frequency is kept as a number and a unit text, and the setter picks the largest unit that
// leaves the number at 1 or more: 2.5e9 becomes 2.5 GHz and 45e3 becomes 45 KHz, while 999 stays
// in Hz.
TEST_F(ProbeChannel, FrequencyUnits) {
    CProbe p;
    p.SetStartFrequency(2.5e9);
    EXPECT_EQ(p.m_dStart, 2.5);
    EXPECT_EQ(p.m_strStartUnit, "GHz");
    p.SetStartFrequency(999.0);
    EXPECT_EQ(p.m_dStart, 999.0);
    EXPECT_EQ(p.m_strStartUnit, "Hz");
    p.SetStopFrequency(45e3);
    EXPECT_EQ(p.m_dStop, 45.0);
    EXPECT_EQ(p.m_strStopUnit, "KHz");
    // The comparison is case-sensitive, so 45 is read back as 45 Hz and not as 45000.
    p.m_strStopUnit = "kHz"; // not one of the unit texts: factor 1
    EXPECT_EQ(p.GetStopFrequency(), 45.0);
    EXPECT_EQ(CProbe::FormatFrequency(2.5e9), "2.5 GHz");
    // All twelve significant digits have to survive; the six that streams and printf give by
    // default would shorten this to 123.457 GHz.
    EXPECT_EQ(CProbe::FormatFrequency(123456789012.0), "123.456789012 GHz");
    EXPECT_EQ(CProbe::FormatFrequency(1e6), "1 MHz");
    EXPECT_EQ(CProbe::FormatFrequency(1500.0), "1.5 KHz");
    EXPECT_EQ(CProbe::FormatFrequency(12.0), "12 Hz");
    EXPECT_EQ(CProbe::FormatInt(-42), "-42");
}

TEST_F(ProbeChannel, ClampsAgainstTheAnalyzerLimits) {
    // In order: lowest and highest frequency, then fewest and most points.
    CProbe::Limits() = {1e7, 2e10, 3, 1601};
    struct Case {
        double start, stop;
        double wantStart, wantStop;
    };
    // Values outside the range go to the nearer limit, but a value on the opposite limit is moved
    // as well: a start of 2e10 drops to 1e7 and a stop of 1e7 rises to 2e10, which keeps the sweep
    // from shrinking to nothing at one edge.
    for (const Case& c : {Case{5e6, 1e9, 1e7, 1e9}, Case{2e10, 2e10, 1e7, 2e10},
                          Case{1e7, 1e7, 1e7, 2e10}, Case{3e8, 3e10, 3e8, 2e10}}) {
        CProbe p;
        p.SetStartFrequency(c.start);
        p.SetStopFrequency(c.stop);
        EXPECT_EQ(p.ClampStartFrequency(), c.wantStart) << c.start;
        EXPECT_EQ(p.ClampStopFrequency(), c.wantStop) << c.stop;
        // The clamps also store their result, so the getters have to agree with what was returned.
        EXPECT_EQ(p.GetStartFrequency(), c.wantStart);
        EXPECT_EQ(p.GetStopFrequency(), c.wantStop);
    }
    CProbe p;
    p.SetNumPoints(1);
    EXPECT_EQ(p.GetNumPoints(), 3);
    p.SetNumPoints(5000);
    EXPECT_EQ(p.GetNumPoints(), 1601);
    EXPECT_EQ(p.m_nPoints, 1601);
}

TEST_F(ProbeChannel, LinearLists) {
    CProbe p;
    p.SetStartFrequency(1e9);
    p.SetStopFrequency(2e9);
    p.SetNumPoints(11);
    p.BuildFrequencyList();
    ASSERT_EQ(p.m_freqs.GetSize(), 11);
    // Both ends belong to the list, so 11 points make 10 steps of (2e9 - 1e9) / 10 = 1e8.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(p.m_freqs[i], 1e9 + 1e8 * i, 1e-3);
    // With one point the usual division by the number of points less one would be a division by
    // zero; the list then holds the start frequency alone.
    p.SetNumPoints(1);
    p.BuildFrequencyList();
    ASSERT_EQ(p.m_freqs.GetSize(), 1);
    EXPECT_EQ(p.m_freqs[0], 1e9);
}

TEST_F(ProbeChannel, LogarithmicLists) {
    CProbe p;
    p.SetStartFrequency(1e8);
    p.SetStopFrequency(1e10);
    p.SetSweepType(1);
    p.SetNumPoints(101);
    p.BuildFrequencyList();
    ASSERT_EQ(p.m_freqs.GetSize(), 101);
    EXPECT_EQ(p.m_freqs[0], 1e8);
    EXPECT_EQ(p.m_freqs[100], 1e10);
    // The two decades are split into ten segments whose ends are evenly spaced on the logarithmic
    // scale, 10^8, 10^8.2 and so on up to 10^10. With 101 points there are ten steps to a segment,
    // hence every tenth entry.
    for (int k = 0; k <= 10; ++k) {
        const double end = std::pow(10.0, 8.0 + 0.2 * k);
        EXPECT_NEAR(p.m_freqs[10 * k], end, end * 1e-12) << k;
    }
    // Steps are linear inside a segment.
    EXPECT_NEAR(p.m_freqs[12] - p.m_freqs[11], p.m_freqs[11] - p.m_freqs[10], 1e-3);
    // Steps per segment are whole: (105 - 1) / 10 gives 10, so the list has 10 x 10 + 1 = 101
    // entries, fewer than were asked for. Code that sizes arrays has to use the list and not
    // m_nPoints.
    p.SetNumPoints(105);
    p.BuildFrequencyList();
    EXPECT_EQ(p.m_freqs.GetSize(), 101);
    // Up to 10 points (n - 1) / 10 is 0 and no segment gets a step, so the list falls back to the
    // start and stop frequencies.
    for (int n : {1, 5, 10}) {
        p.SetNumPoints(n);
        p.BuildFrequencyList();
        ASSERT_EQ(p.m_freqs.GetSize(), 2) << n;
        EXPECT_EQ(p.m_freqs[0], 1e8);
        EXPECT_EQ(p.m_freqs[1], 1e10);
    }
    // The smallest count that fills the segments: one step in each of the ten, plus the start.
    p.SetNumPoints(11);
    p.BuildFrequencyList();
    EXPECT_EQ(p.m_freqs.GetSize(), 11);
}

TEST_F(ProbeChannel, RebuildSweepWithoutAnInstrumentResetsTheLimits) {
    CProbe::Limits() = {1e7, 2e10, 3, 1601};
    CProbe p;
    p.m_freqs.Add(5.0);
    // Without an instrument the limits are opened wide and the method stops there: the list keeps
    // its single entry of 5 instead of being rebuilt.
    p.RebuildSweep();
    EXPECT_EQ(CProbe::Limits().minFrequency, 1.0);
    EXPECT_EQ(CProbe::Limits().maxFrequency, 2e16);
    EXPECT_EQ(CProbe::Limits().minPoints, 1);
    EXPECT_EQ(CProbe::Limits().maxPoints, 32001);
    ASSERT_EQ(p.m_freqs.GetSize(), 1);
    EXPECT_EQ(p.m_freqs[0], 5.0);
    // With an instrument the sweep is clamped and rebuilt.
    CProbe::Limits() = {1e7, 2e10, 3, 1601};
    auto meas = velloran::instruments::FakeMeas::create();
    p.SetInstrument(meas.get());
    p.RebuildSweep();
    // The default start of 1 MHz lies below the lower limit and is raised to it. The default stop
    // of 20 GHz equals the upper limit and stays, so it closes the list of 101 points.
    EXPECT_EQ(p.GetStartFrequency(), 1e7);
    EXPECT_EQ(p.m_freqs.GetSize(), 101);
    EXPECT_EQ(p.m_freqs[100], 2e10);
}

TEST_F(ProbeChannel, CopyTakesSettingsButNotTheChannelsOwnThings) {
    NoProbeHost host;
    CProbe source;
    source.SetDescription("source");
    source.SetChannelNumber(2);
    source.m_nProbeType = 3;
    source.m_dTwinLoad = 50.0;
    source.m_nStdsDone = 3;
    // Marks the last byte of the block, so a copy that stopped short would be noticed.
    source.m_learn[49999] = 0x5a;
    source.m_ed.Add(CComplex(0.1, 0.2));
    auto sourceMeas = velloran::instruments::FakeMeas::create();
    // Set before the instrument is handed over, since SetInstrument takes the identification text
    // into the channel.
    sourceMeas->setIdentification("ANALYZER,Z6620,1");
    source.SetInstrument(sourceMeas.get());
    source.SetDocument(&host);

    CProbe target;
    target.SetDescription("target");
    target.SetChannelNumber(5);
    auto targetMeas = velloran::instruments::FakeMeas::create();
    targetMeas->setIdentification("OTHER");
    target.SetInstrument(targetMeas.get());
    target.CopySettingsFrom(source);
    EXPECT_EQ(target.GetDescription(), "target");
    EXPECT_EQ(target.GetChannelNumber(), 5);
    EXPECT_EQ(target.m_nProbeType, 3);
    EXPECT_EQ(target.m_dTwinLoad, 50.0);
    EXPECT_EQ(target.m_nStdsDone, 3);
    EXPECT_EQ(target.m_learn[49999], 0x5a);
    EXPECT_EQ(target.m_ed.GetSize(), 1);
    // The identification is copied as a setting, although the target keeps its own instrument, so
    // the text and the instrument may disagree after a copy.
    EXPECT_EQ(target.InstrumentId(), "ANALYZER,Z6620,1");
    // The instrument and the document stay with their channels.
    EXPECT_EQ(target.GetInstrument(), targetMeas.get());
    EXPECT_EQ(target.m_pDoc.get(), nullptr);
    // Copy construction differs from CopySettingsFrom: the new channel does take the description.
    // Neither way passes the instrument on.
    const CProbe copy(source);
    EXPECT_EQ(copy.GetInstrument(), nullptr);
    EXPECT_EQ(copy.GetDescription(), "source");
    // A null pointer counts as an empty text. The cast states the pointer type that a bare nullptr
    // would leave open.
    target.SetDescription(static_cast<const char*>(nullptr));
    EXPECT_EQ(target.GetDescription(), "");
}

TEST_F(ProbeChannel, CoefficientsFollowTypeAndAnalyzer) {
    CProbe p;
    p.m_nProbeType = 2;
    p.m_dCoefScale = 7.0;
    p.LoadProbeCoefficients();
    EXPECT_EQ(p.m_dCoefScale, 1.0);
    EXPECT_EQ(p.m_dCoefA0, 1e-12);
    EXPECT_EQ(p.m_adCoef[5], 0.003087205333311);
    // The analyzer's name is found in the middle of the text. For this analyzer type 2 gets the
    // coefficients a new channel starts with in place of its own, and the model becomes series
    // only.
    p.SetInstrumentId("IMPEDANCE Z6630 ANALYZER");
    p.LoadProbeCoefficients();
    EXPECT_EQ(p.m_dCoefA0, 3.83253203443e-12);
    EXPECT_TRUE(p.Model().seriesOnly);
    // Type 4 has no coefficients to load, so the call leaves the ones in place untouched; the 99
    // shows that.
    p.m_nProbeType = 4;
    p.m_dCoefA0 = 99.0;
    p.LoadProbeCoefficients();
    EXPECT_EQ(p.m_dCoefA0, 99.0);
}

TEST_F(ProbeChannel, CalibrationThroughTheChannel) {
    CProbe p;
    p.m_nProbeType = 0;
    p.LoadProbeCoefficients();
    p.SetStartFrequency(1e9);
    p.SetStopFrequency(5e9);
    p.SetNumPoints(5);
    p.BuildFrequencyList();
    const CComplex ed(0.04, -0.01), es(0.1, 0.02), er(0.8, -0.3);
    // Turns a true reflection g into the raw reading of an imperfect analyzer, ed + er g / (1 - es
    // g). Readings of three known standards give three equations for the three unknown terms,
    // which ComputeErrorTerms solves at each frequency.
    const auto raw = [&](CComplex g) {
        return CComplex::Add(ed,
                             CComplex::Div(CComplex::Mul(er, g),
                                           CComplex::Sub(CComplex(1, 0), CComplex::Mul(es, g))));
    };
    for (int i = 0; i < 5; ++i) {
        const double f = p.m_freqs[i];
        // Readings are matched to frequencies by index, so one is added to each of the three
        // arrays for every entry of m_freqs. Standards are counted from 1.
        p.m_std1Meas.Add(raw(p.StandardReflection(1, f)));
        p.m_std2Meas.Add(raw(p.StandardReflection(2, f)));
        p.m_std3Meas.Add(raw(p.StandardReflection(3, f)));
    }
    p.ComputeErrorTerms();
    ASSERT_EQ(p.m_ed.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(p.m_ed[i].re, ed.re, 1e-10);
        EXPECT_NEAR(p.m_es[i].im, es.im, 1e-10);
        EXPECT_NEAR(p.m_er[i].re, er.re, 1e-10);
    }
    // A short standard array is refused and the terms stay.
    p.m_std2Meas.SetSize(4);
    // The sizes have to be checked before any term is written: with four readings for five
    // frequencies the call throws, and the earlier terms remain usable.
    EXPECT_THROW(p.ComputeErrorTerms(), std::out_of_range);
    EXPECT_EQ(p.m_ed.GetSize(), 5);
    EXPECT_NEAR(p.m_ed[0].re, ed.re, 1e-10);
}

TEST_F(ProbeChannel, SolverThroughTheChannel) {
    CProbe p;
    for (int type : {0, 1, 2, 3}) {
        p.m_nProbeType = type;
        // The channel is reused for the four types, so the coefficients have to be reloaded after
        // each change of type, before the model is built from them.
        p.LoadProbeCoefficients();
        const double f[3] = {1e9, 2e9, 3e9};
        CComplex g[3], eps[3];
        double s[3];
        for (int i = 0; i < 3; ++i)
            g[i] = velloran::probe::ModelReflection(p.Model(), f[i], CComplex(12.0, -1.2));
        // Solves back from the reflections the forward model has just produced. The model takes
        // the loss as a negative imaginary part, 12 - 1.2j, while the solver returns it as
        // positive 1.2.
        p.ComputePermittivity(f, g, eps, s, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(eps[i].re, 12.0, 1e-5) << type;
            EXPECT_NEAR(eps[i].im, 1.2, 1e-5) << type;
        }
    }
}

} // namespace
