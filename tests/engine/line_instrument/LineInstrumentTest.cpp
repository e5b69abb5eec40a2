/*
 * Drives one CLine against a fake analyzer, a scripted operator and a test host, and checks what
 * the channel sends, asks and stores. The fixture wires these together; tests script replies on
 * the fake, call one channel method and compare the recorded call names, which pins the order of
 * the instrument traffic. Operator answers are queued before the call that will ask for them, and
 * dialog buttons are pressed from pump actions while the channel waits. Tables of cases hold the
 * rules that depend on module, model, units and port count.
 */
#include "engine/line/Line.h"
#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/engine/TestLineHost.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace op = velloran::op;
using velloran::instruments::FakeMeas;
using Names = std::vector<std::string>;

// Class ids that Module() makes the host report, because the channel chooses its behaviour by
// them. In these tests k5F6A and k6E get their error terms read, k6F gets no parameter selection,
// and kTrekmod gets the selection but no error-term calls.
constexpr const char* k5F6A = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}";
constexpr const char* k6E = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}";
constexpr const char* k6F = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6F}";
constexpr const char* kTrekmod = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// Point i is (base + i, -base - i), so a single value tells both the trace and the index it came
// from: Points(3, 0.25)[2].re is 2.25.
std::vector<CComplex> Points(int n, double base) {
    std::vector<CComplex> points;
    for (int i = 0; i < n; ++i) {
        points.emplace_back(base + i, -base - i);
    }
    return points;
}

// Common setup for the tests below. The instrument is not attached here, since several tests check
// what the channel does without one.
class LineInstrumentTest : public ::testing::Test {
protected:
    LineInstrumentTest() : useOp(ops) {
        meas = FakeMeas::create();
        line.SetHost(&host);
        line.SetChannelNumber(2);
    }
    // This body runs before the members are destroyed, so the channel's own destructor finds a
    // null instrument. The channel only borrows the pointer and has no reference to give back.
    ~LineInstrumentTest() override { line.instrument = nullptr; }
    void Module(const char* clsid) { host.clsid = clsid; }

    // The order matters: useOp is built from ops and must follow it, and line comes last so that
    // it is destroyed first, while the host, the operator and the fake still exist.
    TestLineHost host;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    velloran::com::ComPtr<FakeMeas> meas;
    CLine line;
};

// Attaching must send Init before it asks for the identification. The text is copied into the
// channel, so it outlives the detach.
TEST_F(LineInstrumentTest, AttachingInitialisesAndReadsTheIdentificationDetachingKeepsIt) {
    meas->setIdentification("Corvane,R7730B,1234,1.0");
    line.SetInstrument(meas.get());
    EXPECT_EQ(meas->callNames(), (Names{"Init", "GetInstrumentId"}));
    EXPECT_STREQ(line.analyzer.instrumentId, "Corvane,R7730B,1234,1.0");
    line.SetInstrument(nullptr);
    EXPECT_EQ(line.instrument, nullptr);
    EXPECT_STREQ(line.analyzer.instrumentId, "Corvane,R7730B,1234,1.0");

    meas->setIdentification(std::string(250, 'x')); // longer than the field
    line.SetInstrument(meas.get());
    const std::size_t length = std::strlen(line.analyzer.instrumentId);
    // The 250-character text has to be cut to at most 199. Comparing the rest with a run of x of
    // the same length also catches stray characters at the cut.
    EXPECT_LE(length, 199u);
    EXPECT_EQ(std::string(line.analyzer.instrumentId), std::string(length, 'x'));
    // Forget the calls made by attaching, so that the empty list below speaks for the detach
    // alone.
    meas->clearCalls();
    line.DetachInstrument(); // not a module with cal sets: no calibration read
    EXPECT_EQ(line.instrument, nullptr);
    EXPECT_TRUE(meas->callNames().empty());
    EXPECT_EQ(meas->refCount(), 1u); // lent, never released by the channel
}

// Odd starting values, 11 and 77, show which limits the call replaces and which it leaves.
TEST_F(LineInstrumentTest, LimitsAreReadInOrderOnlyWithAnInstrument) {
    line.analyzer.analyzerMinPoints = 11;
    line.analyzer.analyzerMaxPoints = 77;
    line.ReadInstrumentLimits();
    // The minimum becomes 3 even without an analyzer, while the maximum keeps its 77 because only
    // an analyzer can supply it.
    EXPECT_EQ(line.analyzer.analyzerMinPoints, 3);
    EXPECT_EQ(line.analyzer.analyzerMaxPoints, 77);

    meas->setNumber("GetMaxPoints", 16001);
    meas->setNumber("GetMinFreq", 3e5);
    meas->setNumber("GetMaxFreq", 2.65e10);
    // Setting the pointer directly, not through SetInstrument, keeps Init and GetInstrumentId out
    // of the list compared below.
    line.instrument = meas.get();
    line.ReadInstrumentLimits();
    // Hold comes before the queries; the exact list also fails on an extra or repeated call.
    EXPECT_EQ(meas->callNames(), (Names{"Hold", "GetMaxPoints", "GetMinFreq", "GetMaxFreq"}));
    EXPECT_EQ(line.analyzer.analyzerMaxPoints, 16001);
    EXPECT_DOUBLE_EQ(line.analyzer.analyzerMinFrequency, 3e5);
    EXPECT_DOUBLE_EQ(line.analyzer.analyzerMaxFrequency, 2.65e10);
}

