// The gated TE/TM measurement against the recording analyzer: the traces it reads are built
// here from the test's own closed form of a metal-backed slab behind the plate's and the
// empty fixture's references, so the normalisation must give the slab's reflectivity exactly.

#include "SlabReflection.h"
#include "TestArchHost.h"

#include "instruments/fake/FakeMeas.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/channel/Reflectivity.h"
#include "platform/operator/ScriptedOperator.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using archtest::cplx;
using archtest::MetalBackedSlab;
using archtest::Polarisation;
using velloran::instruments::FakeMeas;

// The closed form is computed in std::complex, while the channel's arrays and the fake's traces
// take CComplex.
CComplex C(cplx z) {
    return {z.real(), z.imag()};
}

// The operator moves the arch when asked: the action of a prompt runs before it is answered.
class ArchOperator : public velloran::op::ScriptedOperator {
public:
    // Keyed by the prompt's whole text. A prompt whose wording differs by one character finds no
    // action and the traces stay as they were, so the TM pass would then read the TE traces.
    std::map<std::string, std::function<void()>> onPrompt;
    // Not owned and null unless a test wants the order of events; the vector it points to must
    // outlive the measurement.
    std::vector<std::string>* log = nullptr;
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
        if (log)
            log->push_back(std::string(text));
        // Prompts without an action are normal: only the TM prompt has one in this fixture, and
        // the calibration and error messages fall through to the scripted answer.
        const auto it = onPrompt.find(std::string(text));
        if (it != onPrompt.end())
            it->second();
        // The base class answers last, so the traces are already switched when the channel gets
        // its answer and goes on to sweep.
        return ScriptedOperator::MessageBox(text, caption, style);
    }
};

// 21 points make 20 steps over the 4.2 GHz band, which gives the 210 MHz step that the gate span
// below is chosen against.
constexpr int kPoints = 21;
constexpr double kStart = 8.2e9, kStop = 12.4e9;
const cplx kEps{4.2, -0.6}, kMu{1.3, -0.2};
constexpr double kThickness = 0.0035, kAngle = 30.0;
// A gate nearly as wide as the sweep's 210 MHz steps allow (1/210 MHz = 4.76 ns): its
// transition, about 1.2/4.2 ns = 286 MHz, reaches the two outer points at either edge, which
// the results mark instead of showing; every other point is the slab's.
constexpr double kGateSpanNs = 4.2;
// With 21 points this holds for 0, 1, 19 and 20. Tests use it to choose between expecting the 9999
// mark and expecting a value in dB.
bool AtTheGatesEdge(int i) {
    return i < 2 || i > kPoints - 3;
}

// What the analyzer would read in one arch position, both directions from the same sweep.
struct Traces {
    std::vector<CComplex> s21, s12;
};

class ArchMeasure : public ::testing::Test {
protected:
    // The fake's sweep and the channel's must agree, since a mismatch makes Measure() reset the
    // setup instead of measuring. The arch starts in the TE position, so the TE traces are loaded
    // here and the TM ones only when the prompt for them appears.
    void SetUp() override {
        fake->setNumber("ReadStartFrequency", kStart);
        fake->setNumber("ReadStopFrequency", kStop);
        fake->setNumber("ReadNumPoints", kPoints);
        host.instrument = fake.get();
        arch.SetDocument(&host);
        arch.SetChannelNumber(1);
        arch.SetInstrument(fake.get());
        arch.SetStartFrequency(kStart);
        arch.SetStopFrequency(kStop);
        arch.m_numPoints = kPoints;
        arch.BuildFrequencyList();
        arch.m_archCalibrated = true;
        arch.m_gateCentreS12 = 6.1e-9;
        arch.m_gateSpanNs = kGateSpanNs;
        // Needs the frequency list built above, and must run before the traces are handed to the
        // fake because it fills them.
        BuildReferences();
        fake->setTrace("S21", te.s21);
        fake->setTrace("S12", te.s12);
        // The action looks up tm when the prompt is shown, not now, so a test may still alter the
        // TM traces before it calls Measure().
        op.onPrompt["Switch the arch to the TM position."] = [this] {
            fake->setTrace("S21", tm.s21);
            fake->setTrace("S12", tm.s12);
        };
    }

