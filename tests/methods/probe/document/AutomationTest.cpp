// Vovur.Document's 36 methods against a probe document connected to the analyzer simulator's
// probe fixture over loopback through the handheld analyzers' module: every method by its
// identifier, its result code, what it changed, and the refusals of the interface.

#include "chart/document/ChartDocument.h"
#include "instruments/core/ModuleClassIds.h"
#include "methods/probe/document/VovurAutomation.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "platform/operator/CallOperator.h"
#include "sim/vna/ProbeAperture.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/probe/support/ProbeOperator.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace au = velloran::automation;
using au::Value;

// One flag, withCharts, governs both Charts and HasView, so a test can take the charts away and
// give them back in the middle of a run. PostQuit only counts, which lets a test see that a quit
// was posted without anything closing.
class Host : public NoVovurDocHost {
public:
    CChartDocument* Charts() override { return withCharts ? &charts : nullptr; }
    bool HasView() const override { return withCharts; }
    void ResetView() override { charts.ResetView(); }
    void PostQuit() override { ++quits; }
    CChartDocument charts;
    bool withCharts = true;
    int quits = 0;
};

// The fitted probe is type 1. WriteS1p computes its reflections for the same type, so imported
// files and simulated measurements describe the same probe.
velloran::sim::AnalyzerConfig ProbeAnalyzer() {
    velloran::sim::AnalyzerConfig c;
    c.identification = "Trekla,T4451A,SIM0001,1.0";
    c.probe.fitted = true;
    c.probe.probeType = 1;
    return c;
}

// Members are built in the order they are declared, and that order matters: the document takes a
// path inside dir and a pointer to host, and api is built on doc. Destruction runs the other way,
// so the document goes before the host, the peer and the folder it uses.
struct Bench {
    Bench()
        : peer(ProbeAnalyzer(), false),
          doc(profile, velloran::registry::Store(dir.path() / "r.txt"), &host), api(doc) {
        doc.SetDocumentsFolder(dir.path());
        host.charts.OnInitialUpdate();
        // The class identifier passed in is ignored: whatever the document asks for, it gets the
        // peer's own measurement object. AddRef comes before the return so that the pointer handed
        // out carries a reference of its own and a later release does not use up the peer's.
        doc.SetInstrumentFactory([this](const std::string&) {
            peer.meas->AddRef();
            return static_cast<IMeas*>(peer.meas);
        });
        // These only say what to connect to; nothing connects until Connect runs. Tests that leave
        // Connect out therefore run with no instrument.
        doc.instrumentClsid = std::string(velloran::instruments::kTrekmodClsid);
        doc.cardClsid = kVisaCardClsid;
        doc.instrumentAddress = peer.address;
    }
    // Calls the method by its identifier with the arguments; the delivery status.
    std::int32_t Call(int dispId, std::vector<Value>& args, std::int32_t& result) {
        return au::InvokeChecked(api, dispId, args, result);
    }
    // Arguments come in by value, the method writes its answers into that copy, and the copy is
    // kept in last. After Result(5, {L(0)}) on an 11 point sweep, last[0].l is 11. The result
    // starts at -1, so a call that sets no result cannot pass for 0 (done) or 1 (refused).
    std::int32_t Result(int dispId, std::vector<Value> args = {}) {
        std::int32_t result = -1;
        EXPECT_EQ(Call(dispId, args, result), au::kOk) << dispId;
        last = args;
        return result;
    }
    // Returns the action without running it. Under("probe air")() changes the simulated fixture at
    // once, while Under("probe air") alone can be handed to the operator to run later. The line is
    // captured by value, but the bench by pointer, so the bench must outlive the action.
    std::function<void()> Under(std::string line) {
        return [this, line] {
            EXPECT_EQ(peer.analyzer([&](velloran::sim::Analyzer& a) {
                return velloran::sim::probeControl(a.config().probe, line);
            }),
                      "OK")
                << line;
        };
    }
    // A failed ASSERT leaves only this helper, not the test that called it. That is why several
    // tests check doc.instrument again right after Connect.
    void Connect() {
        ASSERT_TRUE(doc.ConnectInstrument());
        doc.SetupInstrumentAfterConnect(doc.GetInstrumentId());
    }

    probetest::ProbeOperator who;
    TempDir dir;
    trektest::TrekmodPeer peer;
    velloran::ui::MemoryProfile profile;
    Host host;
    CVovurDoc doc;
    vovur::VovurAutomation api;
    std::vector<Value> last;
};

Value L(std::int32_t v) {
    return Value::Long(v);
}
Value F(float v) {
    return Value::Float(v);
}
Value D(double v) {
    return Value::Double(v);
}
Value S(std::string v) {
    return Value::String(std::move(v));
}