// One row of the error-term table: the module and its scripted replies, then the expected state
// and calls.
struct ErrorTermCase {
    const char* module;
    // Both replies are return codes in which 0 means that the calibration is on. A row with 0 here
    // goes straight to the two-port upload, and a row with 1 goes on to ask OnePortOn.
    int twoPortOn;
    int onePortOn;
    int kind;      // errorTermKind afterwards (starts at 0)
    int firstSize; // size of ED11 afterwards (starts at 0)
    int lastSize;  // size of ES22
    // The exact calls expected; an empty list means that the module is not asked at all.
    Names calls;
};

class ErrorTerms : public LineInstrumentTest,
                   public ::testing::WithParamInterface<ErrorTermCase> {};

// Runs one row: the fake offers all twelve terms every time, so the sizes found afterwards depend
// on what the channel chose to read and not on what was available.
TEST_P(ErrorTerms, FollowTheActiveCalibration) {
    const ErrorTermCase& c = GetParam();
    Module(c.module);
    line.sweep.numPoints = 4;
    line.calibration.errorTermKind = 0;
    std::array<std::vector<CComplex>, 12> terms;
    // With four points per term, bases 10 apart cannot overlap: term 2 holds 20 to 23 and term 3
    // starts at 30.
    for (int i = 0; i < 12; ++i) {
        terms[static_cast<std::size_t>(i)] = Points(4, 10.0 * i);
    }
    meas->setErrorTerms(terms);
    meas->setResult("TwoPortOn", c.twoPortOn);
    meas->setResult("OnePortOn", c.onePortOn);
    line.ReadInstrumentErrorTerms(meas.get()); // given explicitly; the channel has none
    EXPECT_EQ(meas->callNames(), c.calls);
    EXPECT_EQ(line.calibration.errorTermKind, c.kind);
    // The first and last arrays tell the uploads apart. A two-port upload fills both with 4
    // points, a one-port upload fills the first and leaves the last empty, and no upload leaves
    // both empty.
    EXPECT_EQ(line.calibration.errorTerms[0].GetSize(), c.firstSize);
    EXPECT_EQ(line.calibration.errorTerms[11].GetSize(), c.lastSize);
    if (c.firstSize == 4) {
        EXPECT_DOUBLE_EQ(line.calibration.errorTerms[2][3].re, 23.0); // ES11, point 3: 10*2 + 3
    }
}

// Two-port is asked first and wins, giving kind 2. One-port is asked only after a refusal and
// gives kind 1. When both refuse, the kind stays 0 and nothing is uploaded. The first row has both
// replies at 0, yet its module gets no calls.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorTerms,
    ::testing::Values(ErrorTermCase{kTrekmod, 0, 0, 0, 0, 0, {}},
                      ErrorTermCase{k5F6A, 0, 1, 2, 4, 4, {"TwoPortOn", "UploadTwoPortCal"}},
                      ErrorTermCase{k6E, 0, 1, 2, 4, 4, {"TwoPortOn", "UploadTwoPortCal"}},
                      ErrorTermCase{
                          k5F6A, 1, 0, 1, 4, 0, {"TwoPortOn", "OnePortOn", "UploadOnePortCal"}},
                      ErrorTermCase{k5F6A, 1, 1, 0, 0, 0, {"TwoPortOn", "OnePortOn"}}));

// The upload is scripted to fail with 1, yet the channel still records kind 2 and sizes the arrays
// to the sweep's 3 points. Code that reads the kind cannot take it as proof that the upload
// succeeded.
TEST_F(LineInstrumentTest, TheKindIsSetWhateverTheUploadReturned) {
    Module(k5F6A);
    line.sweep.numPoints = 3;
    meas->setResult("UploadTwoPortCal", 1);
    line.instrument = meas.get();
    // A null argument means the attached instrument is used, unlike the table above, which passes
    // one explicitly.
    line.ReadInstrumentErrorTerms(nullptr);
    EXPECT_EQ(line.calibration.errorTermKind, 2);
    EXPECT_EQ(line.calibration.errorTerms[5].GetSize(), 3);
}