    // The plate reflects -1 of the path A e^(-jw tau); a little leakage L is left in the gate.
    // Gated references: empty E = L, plate P = L - A; TE sample L + A r. TM sample A r against
    // P = -A (its empty references are not used, so no leakage in them).
    void BuildReferences() {
        for (std::array<CData, 4>* s : {&arch.m_tePlate, &arch.m_teEmpty, &arch.m_tmPlate,
                                        &arch.m_tmEmpty})
            for (CData& r : *s)
                r.SetSize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double f = arch.m_frequencies[i];
            const double w = 2.0 * std::numbers::pi * f;
            // S21 and S12 get different amplitudes and delays, so a result normalised with the
            // other direction's references would miss the closed form.
            const cplx a21 = std::polar(0.3, -w * 6.0e-9), a12 = std::polar(0.28, -w * 6.1e-9);
            const cplx l21 = std::polar(0.012, -w * 1.0e-9), l12 = std::polar(0.009, -w * 1.1e-9);
            const cplx rte = MetalBackedSlab(Polarisation::TE, kEps, kMu, kThickness, kAngle, f);
            const cplx rtm = MetalBackedSlab(Polarisation::TM, kEps, kMu, kThickness, kAngle, f);
            // The plate less the empty fixture is (L - A) - L = -A, so the leakage cancels exactly
            // and only the path is left to divide by.
            arch.m_teEmpty[CArch::kS21][i] = C(l21);
            arch.m_teEmpty[CArch::kS12][i] = C(l12);
            arch.m_tePlate[CArch::kS21][i] = C(l21 - a21);
            arch.m_tePlate[CArch::kS12][i] = C(l12 - a12);
            arch.m_tmPlate[CArch::kS21][i] = C(-a21);
            arch.m_tmPlate[CArch::kS12][i] = C(-a12);
            // Less the empty reference this is A r, and over the plate's -A it gives -r. The
            // expected coefficient is r, so the measurement has to count the plate as -1. The TM
            // trace reaches the same form without a subtraction.
            te.s21.push_back(C(l21 + a21 * rte));
            te.s12.push_back(C(l12 + a12 * rte));
            tm.s21.push_back(C(a21 * rtm));
            tm.s12.push_back(C(a12 * rtm));
            // Both directions share one expected value per point, because the slab's coefficient
            // does not depend on the path's amplitude or delay.
            expectedTe.push_back(rte);
            expectedTm.push_back(rtm);
        }
    }

    // The fake and the host are declared before the channel, which is given raw pointers to both.
    // Members are destroyed in reverse order, so the channel goes first.
    velloran::com::ComPtr<FakeMeas> fake = FakeMeas::create();
    TestArchHost host;
    CArch arch;
    ArchOperator op;
    // Must stay below op: it holds on to that operator and has to be destroyed before it.
    velloran::op::ScopedOperator use{op};
    Traces te, tm;
    std::vector<cplx> expectedTe, expectedTm;
};