TEST(VovurAutomation, ThirtySixMethodsByNameAndIdentifier) {
    Bench b;
    const char* names[] = {"TriggerProbe",
                           "CalibrateProbe",
                           "GetMeasurement",
                           "SetMeasurement",
                           "GetNumberPoints",
                           "GetStartFrequency",
                           "GetStopFrequency",
                           "GetS11Data",
                           "GetTemperature",
                           "SetTemperature",
                           "GetRefreshStd",
                           "SetRefreshStd",
                           "GetProbeType",
                           "SetProbeType",
                           "GetCalType",
                           "SetCalType",
                           "SaveSetupFile",
                           "OpenSetupFile",
                           "AutoRefreshOnOff",
                           "AutoRefreshOn",
                           "AutoRefreshOff",
                           "RefreshCal",
                           "CalibrateProbeStd1",
                           "CalibrateProbeStd2",
                           "CalibrateProbeStd3",
                           "Quit",
                           "Show",
                           "Hide",
                           "SetIFBW",
                           "ReadIFBW",
                           "SetPower",
                           "ReadPower",
                           "DataToMemory",
                           "Mean",
                           "StdDev",
                           "SaveDataFile"};
    // An ASSERT, because the loop below pairs 36 identifiers with the 36 names and means nothing
    // if the table has another size.
    ASSERT_EQ(b.api.Methods().size(), 36u);
    // Identifiers start at 1 and the array at 0, hence names[id - 1]: identifier 36 goes with
    // names[35], SaveDataFile.
    for (int id = 1; id <= 36; ++id) {
        const au::Method* m = au::FindMethod(b.api.Methods(), id);
        ASSERT_NE(m, nullptr) << id;
        EXPECT_EQ(m->name, names[id - 1]);
        // Compares addresses, not contents: looking up by name and by identifier must reach the
        // same table entry.
        EXPECT_EQ(au::FindMethod(b.api.Methods(), names[id - 1]), m);
    }
    std::int32_t result = 0;
    std::vector<Value> none;
    // One past the last identifier is refused at delivery, before there is any result code. It
    // goes through Call because Result expects every delivery to succeed.
    EXPECT_EQ(b.Call(37, none, result), au::kMemberNotFound);
}

TEST(VovurAutomation, WithoutAnInstrument) {
    Bench b;
    // Methods 29 to 32 refuse without touching the channel.
    const double bw = b.doc.Active()->m_dIfBandwidth;
    // A result of 1 is a refusal by the method itself; the delivery still succeeds, as Result
    // checks. The two setters and two readers alternate here, and the bandwidth is compared after
    // all four.
    EXPECT_EQ(b.Result(29, {F(1000)}), 1);
    EXPECT_EQ(b.Result(30, {F(5)}), 1);
    EXPECT_EQ(b.Result(31, {F(-10)}), 1);
    EXPECT_EQ(b.Result(32, {F(0)}), 1);
    EXPECT_EQ(b.doc.Active()->m_dIfBandwidth, bw);
    // No window: Show and Hide fail, Quit is posted.
    EXPECT_EQ(b.Result(27), 1);
    EXPECT_EQ(b.Result(28), 1);
    EXPECT_EQ(b.Result(26), 0);
    EXPECT_EQ(b.host.quits, 1);
    // Nothing measured yet.
    EXPECT_EQ(b.Result(3, {L(0), F(0), F(0), F(0)}), 1);
    // The instrument check asks; No leaves everything as it was.
    b.who.op.AnswerMessage(velloran::op::kAnswerNo);
    // The answer has to be set before the call, since the question is put while the method runs.
    // It is set again for method 23 below, which asks for itself.
    EXPECT_EQ(b.Result(1), 1);
    EXPECT_EQ(b.who.op.Messages().back().text,
              "This function requires an instrument. Connect now?");
    b.who.op.AnswerMessage(velloran::op::kAnswerNo);
    EXPECT_EQ(b.Result(23), 1);
}