// LogMode maps to 1, LinMode to 0 and other names to -1, whatever type was stored before. When the
// read fails the stored type decides: 0 and 1 are kept, but 2 gives -1. Without an instrument the
// stored type is returned for both 0 and 1.
TEST_F(LineInstrumentTest, SweepTypeFromTheAnalyzersModeName) {
    struct Case {
        int sweepType;
        bool withInstrument;
        const char* modeText; // nullptr: the module fails and leaves the buffer
        int expected;
    } cases[] = {{0, true, "LogMode", 1}, {1, true, "LinMode", 0}, {0, true, "ListMode", -1},
                 {1, true, "CWMode", -1}, {1, true, nullptr, 1},   {0, true, nullptr, 0},
                 {2, true, nullptr, -1},  {1, false, nullptr, 1},  {0, false, nullptr, 0}};
    for (const Case& c : cases) {
        // A fresh fake for each row keeps a scripted text or failure from carrying over into the
        // next one.
        auto m = FakeMeas::create();
        if (c.modeText) {
            m->setText("SweepMode", c.modeText);
        } else {
            m->setResult("SweepMode", 1);
        }
        line.sweep.sweepType = c.sweepType;
        // The fake dies at the end of its row, so this pointer has to be replaced in the next row
        // before it is used. The closing rows set it to null, which leaves nothing dangling after
        // the loop.
        line.instrument = c.withInstrument ? m.get() : nullptr;
        EXPECT_EQ(line.GetInstrumentSweepType(), c.expected)
            << c.sweepType << " " << (c.modeText ? c.modeText : "(failed)");
    }
}

// Each array goes out as a pair of calls, first selecting a parameter and then downloading into
// its trace. The sequence ends by selecting the parameter it began with: S21 for the plate and S22
// for the empty holder.
TEST_F(LineInstrumentTest, StandardsGoIntoTheDataTracesInTheirOrder) {
    line.instrument = meas.get();
    // Only one array in each set is given two points, so the argument CData[2] shows which array
    // went into which trace.
    line.standards.plate.s21.SetSize(2);
    line.standards.empty.s11.SetSize(2);
    line.UploadPlateStandards();
    EXPECT_EQ(meas->callNames(),
              (Names{"SetS21", "DownloadData", "SetS11", "DownloadData", "SetS12", "DownloadData",
                     "SetS22", "DownloadData", "SetS21"}));
    // Call 0 selects S21, so call 1 must carry the plate's s21.
    EXPECT_EQ(meas->calls()[1].args.at(0), "CData[2]");
    meas->clearCalls();
    line.UploadEmptyStandards();
    EXPECT_EQ(meas->callNames(),
              (Names{"SetS22", "DownloadData", "SetS11", "DownloadData", "SetS12", "DownloadData",
                     "SetS21", "DownloadData", "SetS22"}));
    EXPECT_EQ(meas->calls()[3].args.at(0), "CData[2]"); // emptyS11 after SetS11
}

TEST_F(LineInstrumentTest, DefaultCalSetUpload) {
    line.instrument = meas.get();
    line.UploadCalSetDefault();
    // The set is created first, correction is off while the terms are loaded, and it is switched
    // on again only at the end.
    EXPECT_EQ(meas->callNames(), (Names{"CreateTwoPortCalSet", "CorrectionOff",
                                        "DownloadTwoPortCal", "CorrectionOn"}));
    EXPECT_EQ(meas->calls()[0].args.at(0), "LumexE Setup File");
    meas->clearCalls();
    // A name of 300 characters reaches the instrument cut to 199.
    line.DownloadCalSetNamed(std::string(300, 'n'));
    EXPECT_EQ(meas->calls()[0].args.at(0).size(), 199u);
}

// Models 0, 1, 2, 7, 8 and 9 select S21, models 3, 4 and 5 select S11, and 6 and 12 select
// nothing. The k6F rows use models 0 and 3, which would otherwise select a parameter, to show that
// the module overrides the model.
TEST_F(LineInstrumentTest, MeasuredParameterByModel) {
    struct Case {
        const char* module;
        int model;
        Names calls;
    } cases[] = {{kTrekmod, 0, {"SetS21"}},
                 {kTrekmod, 1, {"SetS21"}},
                 {kTrekmod, 2, {"SetS21"}},
                 {kTrekmod, 7, {"SetS21"}},
                 {kTrekmod, 8, {"SetS21"}},
                 {kTrekmod, 9, {"SetS21"}},
                 {kTrekmod, 3, {"SetS11"}},
                 {kTrekmod, 4, {"SetS11"}},
                 {kTrekmod, 5, {"SetS11"}},
                 {kTrekmod, 6, {}},
                 {kTrekmod, 12, {}},
                 {k6F, 0, {}},
                 {k6F, 3, {}}};
    line.instrument = meas.get();
    for (const Case& c : cases) {
        Module(c.module);
        line.options.model = c.model;
        // The log grows from call to call, so it is emptied before each row.
        meas->clearCalls();
        line.SelectModelParameterOnInstrument();
        EXPECT_EQ(meas->callNames(), c.calls) << c.module << " model " << c.model;
    }
    line.instrument = nullptr;
    line.SelectModelParameter(); // without an instrument: nothing, no crash
}

