#include "app/document/TamrixDoc.h"
#include "app/frame/FrameAutomation.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/app/document/ModuleFactory.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <tuple>

namespace {

namespace reg = velloran::registry;
namespace op = velloran::op;
using cplx = std::complex<double>;

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// Reflection of a slab filling a TEM line between matched empty lines, exp(+j w t):
// Z = sqrt(mu/eps), G = (Z - 1)/(Z + 1), T = exp(-j w d sqrt(eps mu)/c),
// S11 = G (1 - T^2) / (1 - G^2 T^2).
cplx SlabReflection(cplx eps, cplx mu, double d, double f) {
    const double c = 299792458.0;
    const cplx z = std::sqrt(mu / eps);
    const cplx g = (z - 1.0) / (z + 1.0);
    const cplx t = std::exp(cplx(0, -2 * M_PI * f * d / c) * std::sqrt(eps * mu));
    return g * (1.0 - t * t) / (1.0 - g * g * t * t);
}

class DocumentSimulator : public ::testing::Test {
protected:
    DocumentSimulator()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-docsim-" + std::to_string(std::random_device{}()))),
          sim(Config()), useOp(ops) {
        std::filesystem::create_directories(dir);
        store = std::make_unique<reg::Store>(dir / "registry.txt");
        doctest::StoreInstrument(*store, kTrekmodClsid, sim.server.socketResource());
        doc = std::make_unique<CTamrixDoc>(profile, *store, headless);
        doc->SetDocumentsFolder(dir / "Documents");
        doc->SetInstrumentFactory(doctest::ModuleFactory(TREKMOD_MODULE));
    }
    ~DocumentSimulator() override {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static velloran::sim::AnalyzerConfig Config() {
        velloran::sim::AnalyzerConfig c;
        c.identification = "Trekla,T4428W,SIM0042,2.1";
        c.maxPoints = 1601;
        c.minFrequency = 30e3;
        c.maxFrequency = 6e9;
        c.slab.epsilon = {4.0, -0.2};
        c.slab.thickness = 0.01;
        return c;
    }
    bool Sent(const std::string& part) {
        for (const std::string& m : sim.server.log().messages()) {
            if (m.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::filesystem::path dir;
    velloran::testing::SimulatorPeer sim;
    velloran::ui::MemoryProfile profile;
    std::unique_ptr<reg::Store> store;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    NoDocumentHost headless;
    std::unique_ptr<CTamrixDoc> doc;
};

TEST_F(DocumentSimulator, FirstIdleStepConnectsAndTheChannelTalksToTheAnalyzer) {
    doc->RunFirstIdleStep();
    ASSERT_NE(doc->instrument, nullptr) << (ops.Messages().empty() ? "" : ops.Messages()[0].text);
    EXPECT_TRUE(doc->instrumentReady);
    // The analyzer was preset and set up for the default channel within its limits: nothing
    // to tell the operator.
    EXPECT_TRUE(ops.Messages().empty()) << ops.Messages()[0].text;
    const auto [points, start, stop] = sim.server.withAnalyzer(
        [](auto& a) { return std::tuple(a.state().points, a.state().start, a.state().stop); });
    EXPECT_EQ(points, 51);
    EXPECT_DOUBLE_EQ(start, 100e6);
    EXPECT_DOUBLE_EQ(stop, 6e9);
    EXPECT_EQ(doc->GetInstrumentId().rfind("Trekla,T4428W,SIM0042,2.1", 0), 0u)
        << doc->GetInstrumentId();
    EXPECT_TRUE(Sent("*IDN?"));
    std::string stored;
    store->getString(reg::kInstrumentKey, reg::instrument::kInstrumentAddress, stored);
    EXPECT_EQ(stored, sim.server.socketResource());

    CLine& line = *doc->channels.GetActiveChannel();
    ASSERT_EQ(line.instrument, doc->instrument);
    line.ReadInstrumentLimits();
    EXPECT_EQ(line.analyzer.analyzerMaxPoints, 1601);
    EXPECT_DOUBLE_EQ(line.analyzer.analyzerMinFrequency, 30e3);
    EXPECT_DOUBLE_EQ(line.analyzer.analyzerMaxFrequency, 6e9);
    EXPECT_EQ(line.analyzer.analyzerMinPoints, 3);

    line.sweep.sweepType = 1; // the analyzer sweeps linearly, whatever the channel holds
    EXPECT_EQ(line.GetInstrumentSweepType(), 0);

    line.options.model = 3;
    line.SelectModelParameter();
    EXPECT_EQ(sim.server.withAnalyzer(
                  [](auto& a) { return a.state().receiverPort * 10 + a.state().sourcePort; }),
              11);

    // The short-backed retrieve reads the analyzer's present trace: the slab's reflection
    // at the channel's 51 points from 100 MHz to 6 GHz.
    {
        // The module keeps real time, the simulator virtual time: move the simulator's clock
        // along while the module waits for the sweep whose trace is read back.
        std::atomic<bool> done{false};
        std::thread ticker([&] {
            while (!done.load()) {
                sim.clock.advance(std::chrono::milliseconds(20));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const int swept = doc->instrument->TriggerSweep();
        done = true;
        ticker.join();
        ASSERT_EQ(swept, 0);
    }
    ASSERT_TRUE(line.RetrieveShortBacked());
    ASSERT_EQ(line.measured.s11.GetSize(), 51);
    for (int i : {0, 17, 33, 50}) {
        const double f = 100e6 + i * (5.9e9 / 50);
        const cplx expected = SlabReflection({4.0, -0.2}, {1.0, 0.0}, 0.01, f);
        EXPECT_NEAR(line.measured.s11[i].re, expected.real(), 1e-9) << i;
        EXPECT_NEAR(line.measured.s11[i].im, expected.imag(), 1e-9) << i;
    }

    // Going offline hands the analyzer back and releases the module object.
    doc->DisconnectInstrument();
    EXPECT_EQ(line.instrument, nullptr);
    EXPECT_FALSE(doc->instrumentReady);
}

TEST_F(DocumentSimulator, AnAnalyzerThatIsGoneLeavesTheDocumentOffline) {
    // Nothing listens on port 1 of the loopback interface: the connection is refused.
    std::strcpy(doc->instrumentAddress, "TCPIP0::127.0.0.1::1::SOCKET");
    doc->RunFirstIdleStep(); // stored settings fail quietly; nothing chosen: offline
    EXPECT_EQ(doc->instrument, nullptr);
    EXPECT_FALSE(doc->instrumentReady);
    EXPECT_TRUE(ops.Messages().empty());
    EXPECT_STREQ(doc->instrumentClsid, "");
    EXPECT_EQ(doc->channels.GetActiveChannelNumber(), 1);
}

} // namespace

namespace {

// A silent analyzer keeps the module's open busy; Cancel in the wait window ends the attempt
// at once and the worker gives the object up when the module returns.
TEST_F(DocumentSimulator, CancelWhileASilentAnalyzerIsOpenedLeavesTheDocumentOffline) {
    velloran::sim::Fault silence;
    silence.kind = velloran::sim::Fault::Kind::NoReply;
    silence.match = "*IDN?";
    silence.times = -1;
    sim.server.inject(silence);
    int pumps = 0;
    std::function<void()> pressLater;
    pressLater = [&] {
        if (++pumps == 3) {
            ops.PressCancel(0); // the wait window, the first window of the attempt
        } else {
            ops.OnPump(pressLater);
        }
    };
    ops.OnPump(pressLater);
    EXPECT_FALSE(doc->ConnectInstrument());
    EXPECT_EQ(doc->instrument, nullptr);
    ASSERT_GE(ops.WindowCount(), 1);
    EXPECT_EQ(ops.Window(0).text, "Connecting to instrument....");
    EXPECT_TRUE(ops.Window(0).cancelPressed);
    EXPECT_FALSE(ops.Window(0).alive);
    // Stored settings, no selection in this attempt: no question, and the next attempt asks
    // for a selection.
    EXPECT_TRUE(ops.Messages().empty());
    EXPECT_STREQ(doc->instrumentClsid, "");
    EXPECT_EQ(doc->channels.GetActiveChannel()->instrument, nullptr);
}

} // namespace

namespace {

// The analyzer's clock is virtual and the module waits in real time: while a measurement
// runs, a ticker moves the simulator's clock along.
class Ticker {
public:
    explicit Ticker(velloran::clock::VirtualClock& clock)
        : thread_([this, &clock] {
              while (!done_.load()) {
                  clock.advance(std::chrono::milliseconds(20));
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~Ticker() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A coaxial line holding a 10 mm sample of e = 4 - j0.2, measured from 1 to 5 GHz, below the
// first thickness resonance (7.5 GHz), where the Nicolson-Ross inversion is exact.
void DefineCoaxChannel(CLine& line) {
    line.holder.holderType = COAX;
    line.holder.lengthUnit = MM;
    line.holder.holderLength = 10;
    line.holder.sampleThickness = 10;
    line.holder.distanceToSample = 0;
    line.options.model = NRW;
    line.SetStartFrequency(1e9);
    line.SetStopFrequency(5e9);
    line.sweep.numPoints = 41;
}

void CalibrateAnalyzer(velloran::testing::SimulatorPeer& sim) {
    sim.server.withAnalyzer([](auto& a) {
        a.setTrueCorrection();
        a.state().correction = velloran::sim::AnalyzerState::CorrectionKind::TwoPort;
        a.state().correctionPorts = {1, 2};
        return 0;
    });
}

TEST_F(DocumentSimulator, TriggerMeasuresTheSampleAndReadsItsPermittivityBack) {
    doc->RunFirstIdleStep();
    ASSERT_NE(doc->instrument, nullptr);
    CLine& line = *doc->channels.GetActiveChannel();
    DefineCoaxChannel(line);
    doc->SetupActiveInstrument();
    {
        // The set-up switched the correction off: without a calibration nothing is measured
        // and nothing is recorded.
        Ticker ticker(sim.clock);
        EXPECT_EQ(doc->TriggerMeasurement(), 1);
    }
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text,
              "A two port calibration must be turned on in order to make the current measurement.");
    EXPECT_FALSE(doc->IsTraceSlotFilled(0));

    CalibrateAnalyzer(sim);
    {
        Ticker ticker(sim.clock);
        EXPECT_EQ(doc->TriggerMeasurement(), 0);
    }
    EXPECT_EQ(ops.Messages().size(), 1u) << ops.Messages().back().text;
    ASSERT_TRUE(doc->IsTraceSlotFilled(0));
    const CMyTrace& data = doc->legacyTraces[0];
    ASSERT_EQ(data.eArray.GetSize(), 41);
    ASSERT_EQ(data.uArray.GetSize(), 41);
    for (int i = 0; i < 41; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(data.eArray[i].re, 4.0, 4e-3);
        EXPECT_NEAR(data.eArray[i].im, 0.2, 1e-3);
        EXPECT_NEAR(data.uArray[i].re, 1.0, 1e-3);
        EXPECT_NEAR(data.uArray[i].im, 0.0, 1e-3);
    }
    EXPECT_DOUBLE_EQ(line.sweep.frequencyList[40], 5e9);
    EXPECT_EQ(line.options.measuredModel, NRW);
}

} // namespace

namespace {

// An analyzer whose data query lies or stays silent once: the measurement fails and says why,
// naming the query; the previous measurement stays; and the next measurement works.
TEST_F(DocumentSimulator, AMeasurementTheAnalyzerSpoilsFailsSayingWhyAndKeepsTheLastOne) {
    using velloran::sim::Fault;
    // Waits on the analyzer end within seconds here.
    ASSERT_EQ(store->setDword(std::string(reg::kInstrumentKey), "InstrumentWaitLimit", 3),
              reg::Status::Ok);
    doc->RunFirstIdleStep();
    ASSERT_NE(doc->instrument, nullptr);
    CLine& line = *doc->channels.GetActiveChannel();
    DefineCoaxChannel(line);
    doc->SetupActiveInstrument();
    CalibrateAnalyzer(sim);
    {
        Ticker ticker(sim.clock);
        ASSERT_EQ(doc->TriggerMeasurement(), 0);
    }
    ASSERT_EQ(line.measured.s11.GetSize(), 41);
    const CComplex kept = line.measured.s11[7];
    const CComplex keptResult = doc->legacyTraces[0].eArray[7];

    // 41 points of NaN: a block of the right size that holds no measurement.
    std::string nanBlock = "#3656";
    const double nan = std::nan("");
    for (int i = 0; i < 82; ++i)
        nanBlock.append(reinterpret_cast<const char*>(&nan), sizeof nan);
    struct Case {
        const char* name;
        Fault fault;
        const char* said; // a part of the message besides the query
    };
    const auto fault = [](Fault::Kind kind) {
        Fault f;
        f.kind = kind;
        f.match = "TRAC:DATA? SDATA";
        return f;
    };
    Fault garbage = fault(Fault::Kind::ReplaceReply);
    garbage.reply = "1.0E+3x@@";
    Fault nans = fault(Fault::Kind::ReplaceReply);
    nans.reply = nanBlock;
    Fault fewer = fault(Fault::Kind::WrongBlockSize);
    fewer.points = 40;
    Fault cut = fault(Fault::Kind::ShortBlock);
    cut.bytes = 100;
    const Case cases[] = {
        {"garbage", garbage, "instead of 41"},
        {"NaN", nans, "not a finite number"},
        {"a block of 40 points", fewer, "a block of 40 points instead of 41"},
        {"a block shorter than announced", cut, "had no reply"},
        {"no answer", fault(Fault::Kind::NoReply), "had no reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.server.inject(c.fault);
        std::size_t before = ops.Messages().size();
        {
            Ticker ticker(sim.clock);
            EXPECT_EQ(doc->TriggerMeasurement(), 1);
        }
        ASSERT_GT(ops.Messages().size(), before);
        const std::string said = ops.Messages().back().text;
        EXPECT_NE(said.find("\"TRAC:DATA? SDATA\""), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(ops.Messages().back().caption, "Trigger Measurement");
        EXPECT_EQ(line.measured.s11[7].re, kept.re);
        EXPECT_EQ(line.measured.s11[7].im, kept.im);
        EXPECT_EQ(doc->legacyTraces[0].eArray[7].re, keptResult.re);

        sim.server.clearFaults();
        before = ops.Messages().size();
        {
            Ticker ticker(sim.clock);
            EXPECT_EQ(doc->TriggerMeasurement(), 0);
        }
        EXPECT_EQ(ops.Messages().size(), before) << ops.Messages().back().text;
        EXPECT_NEAR(doc->legacyTraces[0].eArray[7].re, 4.0, 4e-3);
    }
}

// Retrieve reads the traces on the analyzer only when the calibration the model needs is on,
// as a triggered measurement does; with the calibration check omitted it reads them anyway.
TEST_F(DocumentSimulator, RetrieveRefusesTracesTakenWithoutTheCalibration) {
    doc->RunFirstIdleStep();
    ASSERT_NE(doc->instrument, nullptr);
    CLine& line = *doc->channels.GetActiveChannel();
    DefineCoaxChannel(line);
    doc->SetupActiveInstrument(); // the correction is off now
    {
        Ticker ticker(sim.clock);
        doc->OnRetrieve();
    }
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text,
              "A two port calibration must be turned on in order to make the current measurement.");
    EXPECT_EQ(ops.Messages()[0].caption, "Retrieve measurements");
    EXPECT_FALSE(doc->IsTraceSlotFilled(0));
    EXPECT_EQ(line.hasMeasurement, 0);

    line.options.checkCalibration = false;
    {
        Ticker ticker(sim.clock);
        doc->OnRetrieve();
    }
    EXPECT_EQ(ops.Messages().size(), 1u) << ops.Messages().back().text;
    EXPECT_TRUE(doc->IsTraceSlotFilled(0));

    line.options.checkCalibration = true;
    CalibrateAnalyzer(sim);
    {
        // The traces on the analyzer: a sweep taken with the correction on.
        Ticker ticker(sim.clock);
        ASSERT_EQ(doc->instrument->TriggerSweep(), 0);
        doc->OnRetrieve();
    }
    EXPECT_EQ(ops.Messages().size(), 1u) << ops.Messages().back().text;
    ASSERT_TRUE(doc->IsTraceSlotFilled(0));
    EXPECT_NEAR(doc->legacyTraces[0].eArray[7].re, 4.0, 4e-3);
}

} // namespace

namespace {

// "All Selected Channels" on the handheld analyzer, whose set-up switches its correction off
// and which keeps no error terms to send back: two channels of one sweep are both measured on
// the calibration made for it, and the first can be measured again afterwards; a channel of
// another sweep is told that it lost the calibration before its measurement is refused.
TEST_F(DocumentSimulator, SelectedChannelsOfOneSweepKeepTheAnalyzersCalibration) {
    doc->RunFirstIdleStep();
    ASSERT_NE(doc->instrument, nullptr);
    CLine& first = *doc->channels.GetActiveChannel();
    DefineCoaxChannel(first);
    first.selected = true;
    doc->SetupActiveInstrument();
    const int second = doc->channels.CopyChannel(1);
    ASSERT_EQ(second, 2);
    doc->channels.GetChannel(second)->selected = true;
    doc->channels.SetTriggerScope(1);
    CalibrateAnalyzer(sim);
    {
        Ticker ticker(sim.clock);
        EXPECT_EQ(doc->TriggerMeasurement(), 0);
    }
    EXPECT_TRUE(ops.Messages().empty()) << ops.Messages().front().text;
    EXPECT_EQ(doc->channels.GetActiveChannelNumber(), 1);
    for (int number : {1, 2}) {
        const CLine& line = *doc->channels.GetChannel(number);
        EXPECT_EQ(line.hasMeasurement, 1) << number;
        ASSERT_EQ(line.measured.s11.GetSize(), 41) << number;
    }
    // The first channel's results are those of the sample: measured corrected.
    EXPECT_NEAR(doc->legacyTraces[0].eArray[7].re, 4.0, 4e-3);
    doc->channels.SetTriggerScope(0);
    {
        Ticker ticker(sim.clock);
        EXPECT_EQ(doc->TriggerMeasurement(), 0);
    }
    EXPECT_TRUE(ops.Messages().empty()) << ops.Messages().front().text;

    // Channel 2 sweeps 2-4 GHz: the calibration of 1-5 GHz does not hold for it.
    CLine& other = *doc->channels.GetChannel(second);
    other.SetStartFrequency(2e9);
    other.SetStopFrequency(4e9);
    other.BuildFrequencyList();
    doc->channels.SetTriggerScope(1);
    {
        Ticker ticker(sim.clock);
        EXPECT_EQ(doc->TriggerMeasurement(), 1);
    }
    ASSERT_EQ(ops.Messages().size(), 2u);
    EXPECT_EQ(ops.Messages()[0].text,
              "Setting up the analyzer for channel 2 switched its calibration off: it was "
              "calibrated for the sweep of channel 1, which channel 2 does not share.");
    EXPECT_EQ(ops.Messages()[1].text,
              "A two port calibration must be turned on in order to make the current measurement.");

    // No channel ticked: nothing is measured, and the trigger fails saying why.
    for (int number : {1, 2})
        doc->channels.GetChannel(number)->selected = false;
    const CData kept = first.measured.s11;
    {
        Ticker ticker(sim.clock);
        EXPECT_EQ(doc->TriggerMeasurement(), 1);
    }
    ASSERT_EQ(ops.Messages().size(), 3u);
    EXPECT_EQ(ops.Messages()[2].text, frame::automation::kNoChannelSelected);
    EXPECT_EQ(ops.Messages()[2].caption, "Trigger Measurement");
    EXPECT_EQ(first.measured.s11[7].re, kept[7].re);
    EXPECT_EQ(doc->channels.GetActiveChannelNumber(), 1);
}

} // namespace