TEST(VovurAutomation, SettingsOfTheActiveChannel) {
    Bench b;
    struct Case {
        int get, set;
        Value value;
    };
    // The getter is passed -1, which is none of the values set, so a getter that wrote nothing
    // back would fail the comparison instead of passing on an old value.
    for (const Case& c : {Case{11, 12, L(7)}, Case{13, 14, L(3)}, Case{15, 16, L(2)}}) {
        EXPECT_EQ(b.Result(c.set, {c.value}), 0);
        EXPECT_EQ(b.Result(c.get, {L(-1)}), 0);
        EXPECT_EQ(b.last[0].l, c.value.l) << c.get;
    }
    // 22.5 has an exact float representation, so it can be compared for equality both as the float
    // read back and as the double held in the channel.
    EXPECT_EQ(b.Result(10, {F(22.5f)}), 0);
    EXPECT_EQ(b.Result(9, {F(0)}), 0);
    EXPECT_EQ(b.last[0].f, 22.5f);
    EXPECT_EQ(b.doc.Active()->m_dWaterTemp, 22.5);
    for (int onOff : {1, 0}) {
        EXPECT_EQ(b.Result(onOff ? 20 : 21), 0);
        EXPECT_EQ(b.Result(19, {L(-1)}), 0);
        EXPECT_EQ(b.last[0].l, onOff);
    }
    // The module as refresh standard, with no module attached: refused, unchanged.
    EXPECT_EQ(b.Result(12, {L(3)}), 0);
    EXPECT_EQ(b.who.op.Messages().back().text, "An Vexa module was not found.");
    EXPECT_EQ(b.who.op.Messages().back().caption, "Vexa Check");
    // The 7 comes from the first case of the loop above. The call that asked for 3 still answered
    // 0, so this refusal shows in the message and the unchanged field, not in the result code.
    EXPECT_EQ(b.doc.Active()->m_nRefreshStd, 7);
}

TEST(VovurAutomation, AValueNoSettingCanHoldIsRefusedAndNothingChanges) {
    Bench b;
    b.Connect();
    ASSERT_NE(b.doc.instrument, nullptr);
    // p refers to the live channel while before is a full copy taken ahead of the calls. Comparing
    // the two at the end shows whether any refused value got through.
    const CProbe& p = *b.doc.Active();
    const CProbe before = p;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int dispId;
        std::vector<Value> args;
        const char* reason;
    };
    // Each reason is looked for as a part of the text, so a case may give only the start or middle
    // of a message. The last case isolates the log sweep rule: 5 points pass the greater than zero
    // check but fall short of the more than 10 a log sweep needs.
    const Case cases[] = {
        {16, {L(99)}, "The calibration type 99 is not 0 (load/air/short)"},
        {16, {L(-1)}, "The calibration type -1 is not"},
        {14, {L(-5)}, "The probe type -5 is not 0 (standard)"},
        {14, {L(4)}, "The probe type 4 is not"},
        {10, {F(nan)}, "The temperature must be a number."},
        {10, {F(inf)}, "The temperature must be a number."},
        {10, {F(-300)}, "The water temperature must be from 0 to 100 C"},
        {10, {F(1e6)}, "The water temperature must be from 0 to 100 C"},
        {29, {F(nan)}, "The IF bandwidth must be a number greater than zero."},
        {29, {F(-5)}, "The IF bandwidth must be a number greater than zero."},
        {31, {F(inf)}, "The source power must be a number."},
        {4, {D(300e6), D(3e9), L(-5), L(0)}, "The number of points must be greater than zero."},
        {4, {D(3e9), D(300e6), L(11), L(0)}, "The start frequency must be less than the stop"},
        {4, {D(300e6), D(3e9), L(11), L(2)}, "The sweep type must be 0"},
        {4, {D(300e6), D(3e9), L(5), L(1)}, "greater than 10 when the log sweep is used"},
    };
    for (const Case& c : cases) {
        // A new collector for each case, so text left by an earlier refusal cannot satisfy the
        // search for this one.
        velloran::op::CallOperator call;
        EXPECT_EQ(b.Result(c.dispId, c.args), 1) << c.reason;
        EXPECT_NE(call.Text().find(c.reason), std::string::npos) << call.Text();
    }
    EXPECT_EQ(p.m_nCalType, before.m_nCalType);
    EXPECT_EQ(p.m_nProbeType, before.m_nProbeType);
    EXPECT_EQ(p.m_dWaterTemp, before.m_dWaterTemp);
    EXPECT_EQ(p.m_dIfBandwidth, before.m_dIfBandwidth);
    EXPECT_EQ(p.m_dPower, before.m_dPower);
    EXPECT_EQ(p.m_nPoints, before.m_nPoints);
    EXPECT_EQ(p.m_bCalibrated, before.m_bCalibrated);
}