// The settings are in nanoseconds and the analyzer gets seconds: 5 becomes 5e-09 and 400 becomes
// 4e-07, while the shape number is passed unchanged.
TEST_F(LineInstrumentTest, WaveguideGateInSeconds) {
    line.instrument = meas.get();
    line.holder.holderType = 3;
    line.corrections.gatingOn = 1;
    line.corrections.gatingCenter = 5; // ns
    line.corrections.gatingSpan = 400; // ns
    line.corrections.gatingShape = 2;
    line.ApplyWaveguideGate();
    ASSERT_EQ(meas->callNames(), (Names{"SetGate"}));
    EXPECT_EQ(meas->calls()[0].args, (std::vector<std::string>{"5e-09", "4e-07", "2"}));
    meas->clearCalls();
    // Switching gating off sends an explicit GateOff, so a gate set by an earlier call does not
    // stay active.
    line.corrections.gatingOn = 0;
    line.ApplyWaveguideGate();
    EXPECT_EQ(meas->callNames(), (Names{"GateOff"}));
    meas->clearCalls();
    // Gating is still off here, so the empty list shows that this holder type does not even get
    // the GateOff.
    line.holder.holderType = 2; // free space: no gate here
    line.ApplyWaveguideGate();
    EXPECT_TRUE(meas->callNames().empty());
}

// A short-backed measurement has only a reflection. The retrieve selects S11, reads it into s11
// and empties s21, so no transmission from an earlier measurement is left beside the new data.
TEST_F(LineInstrumentTest, ShortBackedRetrieve) {
    line.sweep.numPoints = 3;
    // Filled beforehand so that the size 0 checked below proves the clearing.
    line.measured.s21.SetSize(3);
    line.instrument = meas.get();
    meas->setTrace("S11", Points(3, 0.25));
    ASSERT_TRUE(line.RetrieveShortBacked());
    EXPECT_EQ(meas->callNames(), (Names{"SetS11", "RetMeas"}));
    ASSERT_EQ(line.measured.s11.GetSize(), 3);
    EXPECT_DOUBLE_EQ(line.measured.s11[2].re, 2.25);
    EXPECT_EQ(line.measured.s21.GetSize(), 0);
    EXPECT_TRUE(ops.Messages().empty()); // no pause asked

    // With pause: the prompt; Cancel ends it before the read.
    host.pause = true;
    meas->clearCalls();
    // The answer must be queued before the call, because the prompt takes it while
    // RetrieveShortBacked is still running.
    ops.AnswerMessage(op::kAnswerCancel);
    EXPECT_FALSE(line.RetrieveShortBacked());
    // SetS11 without RetMeas places the prompt between the two: the operator sees the right
    // parameter while setting up the sample, and a Cancel leaves before any data is read.
    EXPECT_EQ(meas->callNames(), (Names{"SetS11"}));
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "Obtain desired short backed measurement and press OK");
    EXPECT_EQ(ops.Messages()[0].caption, "Retrieve Measurement");
    EXPECT_EQ(ops.Messages()[0].style, op::kOkCancel);

    // A failed selection or read ends it with false.
    host.pause = false;
    meas->queueResults("SetS11", {1});
    EXPECT_FALSE(line.RetrieveShortBacked());
    meas->setResult("RetMeas", 1);
    EXPECT_FALSE(line.RetrieveShortBacked());
}

// The second message must replace the first in the same window. The title joins the caption with
// the channel number 2 given by the fixture.
TEST_F(LineInstrumentTest, StatusWindowIsReusedAndTitledWithTheChannel) {
    line.ShowStatus("  Measuring S21. ", "Measure");
    line.ShowStatus("Calculating.", "Measure");
    ASSERT_EQ(ops.WindowCount(), 1);
    EXPECT_EQ(ops.Window(0).dialogId, 173);
    EXPECT_EQ(ops.Window(0).title, "Measure - Channel 2");
    EXPECT_EQ(ops.Window(0).text, "Calculating.");
    EXPECT_TRUE(ops.Window(0).visible);
    EXPECT_TRUE(ops.Window(0).centered);
    // Its Cancel is there to give up a wait on the analyzer that does not end.
    EXPECT_TRUE(ops.Window(0).cancelVisible);
    // Two status calls must have let messages run at least twice, which lets the window repaint
    // and its Cancel react during a long measurement.
    EXPECT_GE(ops.PumpCount(), 2);
    line.CloseStatusDialog();
    EXPECT_FALSE(ops.Window(0).alive);
    EXPECT_EQ(line.statusDialog, nullptr);
    line.CloseStatusDialog(); // twice is harmless

    // The retrieve prompt hides the window while it asks and shows it again.
    host.pause = true;
    line.ShowStatus("Retrieving.", "Retrieve");
    ops.AnswerMessage(op::kAnswerOk);
    EXPECT_TRUE(line.PromptRetrieve("Obtain desired backing measurement and press OK"));
    // The first window was closed, so the new one has index 1.
    EXPECT_TRUE(ops.Window(1).visible);
    // The window is visible again by the time the prompt returns, so only the event log can show
    // that it was hidden in between.
    bool hiddenWhileAsked = false;
    for (const auto& e : ops.Events()) {
        if (e.kind == op::ScriptedOperator::Event::Kind::Window && e.index == 1 &&
            e.change == op::WindowChange::Hidden) {
            hiddenWhileAsked = true;
        }
    }
    EXPECT_TRUE(hiddenWhileAsked);
    line.CloseStatusDialog();
}