TEST_F(ArchMeasure, TeAndTmReflectivityIsTheSlabsClosedForm) {
    ASSERT_TRUE(arch.Measure());
    ASSERT_EQ(host.record.eArray.GetSize(), kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // The coefficients are checked at every point, the outer ones included. The tolerance
        // leaves room for rounding only, as the references cancel algebraically.
        EXPECT_NEAR(arch.m_teReflectivityS21[i].re, expectedTe[k].real(), 1e-12) << i;
        EXPECT_NEAR(arch.m_teReflectivityS21[i].im, expectedTe[k].imag(), 1e-12) << i;
        EXPECT_NEAR(arch.m_teReflectivityS12[i].re, expectedTe[k].real(), 1e-12) << i;
        EXPECT_NEAR(arch.m_tmReflectivityS21[i].re, expectedTm[k].real(), 1e-12) << i;
        EXPECT_NEAR(arch.m_tmReflectivityS12[i].im, expectedTm[k].imag(), 1e-12) << i;
        // At the edges only the presented values are replaced, and both parts are, since each
        // carries one polarisation.
        if (AtTheGatesEdge(i)) {
            EXPECT_EQ(host.record.eArray[i].re, 9999.0) << i;
            EXPECT_EQ(host.record.eArray[i].im, 9999.0) << i;
            continue;
        }
        // The record packs two real curves into one complex array: the real part is the TE
        // reflectivity in dB and the imaginary part the TM one.
        EXPECT_NEAR(host.record.eArray[i].re, archtest::Db(expectedTe[k]), 1e-9) << i;
        EXPECT_NEAR(host.record.eArray[i].im, archtest::Db(expectedTm[k]), 1e-9) << i;
    }
    // The slab is no plate: a few dB below it somewhere in the band.
    EXPECT_LT(host.record.eArray[kPoints / 2].re, -0.5);
    EXPECT_TRUE(host.record.shown);
    EXPECT_TRUE(host.record.hasData);
    ASSERT_EQ(host.record.frequencies.GetSize(), kPoints);
    EXPECT_DOUBLE_EQ(host.record.frequencies[0], kStart);
    EXPECT_EQ(arch.m_measurementPresent, 1);
    EXPECT_EQ(arch.m_measuredModel, arch.m_model);
    EXPECT_FALSE(arch.HasStatusDialog());
}

TEST_F(ArchMeasure, EachPassTakesOneSweepAfterItsPrompt) {
    std::vector<std::string> log;
    // Operator and analyzer write to the same list, so prompts, sweeps and reads are compared as
    // one sequence.
    op.log = &log;
    fake->setHook("TriggerSweep", [&log] { log.push_back("sweep"); });
    fake->setHook("RetMeas", [&log] { log.push_back("read"); });
    ASSERT_TRUE(arch.Measure());
    // Each pass reads twice after a single sweep, once per direction. A sweep before the prompt
    // would measure the arch in its old position.
    const std::vector<std::string> expected{"Switch the arch to the TE position.",
                                            "sweep",
                                            "read",
                                            "read",
                                            "Switch the arch to the TM position.",
                                            "sweep",
                                            "read",
                                            "read"};
    EXPECT_EQ(log, expected);
    // The S21 gate is searched on the sample's trace each pass; S12 keeps the calibration's.
    EXPECT_EQ(fake->count("FindTimeDomainPeak"), 2);
    std::vector<std::string> gates;
    for (const auto& call : fake->calls())
        if (call.op == "SetGate")
            gates.push_back(call.args.at(0) + " " + call.args.at(1) + " " + call.args.at(2));
    // Two gates per pass, one for each direction, so index 1 is the second gate of the TE pass.
    ASSERT_EQ(gates.size(), 4u);
    // The centre is the fixture's m_gateCentreS12 unchanged, and the span arrives in seconds: 4.2
    // ns becomes 4.2e-09.
    EXPECT_EQ(gates[1], "6.1e-09 4.2e-09 3");
    EXPECT_EQ(op.Messages().at(0).caption, "Dera Measurement");
}

TEST_F(ArchMeasure, TeOnlyRunsOnePassWithoutPrompts) {
    arch.m_teAndTm = false;
    ASSERT_TRUE(arch.Measure());
    EXPECT_TRUE(op.Messages().empty());
    EXPECT_EQ(fake->count("TriggerSweep"), 1);
    // The TM arrays are empty rather than filled with zeros, so their size tells that no TM pass
    // was made.
    EXPECT_EQ(arch.m_tmReflectivityS21.GetSize(), 0);
    EXPECT_EQ(arch.m_tmReflectivityS12.GetSize(), 0);
    // With no TM pass the imaginary part is plain 0.0 at all points, the gate's edges included,
    // where the 9999 mark would otherwise stand.
    for (int i = 0; i < kPoints; ++i)
        EXPECT_EQ(host.record.eArray[i].im, 0.0);
}