TEST(VovurAutomation, AReadTheAnalyzerDidNotAnswerIsRefusedNotEchoed) {
    // The caller's value is not the analyzer's: a reply that is no number, or none a setting
    // can be, leaves the argument and the channel's setting as they were.
    Bench b;
    b.Connect();
    ASSERT_NE(b.doc.instrument, nullptr);
    struct Case {
        int dispId;
        const char* query;
        const char* reply;
    };
    const Case cases[] = {{30, "SENS:BWID?", "garbage"}, {30, "SENS:BWID?", "NAN"},
                          {30, "SENS:BWID?", "-5"},      {32, "SOUR:POW?", "garbage"},
                          {32, "SOUR:POW?", "INF"},      {32, "SOUR:POW?", "NAN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " " + c.reply);
        const CProbe& p = *b.doc.Active();
        // Read before the fault goes in. Method 30 reads the IF bandwidth and method 32 the power,
        // so the field to watch follows from the identifier.
        const double held = c.dispId == 30 ? p.m_dIfBandwidth : p.m_dPower;
        velloran::sim::Fault fault;
        fault.kind = velloran::sim::Fault::Kind::ReplaceReply;
        fault.match = c.query;
        fault.reply = c.reply;
        // Each case injects one fault and makes one read. The reads after the loop expect the
        // analyzer's true answer, so they also rely on every fault having been used up by then.
        b.peer.inject(fault);
        velloran::op::CallOperator call;
        EXPECT_EQ(b.Result(c.dispId, {F(123)}), 1);
        // 123 is a marker: finding it untouched, together with the result 1, shows that the bad
        // reply was neither written into the argument nor passed off as an answer.
        EXPECT_EQ(b.last[0].f, 123.0f);
        EXPECT_EQ(c.dispId == 30 ? p.m_dIfBandwidth : p.m_dPower, held);
        EXPECT_NE(call.Text().find(c.dispId == 30
                                       ? "The analyzer did not report its IF bandwidth."
                                       : "The analyzer did not report its source power."),
                  std::string::npos)
            << call.Text();
    }
    // An answer of the analyzer's own is taken, the field with it.
    EXPECT_EQ(b.Result(29, {F(1000)}), 0);
    EXPECT_EQ(b.Result(30, {F(123)}), 0);
    EXPECT_EQ(b.last[0].f, 1000.0f);
    EXPECT_EQ(b.doc.Active()->m_dIfBandwidth, 1000.0);
}

// An analyzer that stops answering a query of a call fails the call, at the wait's bound or at
// the Cancel of the status window the wait shows, whatever the step made of the missing reply;
// the next call works.
TEST(VovurAutomation, AnAnalyzerThatStopsAnsweringFailsTheCallAtItsBoundOrAtCancel) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled in the status window" : "bounded");
        Bench b;
        b.Connect();
        ASSERT_NE(b.doc.instrument, nullptr);
        // In the cancel case the limit is an hour, far beyond the 60 seconds allowed below, so
        // only the Cancel can end the wait in time. In the other case the limit of one second has
        // to end it.
        b.peer.driver->Session().SetWaitLimit(cancel ? std::chrono::milliseconds(3600000)
                                                     : std::chrono::milliseconds(1000));
        auto& who = b.who.op;
        const int windowsBefore = who.WindowCount();
        // Runs when the operator pumps during the wait and sets itself up again until it finds a
        // status window with a visible Cancel. It looks only at windows opened after windowsBefore
        // was taken, and once it has pressed it returns without setting itself up again. It
        // captures by reference, so it must stay alive for the whole call.
        std::function<void()> press = [&] {
            for (int i = windowsBefore; i < who.WindowCount(); ++i) {
                const auto& w = who.Window(i);
                if (w.kind == velloran::op::WindowState::Kind::Status && w.alive && w.visible &&
                    w.cancelVisible) {
                    who.PressCancel(i);
                    return;
                }
            }
            who.OnPump(press);
        };
        if (cancel)
            who.OnPump(press);
        velloran::sim::Fault fault;
        fault.kind = velloran::sim::Fault::Kind::NoReply;
        // Method 4 queries the start frequency while it sets the sweep, so a silent analyzer at
        // this query holds up the call in the middle of its work.
        fault.match = "SENS:FREQ:STAR?";
        b.peer.inject(fault);
        const auto t0 = std::chrono::steady_clock::now();
        std::string notes;
        {
            // The collector lives only in this block and its text is copied out, so the second
            // collector below hears the next call alone.
            velloran::op::CallOperator call;
            EXPECT_EQ(b.Result(4, {D(300e6), D(3e9), L(11), L(0)}), 1);
            notes = call.Text();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60)) << "bounded";
        EXPECT_NE(notes.find(cancel ? std::string("was cancelled")
                                    : "The analyzer at " + b.peer.address + " is not answering"),
                  std::string::npos)
            << notes;
        EXPECT_NE(notes.find("\"SENS:FREQ:STAR?"), std::string::npos) << notes;
        velloran::op::CallOperator call;
        // The same arguments as the failed call, so success here shows that the failure left
        // neither the connection nor the document stuck.
        EXPECT_EQ(b.Result(4, {D(300e6), D(3e9), L(11), L(0)}), 0) << call.Text();
        EXPECT_EQ(b.Result(6, {F(0)}), 0);
        EXPECT_FLOAT_EQ(b.last[0].f, 300e6f);
    }
}