// A requested page moves up by one when there are more than two ports: page 3 opens as 4 with 4
// ports, and page 0 as 1 with 3 ports, but page 3 stays 3 with 2 ports or none. A request of -1
// opens the last page used without a shift, so 5 stays 5 with either 2 or 4 ports.
TEST_F(LineInstrumentTest, SetupSheetPage) {
    struct Case {
        int page;
        int lastSetupPage;
        int portCount;
        int shown;
    } cases[] = {{-1, -1, 4, -1}, {-1, 5, 4, 5}, {-1, 5, 2, 5}, {3, -1, 2, 3},
                 {3, -1, 4, 4},   {0, 7, 3, 1},  {3, 2, 0, 3}};
    for (const Case& c : cases) {
        line.lastSetupPage = c.lastSetupPage;
        host.ports = c.portCount;
        host.sheetPages.clear();
        line.ShowSetupSheet(c.page);
        EXPECT_EQ(host.sheetPages, std::vector<int>{c.shown})
            << c.page << " " << c.lastSetupPage << " " << c.portCount;
    }
}

// One row for CanRecalculate: the settings, then the expected verdict, message and sheet page.
// Cutoff and start each carry their own unit, so a row can set 1.5 GHz against 1000 MHz.
struct RecalcCase {
    const char* what;
    double thickness;
    double cutoff;
    const char* cutoffUnit;
    double start;
    const char* startUnit;
    int hasMeasurement;
    int model;
    int measuredModel;
    int forwardOnly;
    bool ok;
    const char* message; // nullptr when ok
    int sheetPage;       // page the sheet was shown with, -99 none
};

class Recalculate : public LineInstrumentTest, public ::testing::WithParamInterface<RecalcCase> {};

// Exactly one message is expected for a refusal and none for a pass, so a row with several
// possible complaints would still have to stop at the first.
TEST_P(Recalculate, NeedsAThicknessACutoffBelowTheStartAndFittingData) {
    const RecalcCase& c = GetParam();
    line.lastSetupPage = -1;
    line.holder.sampleThickness = c.thickness;
    line.holder.cutoffFrequency = c.cutoff;
    line.holder.cutoffUnit = c.cutoffUnit;
    line.sweep.startFrequency = c.start;
    line.sweep.startUnit = c.startUnit;
    line.hasMeasurement = c.hasMeasurement;
    line.options.model = c.model;
    line.options.measuredModel = c.measuredModel;
    line.options.forwardOnly = c.forwardOnly;
    EXPECT_EQ(line.CanRecalculate(), c.ok) << c.what;
    if (c.message) {
        ASSERT_EQ(ops.Messages().size(), 1u) << c.what;
        EXPECT_EQ(ops.Messages()[0].text, c.message) << c.what;
        EXPECT_EQ(ops.Messages()[0].caption, "Recalculate");
        EXPECT_EQ(ops.Messages()[0].style, op::kOk);
    } else {
        EXPECT_TRUE(ops.Messages().empty()) << c.what;
    }
    // A bad thickness or cutoff also opens the setup sheet at page 3, where it can be corrected.
    // Missing or unsuitable data gives only the message, since no setting would supply it.
    EXPECT_EQ(host.sheetPages,
              c.sheetPage == -99 ? std::vector<int>{} : std::vector<int>{c.sheetPage})
        << c.what;
}

// The texts are compared in full, so a change of wording in the channel has to be repeated here.
constexpr const char* kThick = "The sample thickness must be greater than zero.";
constexpr const char* kCutoff = "The cutoff frequency must be less than the start frequency.";
constexpr const char* kNone = "There is not a valid measurement to recalculate.";
constexpr const char* kData =
    "The measurement made does not contain the data required by the selected model.";