TEST_F(ArchMeasure, ThePlateReadsZeroDbAndTheEmptyFixtureMinus200) {
    arch.m_teAndTm = false;
    std::vector<CComplex> plate, empty;
    for (int i = 0; i < kPoints; ++i) {
        // The references themselves serve as traces: the plate normalises to (P - E)/(P - E), the
        // empty fixture to 0/(P - E).
        plate.push_back(arch.m_tePlate[CArch::kS21][i]);
        empty.push_back(arch.m_teEmpty[CArch::kS21][i]);
    }
    // S12 still carries the slab, so reading 0 dB below shows that the presented reflectivity
    // comes from S21.
    fake->setTrace("S21", plate);
    ASSERT_TRUE(arch.Measure());
    for (int i = 0; i < kPoints; ++i) {
        EXPECT_NEAR(arch.m_teReflectivityS21[i].re, -1.0, 1e-12);
        if (AtTheGatesEdge(i))
            EXPECT_EQ(host.record.eArray[i].re, 9999.0) << i;
        else
            EXPECT_NEAR(host.record.eArray[i].re, 0.0, 1e-9) << i;
    }
    // No reflection at all is said as such, at the edges too.
    fake->setTrace("S21", empty);
    ASSERT_TRUE(arch.Measure());
    for (int i = 0; i < kPoints; ++i)
        EXPECT_EQ(host.record.eArray[i].re, -200.0);
}

TEST_F(ArchMeasure, AZeroPlateReferenceIsMarkedAsNoReflection) {
    // The TM pass divides by the plate alone, so a zero there leaves nothing to divide by.
    arch.m_tmPlate[CArch::kS21][3] = {0.0, 0.0};
    // The TE pass divides by plate less empty, so equal references give the same zero divisor
    // although neither is zero itself.
    arch.m_tePlate[CArch::kS21][4] = arch.m_teEmpty[CArch::kS21][4];
    ASSERT_TRUE(arch.Measure());
    EXPECT_EQ(host.record.eArray[3].im, -200.0);
    EXPECT_EQ(host.record.eArray[4].re, -200.0);
    // A neighbouring point keeps its value: the mark applies per point and does not fail the
    // measurement.
    EXPECT_NEAR(host.record.eArray[5].im, archtest::Db(expectedTm[5]), 1e-9);
}

TEST_F(ArchMeasure, PortsNameTheStatusTexts) {
    // The first text names port 2 and then port 1, as S21 does for ports 1 and 2, so ports 3 and 1
    // give S13 first and S31 second.
    arch.m_port1 = 3;
    arch.m_port2 = 1;
    arch.m_teAndTm = false;
    ASSERT_TRUE(arch.Measure());
    std::vector<std::string> texts;
    using Event = velloran::op::ScriptedOperator::Event;
    // Windows produce other events too; only changes of text are collected.
    for (const Event& e : op.Events())
        if (e.kind == Event::Kind::Window && e.change == velloran::op::WindowChange::Text)
            texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Measuring S13.", "Measuring S31."}));
    EXPECT_EQ(op.ShownTitles(0).at(0), "Measure - Channel 1");
}

TEST_F(ArchMeasure, AnUncalibratedChannelLeavesThePreviousResults) {
    ASSERT_TRUE(arch.Measure());
    const double before = host.record.eArray[2].re;
    arch.m_archCalibrated = false;
    // If a TE pass ran after all, it would now read the TM trace and the stored TE coefficients
    // would change.
    fake->setTrace("S21", tm.s21);
    EXPECT_FALSE(arch.Measure());
    // Two position prompts from the first measurement and one refusal from the second.
    ASSERT_EQ(op.Messages().size(), 3u);
    EXPECT_EQ(op.Messages().back().text, "An arch calibration is required before a measurement.");
    EXPECT_EQ(op.Messages().back().caption, "Dera");
    EXPECT_EQ(host.record.eArray[2].re, before);
    EXPECT_NEAR(arch.m_teReflectivityS21[2].re, expectedTe[2].real(), 1e-12);
}