TEST(VovurAutomation, SweepCalibrationMeasurementAndResults) {
    Bench b;
    b.Connect();
    ASSERT_NE(b.doc.instrument, nullptr);
    // The sweep goes in as hertz and is held as a number with a unit: 1e6 becomes 1.0 MHz and 3e9
    // becomes 3.0 GHz.
    EXPECT_EQ(b.Result(4, {D(1e6), D(3e9), L(201), L(0)}), 0);
    const CProbe& p = *b.doc.Active();
    EXPECT_EQ(p.m_dStart, 1.0);
    EXPECT_EQ(p.m_strStartUnit, "MHz");
    EXPECT_EQ(p.m_dStop, 3.0);
    EXPECT_EQ(p.m_strStopUnit, "GHz");
    EXPECT_EQ(p.m_nSweepType, 0);
    EXPECT_FALSE(p.m_bCalibrated);
    // This 11 point sweep replaces the 201 points above and holds for the rest of the test, so the
    // valid indexes from here on are 0 to 10.
    EXPECT_EQ(b.Result(4, {D(300e6), D(3e9), L(11), L(0)}), 0);
    EXPECT_EQ(b.Result(5, {L(0)}), 0);
    EXPECT_EQ(b.last[0].l, 11);
    EXPECT_EQ(b.Result(6, {F(0)}), 0);
    EXPECT_FLOAT_EQ(b.last[0].f, 300e6f);
    EXPECT_EQ(b.Result(7, {F(0)}), 0);
    EXPECT_FLOAT_EQ(b.last[0].f, 3e9f);

    // Standard 3 before 1 and 2 is refused by the sequence, and so is the call.
    EXPECT_EQ(b.Result(25), 1);
    EXPECT_FALSE(p.m_bCalibrated);
    EXPECT_EQ(b.Result(16, {L(1)}), 0); // air, short, water
    EXPECT_EQ(b.Result(10, {F(25)}), 0);
    // The standard must be on the simulated probe before the call, because the method measures
    // whatever is there. Type 1 fixes the order as air, short, water, and the water is at the 25 C
    // just set with method 10.
    b.Under("probe air")();
    EXPECT_EQ(b.Result(23), 0);
    b.Under("probe short")();
    EXPECT_EQ(b.Result(24), 0);
    b.Under("probe water 25")();
    EXPECT_EQ(b.Result(25), 0);
    // Everything further down needs a calibrated channel, so the test stops here if the three
    // standards did not give one.
    ASSERT_TRUE(p.m_bCalibrated);

    const std::complex<double> sample(20.0, -2.0);
    b.Under("probe epsilon 20,-2")();
    EXPECT_EQ(b.Result(1), 0);
    for (int i : {0, 5, 10}) {
        // The method takes the point's index and fills in the frequency, e' and e''. For a sample
        // of 20 - 2j the loss comes back positive, as 2, hence the minus sign on the imaginary
        // part below. The tolerance is 0.02 for both.
        EXPECT_EQ(b.Result(3, {L(i), F(0), F(0), F(0)}), 0);
        EXPECT_FLOAT_EQ(b.last[1].f, static_cast<float>(p.m_freqs[i]));
        EXPECT_NEAR(b.last[2].f, sample.real(), 1e-3 * 20);
        EXPECT_NEAR(b.last[3].f, -sample.imag(), 1e-3 * 20);
        EXPECT_EQ(b.Result(8, {L(i), F(0), F(0), F(0)}), 0);
        EXPECT_FLOAT_EQ(b.last[2].f, static_cast<float>(p.m_sampleMeas[i].re));
    }
    // With 11 points, 11 is the first index out of range.
    EXPECT_EQ(b.Result(3, {L(11), F(0), F(0), F(0)}), 1);
    EXPECT_EQ(b.Result(8, {L(11), F(0), F(0), F(0)}), 1);
    // The measurement is in the data managers: the results container of channel 1.
    EXPECT_TRUE(GetActiveMeasMgr()->HasData(8, CMeasDataId(1, 0)));
    EXPECT_TRUE(GetActiveMeasMgr()->HasData(21, CMeasDataId(1, 19)));

    // The analyzer's IF bandwidth and power, not the ones passed in.
    EXPECT_EQ(b.Result(29, {F(1000)}), 0);
    // The 5 passed in differs from the 1000 just set, so a reader that only returned its argument
    // would be caught. The 99 passed to method 32 does the same for the power.
    EXPECT_EQ(b.Result(30, {F(5)}), 0);
    const float ifbw = b.last[0].f;
    EXPECT_NE(ifbw, 5.0f);
    EXPECT_EQ(b.doc.Active()->m_dIfBandwidth, ifbw);
    EXPECT_EQ(b.Result(31, {F(-10)}), 0);
    EXPECT_EQ(b.Result(32, {F(99)}), 0);
    EXPECT_NE(b.last[0].f, 99.0f);

    // A refresh by air after the error box drifted.
    b.Under("probe drift 0.03,8e-12")();
    EXPECT_EQ(b.Result(11, {L(0)}), 0);
    // The action is handed over, not run, because the refresh asks for its standard from inside
    // the call. The one prompt counted below is that request.
    b.who.Measure(b.Under("probe air"));
    EXPECT_EQ(b.Result(22), 0);
    EXPECT_EQ(b.who.prompts.size(), 1u);
    b.Under("probe epsilon 20,-2")();
    EXPECT_EQ(b.Result(1), 0);
    EXPECT_EQ(b.Result(3, {L(3), F(0), F(0), F(0)}), 0);
    // The drift was applied after the calibration, so reading 20 within 0.02 again shows that the
    // refresh corrected for it.
    EXPECT_NEAR(b.last[2].f, 20.0, 1e-3 * 20);

    // Memories and statistics on the charts.
    const int before = b.host.charts.GetActivePlot()->GetTraceCount();
    EXPECT_EQ(b.Result(33, {S("first")}), 0);
    const int traces = b.host.charts.GetActivePlot()->GetTraceCount();
    EXPECT_EQ(traces, before + (before == 0 ? 2 : 1)); // a "Data" trace first when none
    EXPECT_EQ(b.Result(34), 0);
    EXPECT_EQ(b.Result(35), 0);
    // Mean and standard deviation together add three traces to the active chart.
    EXPECT_EQ(b.host.charts.GetActivePlot()->GetTraceCount(), traces + 3);

    // Setup files: saved, changed, opened again.
    const std::string path = (b.dir.path() / "probe.prb").string();
    EXPECT_EQ(b.Result(17, {S(path)}), 0);
    // Moves the probe type away from the 1 that was saved, so finding 1 again after opening proves
    // it came from the file.
    EXPECT_EQ(b.Result(14, {L(0)}), 0);
    EXPECT_EQ(b.Result(18, {S(path)}), 0);
    EXPECT_EQ(b.doc.Active()->m_nProbeType, 1);
    EXPECT_EQ(b.Result(18, {S((b.dir.path() / "none.prb").string())}), 1);
    EXPECT_EQ(b.who.op.Messages().back().text, "Could not open the setup file.");
    // The folders on this path do not exist and the save does not create them, so it fails with a
    // message.
    EXPECT_EQ(b.Result(17, {S((b.dir.path() / "no" / "such" / "x.prb").string())}), 1);
    EXPECT_EQ(b.who.op.Messages().back().text, "Could not save the setup file.");
    EXPECT_EQ(b.Result(18, {S(std::string(2000, 'a'))}), 1);

    // A call from another program chooses no file: the data file the document names is
    // written, a tab file by default, and the answer says where.
    {
        velloran::op::CallOperator call;
        EXPECT_EQ(b.Result(36), 0);
        ASSERT_EQ(call.Notes().size(), 1u);
        const std::string note = call.Notes().front();
        const std::string lead = "The data file was written to '";
        ASSERT_EQ(note.rfind(lead, 0), 0u) << note;
        // Cuts the lead from the front and the closing quote and full stop from the end, which
        // leaves the bare path. This fits the short form of the note, given when no earlier file
        // had the name.
        const std::string written = note.substr(lead.size(), note.size() - lead.size() - 2);
        EXPECT_EQ(std::filesystem::path(written).extension(), ".prn");
        // Opened as binary so that the carriage return stays: getline removes only the line feed,
        // and the expected header ends in \r.
        std::ifstream in(written, std::ios::binary);
        std::string first;
        ASSERT_TRUE(std::getline(in, first)) << written;
        EXPECT_EQ(first, "frequency\te'\te''\r");
    }
}