// Frequencies are compared after unit conversion: 1.5 GHz against 1000 MHz is 1.5e9 against 1e9
// and is refused, equality is refused too, and 999999999 Hz passes. A zero cutoff passes even with
// a zero start, although it is not below it. The data rule is not symmetric: model 3 can use a
// model 4 measurement, but not the reverse. Forward-only data is refused for model 1 and accepted
// for model 6.
INSTANTIATE_TEST_SUITE_P(
    Table, Recalculate,
    ::testing::Values(
        RecalcCase{"zero thickness", 0, 0, "GHz", 1, "GHz", 1, 0, 0, 0, false, kThick, 3},
        RecalcCase{"cutoff 1.5 GHz above start 1000 MHz", 1, 1.5, "GHz", 1000, "MHz", 1, 0, 0, 0,
                   false, kCutoff, 3},
        RecalcCase{"cutoff equal to start refused", 1, 1, "GHz", 1000, "MHz", 1, 0, 0, 0, false,
                   kCutoff, 3},
        RecalcCase{"cutoff 1 Hz below start passes", 1, 999999999, "Hz", 1000, "MHz", 1, 0, 0, 0,
                   true, nullptr, -99},
        RecalcCase{"no cutoff with start 0 passes", 1, 0, "GHz", 0, "Hz", 1, 0, 0, 0, true, nullptr,
                   -99},
        RecalcCase{"no measurement", 1, 0, "GHz", 1, "GHz", 0, 0, 0, 0, false, kNone, -99},
        RecalcCase{"model 3 after model 4", 1, 0, "GHz", 1, "GHz", 1, 3, 4, 0, true, nullptr, -99},
        RecalcCase{"model 4 after model 3", 1, 0, "GHz", 1, "GHz", 1, 4, 3, 0, false, kData, -99},
        RecalcCase{"model 1 forward only", 1, 0, "GHz", 1, "GHz", 1, 1, 0, 1, false, kData, -99},
        RecalcCase{"model 1 after model 2", 1, 0, "GHz", 1, "GHz", 1, 1, 2, 0, true, nullptr, -99},
        RecalcCase{"model 0 after model 5", 1, 0, "GHz", 1, "GHz", 1, 0, 5, 0, false, kData, -99},
        RecalcCase{"model 2 after model 9", 1, 0, "GHz", 1, "GHz", 1, 2, 9, 0, true, nullptr, -99},
        RecalcCase{"model 5 after model 5", 1, 0, "GHz", 1, "GHz", 1, 5, 5, 0, true, nullptr, -99},
        RecalcCase{"model 5 after model 3", 1, 0, "GHz", 1, "GHz", 1, 5, 3, 0, false, kData, -99},
        RecalcCase{"model 6 after anything", 1, 0, "GHz", 1, "GHz", 1, 6, 3, 1, true, nullptr, -99},
        RecalcCase{"model 9 after model 4", 1, 0, "GHz", 1, "GHz", 1, 9, 4, 0, true, nullptr,
                   -99}));

} // namespace