TEST_F(ArchMeasure, WithoutAnAnalyzerNothingIsMeasured) {
    ASSERT_TRUE(arch.Measure());
    const double before = host.record.eArray[2].re;
    const std::size_t shown = op.Messages().size();
    // Both ways to an analyzer are cut, the channel's own and the one the document lends, so the
    // channel cannot fetch it again.
    arch.DetachInstrument();
    host.instrument = nullptr;
    // Cleared after detaching, so that the empty call list at the end speaks for Measure() alone.
    fake->clearCalls();
    EXPECT_FALSE(arch.Measure());
    ASSERT_EQ(op.Messages().size(), shown + 1);
    EXPECT_EQ(op.Messages().back().text, "This function requires an instrument.");
    EXPECT_EQ(op.Messages().back().caption, "Instrument");
    EXPECT_EQ(host.record.eArray[2].re, before);
    // The earlier measurement still counts as present, since its results were kept.
    EXPECT_EQ(arch.m_measurementPresent, 1);
    EXPECT_TRUE(fake->calls().empty());
}

TEST_F(ArchMeasure, ARefusedOrShortReadKeepsThePreviousResultsAndFails) {
    ASSERT_TRUE(arch.Measure());
    const CData previous = arch.m_tmReflectivityS21;
    const std::size_t shown = op.Messages().size();
    for (const char* failing : {"RetMeas", "SetS12", "TriggerSweep"}) {
        fake->queueResults(failing, {0, 1});
        // The successful run above set this to 1; clearing it shows that a failed run does not set
        // it again.
        arch.m_measurementPresent = 0;
        EXPECT_FALSE(arch.Measure()) << failing;
        EXPECT_EQ(arch.m_measurementPresent, 0) << failing;
        ASSERT_EQ(arch.m_tmReflectivityS21.GetSize(), kPoints);
        EXPECT_EQ(arch.m_tmReflectivityS21[7].re, previous[7].re) << failing;
        // The TE results must survive as well. The fake still holds the TM traces from the first
        // run, so TE coefficients taken from a failed run would differ from the closed form.
        EXPECT_NEAR(arch.m_teReflectivityS21[7].re, expectedTe[7].real(), 1e-12) << failing;
        EXPECT_FALSE(arch.HasStatusDialog());
        // Empties the queue so that the next name in the list is tried on its own.
        fake->queueResults(failing, {});
    }
    EXPECT_GT(op.Messages().size(), shown);
    EXPECT_EQ(op.Messages().back().caption, "Dera Measurement");
    // References shorter than the sweep are refused the same way.
    arch.m_tmPlate[CArch::kS12].SetSize(kPoints - 1);
    // One TM reference now has 20 points against the sweep's 21.
    EXPECT_FALSE(arch.Measure());
}

TEST_F(ArchMeasure, AnAnalyzerSweepOtherThanTheChannelsResendsTheSetupAndMeasuresNothing) {
    // 1 Hz in 8.2 GHz is already a mismatch; the sweeps are not compared with a wide tolerance.
    fake->setNumber("ReadStartFrequency", kStart + 1.0);
    EXPECT_FALSE(arch.Measure());
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "The instrument settings do not correspond to the software "
                                     "settings.  The software will be reset.");
    EXPECT_EQ(op.Messages()[0].caption, "Instrument Setup");
    EXPECT_EQ(fake->count("Setup_inst"), 1);
    EXPECT_EQ(fake->count("TriggerSweep"), 0);
    // The channel keeps this field in GHz although the setter was given hertz. The analyzer's
    // start would read 8.200000001 here.
    EXPECT_EQ(arch.m_startFrequency, 8.2); // not adopted
}