TEST(VovurAutomation, DataToMemoryNeedsAChart) {
    Bench b;
    b.host.withCharts = false;
    EXPECT_EQ(b.Result(33, {S("m")}), 1);
    b.host.withCharts = true;
    // An empty chart first gets the "Data" trace, then the memory.
    EXPECT_EQ(b.Result(33, {S("m")}), 0);
    EXPECT_EQ(b.host.charts.GetActivePlot()->GetTraceCount(), 2);
}

// An air, short and water calibration at 25 C of the active channel over 0.3 to 3 GHz in 11
// points, by the three standard calls.
void CalibrateOverTheBus(Bench& b) {
    // The sweep has to come first, since changing it after a standard has been taken starts the
    // calibration again.
    EXPECT_EQ(b.Result(4, {D(300e6), D(3e9), L(11), L(0)}), 0);
    EXPECT_EQ(b.Result(16, {L(1)}), 0);
    EXPECT_EQ(b.Result(10, {F(25)}), 0);
    b.Under("probe air")();
    EXPECT_EQ(b.Result(23), 0);
    b.Under("probe short")();
    EXPECT_EQ(b.Result(24), 0);
    b.Under("probe water 25")();
    EXPECT_EQ(b.Result(25), 0);
}

// A one-port file of the probe's reflection on eps (e' - j e'') at the frequencies.
void WriteS1p(const std::filesystem::path& file, const std::vector<double>& hz,
              std::complex<double> eps) {
    std::ofstream out(file);
    // A Touchstone option line: frequencies in hertz, S-parameters as real and imaginary parts, 50
    // ohm reference.
    out << "# Hz S RI R 50\n";
    char line[200];
    for (double f : hz) {
        const std::complex<double> g = velloran::sim::probeReflection(1, false, f, eps);
        // Seventeen significant digits bring a double back exactly when it is read. The import
        // test depends on this, as its first file must match the calibration's frequencies to keep
        // the calibration.
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", f, g.real(), g.imag());
        out << line;
    }
}