namespace {

// A step dialog driven by the test: the flags are set from pump actions, as button presses.
struct ScriptedSteps : BackingStepDialog {
    // The channel creates and owns the dialog, so the test has no pointer of its own. The
    // constructor publishes the object here and the destructor clears it, which allows one dialog
    // at a time.
    static ScriptedSteps* current;
    std::string caption;
    std::pair<std::string, std::string> labels; // the sample and the backing step's
    bool backingMeasured = false, shown = false;
    // Requests are one-shot: a press raises them and the channel clears them when it takes up the
    // step.
    bool sampleRequest = false, backingRequest = false;
    // These stay set after the request is cleared, because they record that a step was pressed and
    // decide whether Calculate is accepted.
    bool sampleDone = false, backingDone = false;
    bool calculate = false, cancel = false;
    int shows = 0;
    ScriptedSteps() { current = this; }
    ~ScriptedSteps() override { current = nullptr; }
    void SetCaption(const std::string& text) override { caption = text; }
    // A backing that is already on hand counts as a finished step, so pressing the sample alone is
    // then enough for Calculate.
    void SetBackingMeasured() override { backingMeasured = backingDone = true; }
    void SetStepLabels(const std::string& sample, const std::string& backing) override {
        labels = {sample, backing};
    }
    void Show() override {
        shown = true;
        ++shows;
    }
    void Hide() override { shown = false; }
    bool SampleRequested() const override { return sampleRequest; }
    bool BackingRequested() const override { return backingRequest; }
    void ClearSampleRequest() override { sampleRequest = false; }
    void ClearBackingRequest() override { backingRequest = false; }
    bool CalculatePressed() const override { return calculate; }
    bool CancelPressed() const override { return cancel; }
    // Button presses.
    void PressSample() { sampleRequest = sampleDone = true; }
    void PressBacking() { backingRequest = backingDone = true; }
    // A press before both steps are done is ignored and not remembered, so a test has to press
    // again later. Once accepted, it stays accepted.
    void PressCalculate() { calculate = calculate || (sampleDone && backingDone); }
    void PressCancel() { cancel = true; }
};
ScriptedSteps* ScriptedSteps::current = nullptr;

// Gives the channel a scripted dialog, a three-point sweep and an S11 trace with real parts 5, 6
// and 7.
class ArbitraryBacked : public LineInstrumentTest {
protected:
    void SetUp() override {
        host.backingDialog = [] { return std::make_unique<ScriptedSteps>(); };
        line.sweep.numPoints = 3;
        line.instrument = meas.get();
        meas->setTrace("S11", Points(3, 5.0));
    }
    // Queues a press to happen while the channel pumps messages, since the retrieve does not
    // return until its dialog ends. Presses are queued in the order they should happen. The check
    // matters because a pump can also run when no dialog exists.
    void Press(void (ScriptedSteps::*button)()) {
        ops.OnPump([button] {
            if (ScriptedSteps::current) {
                (ScriptedSteps::current->*button)();
            }
        });
    }
};

TEST_F(ArbitraryBacked, AKeptBackingMeansOnlyTheSampleIsRetrieved) {
    line.hasMeasurement = 1;
    line.options.measuredModel = 4; // the backing of the last measurement of this sweep
    line.measured.s22.SetSize(3);
    // The value differs from the S11 trace, whose point 1 is 6, so finding 7 afterwards proves
    // that the sample read did not overwrite the backing.
    line.measured.s22[1] = CComplex(7, 7);
    line.measured.s21.SetSize(3);
    Press(&ScriptedSteps::PressCalculate); // refused: the sample step is not done
    Press(&ScriptedSteps::PressSample);
    Press(&ScriptedSteps::PressCalculate);
    EXPECT_TRUE(line.RetrieveArbitraryBacked());
    // A single read shows that the backing was not measured again.
    EXPECT_EQ(meas->count("RetMeas"), 1);
    EXPECT_DOUBLE_EQ(line.measured.s11[2].re, 7.0); // the sample trace 5 + 2
    EXPECT_DOUBLE_EQ(line.measured.s22[1].re, 7.0); // the kept backing
    EXPECT_EQ(line.measured.s21.GetSize(), 0);
    EXPECT_TRUE(ops.Messages().empty());
}

// The s22 array has the right size here, but it came from model 0 or 5. The size alone must not
// make it a backing, so both steps are still required.
TEST_F(ArbitraryBacked, AFullReflectionArrayOfAnotherModelIsNoBacking) {
    for (int model : {0, 5}) {
        line.hasMeasurement = 1;
        line.options.measuredModel = model;
        line.measured.s22.SetSize(3);
        Press(&ScriptedSteps::PressSample);
        Press(&ScriptedSteps::PressCalculate); // refused: the backing step is not done
        // With Calculate refused, only Cancel can end the dialog. The one read counted below is
        // the sample's, taken before it.
        Press(&ScriptedSteps::PressCancel);
        EXPECT_FALSE(line.RetrieveArbitraryBacked()) << model;
        EXPECT_EQ(meas->count("RetMeas"), 1) << model;
        meas->clearCalls();
    }
}

TEST_F(ArbitraryBacked, BothStepsThenCalculate) {
    // Both steps read this same S11 trace: the backing's reflection is merely stored in s22.
    meas->setTrace("S11", Points(3, 1.0));
    // The backing goes first here, so the steps need not follow a fixed order.
    Press(&ScriptedSteps::PressBacking);
    Press(&ScriptedSteps::PressSample);
    Press(&ScriptedSteps::PressCalculate);
    EXPECT_TRUE(line.RetrieveArbitraryBacked());
    EXPECT_EQ(meas->count("RetMeas"), 2);
    EXPECT_EQ(line.measured.s22.GetSize(), 3);
    EXPECT_EQ(line.measured.s11.GetSize(), 3);
}

TEST_F(ArbitraryBacked, CancelAFailedReadOrAFailedSelectionEndItWithFalse) {
    Press(&ScriptedSteps::PressBacking);
    Press(&ScriptedSteps::PressCancel);
    EXPECT_FALSE(line.RetrieveArbitraryBacked());
    EXPECT_EQ(meas->count("RetMeas"), 1);

    // No Cancel is queued for this run or the next, so each must end by itself on the failing
    // call.
    meas->setResult("RetMeas", 1);
    Press(&ScriptedSteps::PressSample);
    EXPECT_FALSE(line.RetrieveArbitraryBacked()); // ends without any further press

    meas->clearCalls();
    meas->setResult("SetS11", 1);
    EXPECT_FALSE(line.RetrieveArbitraryBacked());
    // A failed selection ends the retrieve before any read is tried.
    EXPECT_EQ(meas->callNames(), (Names{"SetS11"}));
}

// No Cancel press is queued on the dialog, so the answer to the prompt alone has to end the whole
// retrieve and not just the backing step.
TEST_F(ArbitraryBacked, CancelAtThePausePromptEndsItAtOnce) {
    host.pause = true;
    Press(&ScriptedSteps::PressBacking);
    ops.AnswerMessage(op::kAnswerCancel);
    EXPECT_FALSE(line.RetrieveArbitraryBacked());
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "Obtain desired backing measurement and press OK");
    EXPECT_EQ(meas->count("RetMeas"), 0);
}