TEST(ArchReflectivity, DecibelsAndTheZeroMark) {
    using velloran::arch::ReflectivityDb;
    // Zero has no logarithm, so -200 stands for no reflection.
    EXPECT_EQ(ReflectivityDb({0.0, 0.0}), -200.0);
    // The magnitude counts, not one part: 20 log10(0.1) = -20 here, and 0.6 with 0.8 below has
    // magnitude 1, hence 0 dB.
    EXPECT_DOUBLE_EQ(ReflectivityDb({0.0, -0.1}), -20.0);
    EXPECT_DOUBLE_EQ(ReflectivityDb({-1.0, 0.0}), 0.0);
    EXPECT_DOUBLE_EQ(ReflectivityDb({0.6, 0.8}), 0.0);
}

// A sample on the metal plate reflects no more than the plate: a trace that normalises above
// it (a gate that smeared the band's edge, say), by however little, is marked, not shown as a
// reflectivity above 0 dB; the plate itself is data.
TEST_F(ArchMeasure, AReflectivityAboveThePlatesIsMarked) {
    struct Row {
        int point;
        double gain; // |R| the trace normalises to, against the closed form's phase
        bool marked;
    };
    // Points 0 and 1 lie at the gate's edge and are marked in any case; 2 to 4 are marked for
    // their gain alone. Points 4 and 5 bracket the limit: an excess of 1e-4 is marked, while a
    // gain of 1, with its rounding, is not.
    const Row rows[] = {{0, 4.0, true},  {1, 1.2, true},        {2, 1.06, true},
                        {3, 1.05, true}, {4, 1.0 + 1e-4, true}, {5, 1.0, false},
                        {6, 0.55, false}};
    for (const Row& r : rows) {
        const std::size_t k = static_cast<std::size_t>(r.point);
        const double f = arch.m_frequencies[r.point];
        const double w = 2.0 * std::numbers::pi * f;
        // Must repeat the path and leakage of BuildReferences(), otherwise the trace would not
        // normalise to the gain in the table.
        const cplx a21 = std::polar(0.3, -w * 6.0e-9), l21 = std::polar(0.012, -w * 1.0e-9);
        // Dividing by the magnitude keeps the slab's phase and leaves the gain as the only size.
        const cplx rte = r.gain * expectedTe[k] / std::abs(expectedTe[k]);
        const cplx rtm = r.gain * expectedTm[k] / std::abs(expectedTm[k]);
        te.s21[k] = C(l21 + a21 * rte);
        tm.s21[k] = C(a21 * rtm);
    }
    // Only the TE trace is handed over again; the changed TM trace is picked up by the prompt's
    // action.
    fake->setTrace("S21", te.s21);
    ASSERT_TRUE(arch.Measure());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.point);
        const double db = 20.0 * std::log10(r.gain);
        // The coefficients stay as measured; only the reflectivity presented is marked.
        EXPECT_NEAR(CComplex::Abs(arch.m_teReflectivityS21[r.point]), r.gain, 1e-12);
        if (r.marked) {
            EXPECT_EQ(host.record.eArray[r.point].re, 9999.0);
            EXPECT_EQ(host.record.eArray[r.point].im, 9999.0);
        } else {
            EXPECT_NEAR(host.record.eArray[r.point].re, db, 1e-9);
            EXPECT_NEAR(host.record.eArray[r.point].im, db, 1e-9);
        }
    }
    // The points the table leaves alone, 7 to 18, still show the slab, so a marked point does not
    // affect the others.
    for (int i = 7; i < kPoints - 2; ++i)
        EXPECT_NEAR(host.record.eArray[i].re, archtest::Db(expectedTe[static_cast<std::size_t>(i)]),
                    1e-9);
}

} // namespace