// Standards 1 and 2, then a change of the sweep, the port or the probe type: standard 3
// refuses, saying why, and the channel measures nothing until its standards are taken again.
TEST(VovurAutomation, AChangeBetweenTheStandardsStartsTheCalibrationAgain) {
    const struct {
        const char* what;
        std::function<void(Bench&)> change;
    } cases[] = {
        {"sweep",
         [](Bench& b) {
             // The change itself is accepted with 0; what it costs shows only at standard 3.
             EXPECT_EQ(b.Result(4, {D(500e6), D(5e9), L(11), L(0)}), 0);
         }},
        {"probe type", [](Bench& b) { EXPECT_EQ(b.Result(14, {L(0)}), 0); }},
        {"port", [](Bench& b) { EXPECT_TRUE(b.doc.Active()->ChangePort(2)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench for each change, so no standard taken in one case can count in the next.
        Bench b;
        b.Connect();
        EXPECT_EQ(b.Result(4, {D(300e6), D(3e9), L(11), L(0)}), 0);
        EXPECT_EQ(b.Result(16, {L(1)}), 0);
        EXPECT_EQ(b.Result(10, {F(25)}), 0);
        b.Under("probe air")();
        EXPECT_EQ(b.Result(23), 0);
        b.Under("probe short")();
        EXPECT_EQ(b.Result(24), 0);
        c.change(b);
        // The right standard is in place, so the refusal comes from the lost standards 1 and 2 and
        // not from what the probe sees.
        b.Under("probe water 25")();
        EXPECT_EQ(b.Result(25), 1);
        EXPECT_EQ(b.who.op.Messages().back().text, "Perform calibration standard 1 and 2 first.");
        EXPECT_FALSE(b.doc.Active()->m_bCalibrated);
        b.Under("probe epsilon 20,-2")();
        EXPECT_EQ(b.Result(1), 1);
    }
}

// An import is what the reads answer next: its permittivity at the file's frequencies and
// its reflection. The copy keeps the calibration only where the file's frequencies are the
// calibration's: on them a trigger measures, on others it asks for a calibration.
TEST(VovurAutomation, AnImportIsReadNextAndItsChannelIsCalibratedOnlyOnTheCalibrationsSweep) {
    Bench b;
    b.Connect();
    CalibrateOverTheBus(b);
    b.Under("probe epsilon 20,-2")();
    ASSERT_EQ(b.Result(1), 0);

    const CProbe& p = *b.doc.Active();
    // A copy, because the sweep is needed again at the end, after the imports have put other
    // channels in front.
    const std::vector<double> sweep(p.m_freqs.GetData(), p.m_freqs.GetData() + 11);
    // 41 points evenly spaced in ratio from 0.2 to 4.34 GHz: i = 0 gives 0.2 GHz, i = 20 about
    // 0.93 GHz and i = 40 gives 4.34 GHz. Neither the count nor the spacing is that of the
    // calibration.
    std::vector<double> logSpaced;
    for (int i = 0; i < 41; ++i)
        logSpaced.push_back(0.2e9 * std::pow(4.34 / 0.2, i / 40.0));
    const struct {
        const char* file;
        const std::vector<double>& hz;
        std::complex<double> eps;
        bool calibrated;
    } imports[] = {{"same.s1p", sweep, {35.0, -6.0}, true},
                   {"other.s1p", logSpaced, {33.0, -12.0}, false}};
    int channel = 1;
    for (const auto& in : imports) {
        SCOPED_TRACE(in.file);
        WriteS1p(b.dir.path() / in.file, in.hz, in.eps);
        ASSERT_TRUE(b.doc.ImportTouchstone((b.dir.path() / in.file).string()));
        ++channel;
        const int n = static_cast<int>(in.hz.size());
        // The first, middle and last points: 0, 5 and 10 for the 11 point file, 0, 20 and 40 for
        // the 41 point file.
        for (int i : {0, n / 2, n - 1}) {
            const auto at = static_cast<std::size_t>(i);
            EXPECT_EQ(b.Result(3, {L(i), F(0), F(0), F(0)}), 0) << i;
            EXPECT_FLOAT_EQ(b.last[1].f, static_cast<float>(in.hz[at]));
            EXPECT_NEAR(b.last[2].f, in.eps.real(), 1e-4 * std::abs(in.eps));
            EXPECT_NEAR(b.last[3].f, -in.eps.imag(), 1e-4 * std::abs(in.eps));
            EXPECT_EQ(b.Result(8, {L(i), F(0), F(0), F(0)}), 0) << i;
            const std::complex<double> g =
                velloran::sim::probeReflection(1, false, in.hz[at], in.eps);
            EXPECT_FLOAT_EQ(b.last[2].f, static_cast<float>(g.real()));
            EXPECT_FLOAT_EQ(b.last[3].f, static_cast<float>(g.imag()));
        }
        EXPECT_EQ(b.Result(3, {L(n), F(0), F(0), F(0)}), 1);
        // Channel 1 holds the calibration, so the first import is channel 2 and the second channel
        // 3.
        EXPECT_EQ(b.doc.channels.GetChannel(channel)->m_bCalibrated, in.calibrated);
    }

    // Each copy made active and triggered.
    ASSERT_TRUE(b.doc.channels.SetActiveChannel(2));
    // Unlike the 35 - 6j of the imported file, so reading 10 and 1 below shows a new measurement
    // and not the import read back.
    b.Under("probe epsilon 10,-1")();
    ASSERT_EQ(b.Result(1), 0);
    for (int i : {0, 5, 10}) {
        EXPECT_EQ(b.Result(3, {L(i), F(0), F(0), F(0)}), 0);
        EXPECT_FLOAT_EQ(b.last[1].f, static_cast<float>(sweep[static_cast<std::size_t>(i)]));
        EXPECT_NEAR(b.last[2].f, 10.0, 1e-3 * 10);
        EXPECT_NEAR(b.last[3].f, 1.0, 1e-3 * 10);
    }
    ASSERT_TRUE(b.doc.channels.SetActiveChannel(3));
    EXPECT_EQ(b.Result(1), 1);
    EXPECT_EQ(b.who.op.Messages().back().text,
              "A calibration must be performed before a measurement can be made.");
}

// Over the bus the data file is named by the document; a second measurement's file takes
// the next free name and the answer says which file it kept.
TEST(VovurAutomation, EachDataFileSavedOverTheBusIsKept) {
    Bench b;
    b.Connect();
    CalibrateOverTheBus(b);
    std::vector<std::string> written;
    // Three samples with clearly different e', so a file overwritten by a later save would show in
    // the check at the end.
    for (const char* sample :
         {"probe epsilon 20,-2", "probe epsilon 30,-5", "probe epsilon 4,-0.1"}) {
        b.Under(sample)();
        ASSERT_EQ(b.Result(1), 0);
        velloran::op::CallOperator call;
        EXPECT_EQ(b.Result(36), 0);
        ASSERT_EQ(call.Notes().size(), 1u);
        const std::string note = call.Notes().front();
        const std::string lead = "The data file was written to '";
        ASSERT_EQ(note.rfind(lead, 0), 0u) << note;
        // The text after the path differs from save to save, so the path is cut at its closing
        // quote instead of at a fixed distance from the end.
        const std::size_t end = note.find('\'', lead.size());
        written.push_back(note.substr(lead.size(), end - lead.size()));
        if (written.size() == 1)
            EXPECT_EQ(note.substr(end), "'.");
        else
            EXPECT_EQ(note.substr(end), "': '" + written.front() + "' already exists and is kept.");
    }
    ASSERT_EQ(written.size(), 3u);
    // The numbering starts at 2 because the first file has the plain name. The third note still
    // names the first file as the one kept, not the second.
    EXPECT_EQ(std::filesystem::path(written[1]).filename(), "Untitled-2.prn");
    EXPECT_EQ(std::filesystem::path(written[2]).filename(), "Untitled-3.prn");
    // Each file holds its own measurement: e' of its first point.
    const double first[] = {20.0, 30.0, 4.0};
    for (std::size_t k = 0; k < written.size(); ++k) {
        std::ifstream in(written[k], std::ios::binary);
        std::string line;
        // Reads two lines into the same string: the first is the header, and the second, the first
        // point's row, is the one left for the scan.
        ASSERT_TRUE(std::getline(in, line) && std::getline(in, line)) << written[k];
        double f = 0, re = 0, loss = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf\t%lf\t%lf", &f, &re, &loss), 3) << line;
        // The tolerance scales with the value, from 0.03 for the sample of 30 down to 0.004 for
        // the sample of 4.
        EXPECT_NEAR(re, first[k], 1e-3 * first[k]) << written[k];
    }
}

} // namespace