// The host takes a plain function, which cannot capture test state, so these globals carry the
// answer and chosen text in and the freeText flag out.
bool g_calSetAnswer = true;
bool g_calSetFreeText = false;
std::string g_calSetChosen;
bool AskCalSet(bool freeText, std::string& chosen) {
    g_calSetFreeText = freeText;
    chosen = g_calSetChosen;
    return g_calSetAnswer;
}

// The k5F6A module asks for free text and sends it unchanged. The k6E module asks for a location
// and sends only the number, so "Cal Set :3" goes out as "3". A declined dialog sends nothing,
// even though it filled in a choice.
TEST_F(LineInstrumentTest, CalSetUploadTakesTheDescriptionOrTheLocationNumber) {
    host.calSet = &AskCalSet;
    line.instrument = meas.get();
    struct Case {
        const char* module;
        bool ok;
        const char* chosen;
        bool freeText;
        const char* sent; // nullptr: nothing sent
    } cases[] = {{k5F6A, true, "Fixture A 2026", true, "Fixture A 2026"},
                 {k6E, true, "Cal Set :3", false, "3"},
                 {k6E, false, "Cal Set :3", false, nullptr}};
    for (const Case& c : cases) {
        Module(c.module);
        g_calSetAnswer = c.ok;
        g_calSetChosen = c.chosen;
        meas->clearCalls();
        line.UploadCalSet();
        EXPECT_EQ(g_calSetFreeText, c.freeText) << c.chosen;
        if (c.sent) {
            ASSERT_EQ(meas->callNames(), (Names{"CreateTwoPortCalSet", "CorrectionOff",
                                                "DownloadTwoPortCal", "CorrectionOn"}));
            EXPECT_EQ(meas->calls()[0].args.at(0), c.sent);
        } else {
            EXPECT_TRUE(meas->callNames().empty());
        }
    }
}

} // namespace

namespace {

// Shared with EditStack for the same reason as above; the run count also reveals when the dialog
// was never opened.
bool g_stackOk = true;
int g_stackRuns = 0;
StackSettings g_stackSeen;
// Records the settings as they arrive, then changes them whatever it will return. A refused run
// therefore hands back changed values that the channel has to drop.
bool EditStack(CLine&, StackSettings& s) {
    ++g_stackRuns;
    g_stackSeen = s;
    s.sampleThickness = 2.5;
    s.backingThickness = 1.25;
    s.dielectricEpsImag = 0.03;
    s.lengthUnit = 4; // the dialog cannot change the unit
    s.portCorrection = 1;
    return g_stackOk;
}

TEST_F(LineInstrumentTest, StackDialogTakesOverItsValuesOnlyAfterCalculate) {
    host.stack = &EditStack;
    line.holder.sampleThickness = 1.0;
    line.holder.backingThickness = 0.5;
    line.holder.dielectricEpsImag = 0.01;
    line.holder.lengthUnit = 3;
    line.corrections.portCorrection = 0;

    // First a refused run: the dialog receives the channel's values 1.0 and 3, and the thickness
    // must still be 1.0 afterwards although 2.5 was written.
    g_stackOk = false;
    EXPECT_FALSE(line.EditStackSetup()); // no instrument: no selection, the dialog still runs
    EXPECT_EQ(g_stackRuns, 1);
    EXPECT_DOUBLE_EQ(g_stackSeen.sampleThickness, 1.0);
    EXPECT_EQ(g_stackSeen.lengthUnit, 3);
    EXPECT_DOUBLE_EQ(line.holder.sampleThickness, 1.0);

    g_stackOk = true;
    line.instrument = meas.get();
    EXPECT_TRUE(line.EditStackSetup());
    // With an instrument attached, S21 is selected before the dialog opens.
    EXPECT_EQ(meas->callNames(), (Names{"SetS21"}));
    EXPECT_DOUBLE_EQ(line.holder.sampleThickness, 2.5);
    EXPECT_DOUBLE_EQ(line.holder.backingThickness, 1.25);
    EXPECT_DOUBLE_EQ(line.holder.dielectricEpsImag, 0.03);
    EXPECT_EQ(line.corrections.portCorrection, 1);
    // The dialog wrote 4, but the unit is not among the values taken over, so it stays 3.
    EXPECT_EQ(line.holder.lengthUnit, 3);

    meas->setResult("SetS21", 1); // a failed selection shows nothing
    EXPECT_FALSE(line.EditStackSetup());
    // Still two runs after three calls: the failed selection returned before the dialog was
    // opened.
    EXPECT_EQ(g_stackRuns, 2);
}

} // namespace
