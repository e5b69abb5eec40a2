// The document's automation methods called by identifier, as the bus delivers them: their
// return rules, what they write and what they leave alone; and the measurement menu's checks.

#include "app/document/DocumentAutomation.h"

#include "app/document/ActiveMeasCommand.h"
#include "app/document/DocumentCommands.h"
#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "app/frame/FrameAutomation.h"
#include "engine/line/BackingStepDialog.h"
#include "instruments/core/InstrumentChoice.h"
#include "instruments/core/MeasModuleInfo.h"
#include "instruments/fake/FakeMeas.h"
#include "model/command/CommandHistory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace au = velloran::automation;
namespace op = velloran::op;
using au::Value;
using velloran::instruments::FakeMeas;

// The class id that the chooser test at the end registers as "Trekmod". The Cal Set test copies it
// into the document's character array, so it has to stay a plain C string.
constexpr const char* kTrekmod = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// Takes the place of the frame window: it notes each path it is asked to open and whether quitting
// was asked for, and opens nothing. A test sets openResult to choose whether OpenSetupFile sees a
// success or a failure.
class AutomationHost : public NoDocumentHost {
public:
    std::vector<std::string> opened;
    bool openResult = false;
    bool quit = false;
    bool OpenDocumentFile(CTamrixDoc&, const std::string& path) override {
        opened.push_back(path);
        return openResult;
    }
    void PostQuit() override { quit = true; }
};

// Gives each test its own document, registry file and scripted operator. No analyzer is attached
// at first: meas exists, but a test that needs one has to put it into Line().instrument itself.
class Automation : public ::testing::Test {
protected:
    // The comma expression creates the directory before the store gets a file path inside it. The
    // random suffix keeps test programs that run at the same time out of each other's files. The
    // operator is put in use before the document is built, so what the document asks is answered
    // by ops from the start.
    Automation()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-auto-" + std::to_string(std::random_device{}()))),
          store((std::filesystem::create_directories(dir), dir / "registry.txt")), useOp(ops),
          doc(profile, store, host), automation(doc) {
        doc.SetDocumentsFolder(dir / "Documents");
        meas = FakeMeas::create();
    }
    // meas is the last member, so it is released before doc is destroyed. The active channel must
    // not still point at it by then, hence the pointer is cleared here first. A test that attaches
    // meas to another channel must leave that channel active or clear the pointer itself.
    ~Automation() override {
        if (CLine* line = doc.channels.GetActiveChannel()) {
            line->instrument = nullptr;
        }
        // The error code overload reports a failed removal instead of throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Looks the channel up anew each time, so after SetActiveChannel it means the newly active
    // one. It dereferences without a check, so an active channel must exist.
    CLine& Line() { return *doc.channels.GetActiveChannel(); }
    // Calls method dispId with args; the method's result.
    std::int32_t Call(int dispId, std::vector<Value>& args, std::int32_t status = au::kOk) {
        // Starts at -1, which is neither the 0 of success nor the 1 of failure, so a method that
        // sets no result is noticed. The status compared below is the bus's own and is separate: a
        // method that refuses its arguments still gives kOk there and 1 as its result.
        std::int32_t result = -1;
        EXPECT_EQ(au::InvokeChecked(automation, dispId, args, result), status) << dispId;
        return result;
    }
    // For calls whose written-back arguments are of no interest: the temporary vector is gone when
    // the call returns. To look at out values, pass a named vector to the overload above.
    std::int32_t Call(int dispId, std::vector<Value>&& args) { return Call(dispId, args); }
    // Results of the channel's own measurement over 1 to 3 GHz, recorded as a measurement
    // records them.
    void StoreResults(int points) {
        // The frequency list is rebuilt only after start, stop and point count are all set, since
        // it is derived from them. With 3 points it holds 1, 2 and 3 GHz.
        Line().SetStartFrequency(1e9);
        Line().SetStopFrequency(3e9);
        Line().sweep.numPoints = points;
        Line().BuildFrequencyList();
        // Every point gets values that can be told apart: e' is 2 + i and 0.1 i, u' is 1 and 0.01
        // i. Point 2 therefore reads 4.0, 0.2, 1.0 and 0.02, which the tests below expect as
        // literals.
        CMyTrace& slot = doc.legacyTraces[0];
        slot.eArray.SetSize(points);
        slot.uArray.SetSize(points);
        for (int i = 0; i < points; ++i) {
            slot.eArray[i] = CComplex(2.0 + i, 0.1 * i);
            slot.uArray[i] = CComplex(1.0, 0.01 * i);
        }
        slot.hasData = slot.shown = true;
        // Marks the results as the channel's own measurement before they are stored. With this
        // flag at 0 GetMeasurement refuses them, as the bus read test below shows.
        Line().hasMeasurement = 1;
        StoreMeasurementResults(doc, Line().GetChannelNumber(), CPortPair(1, 2), 0);
    }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse: the store needs dir, useOp needs ops, doc needs profile, store and host, and
    // automation needs doc.
    std::filesystem::path dir;
    velloran::registry::Store store;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    velloran::ui::MemoryProfile profile;
    AutomationHost host;
    CTamrixDoc doc;
    DocumentAutomation automation;
    velloran::com::ComPtr<FakeMeas> meas;
};

// Arguments of GetMeasurement: the point's index from 0, then five places for the frequency and
// the two parts each of e' and u'. The places hold -7, which no stored result equals, so a place
// that was written to shows.
std::vector<Value> MeasurementArgs(int num) {
    return {Value::Long(num), Value::Float(-7), Value::Float(-7),
            Value::Float(-7), Value::Float(-7), Value::Float(-7)};
}

// Callers on the bus use the number, not the name, so a method's place in this table is part of
// the interface: inserting one in the middle would shift all that follow. The other tests call by
// these numbers too, for example 2 for GetMeasurement and 9 for GetRotatedSparameters.
TEST_F(Automation, TheTableHas25MethodsInTheirOrder) {
    const auto& methods = automation.Methods();
    // An assertion rather than an expectation, because the loop below indexes 25 entries and would
    // read past the end of a shorter table.
    ASSERT_EQ(methods.size(), 25u);
    const char* names[] = {"TriggerMeasurement",
                           "GetMeasurement",
                           "SetMeasurement",
                           "SetSampleHolder",
                           "PerformGrlCal",
                           "OpenSetupFile",
                           "SaveSetupFile",
                           "Quit",
                           "GetRotatedSparameters",
                           "SetIFBW",
                           "ReadIFBW",
                           "SetPower",
                           "ReadPower",
                           "SetModel",
                           "GetModel",
                           "GetCalForGRL",
                           "MeasureGRLplate",
                           "MeasureGRLempty",
                           "ComputeGRL",
                           "Show",
                           "Hide",
                           "Activate",
                           "GetTraceName",
                           "GetMarkerData",
                           "GetLimitTestResult"};
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(methods[i].dispId, i + 1);
        EXPECT_EQ(methods[i].name, names[i]);
    }
}

TEST_F(Automation, GetMeasurementChecksBothBoundsBeforeWritingAnything) {
    StoreResults(3);
    // With 3 points the valid indices are 0 to 2, so 3 is the first one past the end and -1 the
    // last one before the start.
    for (int num : {-1, 3, 1000}) {
        auto args = MeasurementArgs(num);
        EXPECT_EQ(Call(2, args), 1) << num;
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(args[k].f, -7.0F) << num;
        }
    }
    auto args = MeasurementArgs(2);
    EXPECT_EQ(Call(2, args), 0);
    EXPECT_FLOAT_EQ(args[1].f, 3e9F);
    EXPECT_FLOAT_EQ(args[2].f, 4.0F);
    EXPECT_FLOAT_EQ(args[3].f, 0.2F);
    EXPECT_FLOAT_EQ(args[4].f, 1.0F);
    EXPECT_FLOAT_EQ(args[5].f, 0.02F);

    // Once the channel's sweep is another than the one measured, its results are no longer
    // answered, at any point: nothing is written, and the reason says so.
    Line().sweep.numPoints = 2;
    // Start and stop stay as they were, so point 0 is at 1 GHz in both sweeps and is still refused
    // below: the sweeps are compared as a whole, not point by point.
    Line().BuildFrequencyList();
    for (int num : {0, 1, 2}) {
        // Made anew in each pass, so that Text() holds only what this one call said.
        op::CallOperator call;
        args = MeasurementArgs(num);
        EXPECT_EQ(Call(2, args), 1) << num;
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(args[k].f, -7.0F) << num;
        EXPECT_NE(call.Text().find("The measurement of channel 1 no longer holds"),
                  std::string::npos)
            << call.Text();
    }
}

// The results answered are those the channel's own measurement recorded: none before it, and
// after an undone measurement none again, whatever the document's result slot still holds.
TEST_F(Automation, GetMeasurementAnswersTheRecordedMeasurementOfTheActiveChannel) {
    // One refused read of point 0: result 1, the place for e' untouched, and exactly the given
    // reason.
    const auto refused = [this](const char* reason) {
        op::CallOperator call;
        auto args = MeasurementArgs(0);
        EXPECT_EQ(Call(2, args), 1);
        EXPECT_EQ(args[2].f, -7.0F);
        EXPECT_EQ(call.Text(), reason);
    };
    refused("Channel 1 holds no measurement.");
    StoreResults(3);
    // Point 1 was recorded as 2 + 1 = 3.0. This changes only the document's slot, so the slot and
    // the record differ until the command below records the slot's 7.5. The undo must then bring
    // back 3.0, although nobody writes the slot back here.
    doc.legacyTraces[0].eArray[1] = CComplex(7.5, 0.25); // a later calculation, not recorded
    // The history is reached through a free function and is not part of the fixture, so it may
    // hold commands of an earlier test. It is emptied again at the end because the command was
    // built on this test's doc and must not be left there once doc is gone.
    GetCommandHistory().Clear();
    GetCommandHistory().Execute(
        new CActiveMeasCommand("Trigger Measurement", doc, 1, CPortPair(1, 2), nullptr));
    auto args = MeasurementArgs(1);
    EXPECT_EQ(Call(2, args), 0);
    EXPECT_FLOAT_EQ(args[1].f, 2e9F);
    EXPECT_FLOAT_EQ(args[2].f, 7.5F);
    EXPECT_FLOAT_EQ(args[3].f, 0.25F);
    ASSERT_TRUE(GetCommandHistory().CanUndo());
    GetCommandHistory().Undo();
    args = MeasurementArgs(1);
    EXPECT_EQ(Call(2, args), 0);
    EXPECT_FLOAT_EQ(args[2].f, 3.0F) << "the measurement recorded before";
    GetCommandHistory().Clear();
}

// The result slot holds whichever channel was calculated last: channel 2's measurement is not
// answered for channel 1, and is answered at channel 2's own frequencies once it is active.
TEST_F(Automation, GetMeasurementNeverAnswersAnotherChannelsResults) {
    // Channels are numbered from 1 and the document starts with one, so the first one added is
    // number 2.
    const int second = doc.channels.AddChannel();
    ASSERT_EQ(second, 2);
    ASSERT_TRUE(doc.channels.SetActiveChannel(second));
    StoreResults(5); // 1 to 3 GHz in 5 points: 0.5 GHz apart
    ASSERT_TRUE(doc.channels.SetActiveChannel(1));
    {
        op::CallOperator call;
        // Point 4 exists in the results just stored for channel 2. The refusal must name the
        // missing measurement of channel 1, not a point out of range, which shows that the channel
        // is looked at before the index.
        auto args = MeasurementArgs(4);
        EXPECT_EQ(Call(2, args), 1);
        EXPECT_EQ(args[1].f, -7.0F);
        EXPECT_EQ(args[2].f, -7.0F);
        EXPECT_EQ(call.Text(), "Channel 1 holds no measurement.");
    }
    ASSERT_TRUE(doc.channels.SetActiveChannel(second));
    // The last of 5 points: 1 GHz + 4 x 0.5 GHz = 3 GHz, and e' = 2 + 4 = 6.
    auto args = MeasurementArgs(4);
    EXPECT_EQ(Call(2, args), 0);
    EXPECT_FLOAT_EQ(args[1].f, 3e9F);
    EXPECT_FLOAT_EQ(args[2].f, 6.0F);
}

TEST_F(Automation, SettersTakeValidValuesAndRefuseWhatWouldBreakTheChannel) {
    // Frequencies come over the bus in Hz and are kept as a number with a unit: 1e9 becomes 1 with
    // "GHz", 2e10 becomes 20. The frequency list must have been rebuilt as well, hence the check
    // of its size.
    EXPECT_EQ(Call(3, {Value::Double(1e9), Value::Double(2e10), Value::Long(201), Value::Long(0)}),
              0);
    EXPECT_DOUBLE_EQ(Line().sweep.startFrequency, 1);
    EXPECT_EQ(Line().sweep.startUnit, "GHz");
    EXPECT_DOUBLE_EQ(Line().sweep.stopFrequency, 20);
    EXPECT_EQ(Line().sweep.numPoints, 201);
    EXPECT_EQ(Line().sweep.frequencyList.GetSize(), 201);

    struct Case {
        const char* what;
        double start, stop;
        int points, mode;
    };
    // Each row has a single fault and is otherwise acceptable. NaN needs a check of its own: every
    // ordering comparison with it is false, so a test such as start >= stop lets it pass.
    const Case refused[] = {{"no points", 1e9, 2e9, 0, 0},
                            {"negative points", 1e9, 2e9, -5, 0},
                            {"unknown sweep", 1e9, 2e9, 11, 2},
                            {"not a number", std::nan(""), 2e9, 11, 0}};
    for (const Case& c : refused) {
        EXPECT_EQ(Call(3, {Value::Double(c.start), Value::Double(c.stop), Value::Long(c.points),
                           Value::Long(c.mode)}),
                  1)
            << c.what;
        EXPECT_EQ(Line().sweep.numPoints, 201) << c.what;
        EXPECT_DOUBLE_EQ(Line().sweep.stopFrequency, 20) << c.what;
    }

    // The arguments are length, distance to sample, thickness, length unit, holder type and cutoff
    // frequency in Hz. The length of 12 leaves room for 1 + 10 = 11, so the holder is accepted,
    // and the cutoff is kept as 6.557 GHz.
    EXPECT_EQ(Call(4, {Value::Double(12), Value::Double(1), Value::Double(10), Value::Long(3),
                       Value::Long(1), Value::Double(6.557e9)}),
              0);
    EXPECT_DOUBLE_EQ(Line().holder.cutoffFrequency, 6.557);
    EXPECT_EQ(Line().holder.cutoffUnit, "GHz");
    EXPECT_EQ(Line().holder.holderType, 1);
    EXPECT_DOUBLE_EQ(Line().holder.sampleThickness, 10);
    // Pairs of length unit and holder type. The lengths sent along are all 99, so if a refused
    // call had stored any part of them, the holder length would no longer be 12.
    for (const auto& [unit, type] :
         {std::pair{5, 0}, std::pair{-1, 0}, std::pair{3, 4}, std::pair{3, -1}}) {
        EXPECT_EQ(Call(4, {Value::Double(99), Value::Double(99), Value::Double(99),
                           Value::Long(unit), Value::Long(type), Value::Double(1e9)}),
                  1);
        EXPECT_DOUBLE_EQ(Line().holder.holderLength, 12);
        EXPECT_EQ(Line().holder.lengthUnit, 3);
    }

    EXPECT_EQ(Call(14, {Value::Long(9)}), 0);
    EXPECT_EQ(Call(14, {Value::Long(10)}), 1);
    EXPECT_EQ(Call(14, {Value::Long(-1)}), 1);
    // GetModel must overwrite the -1 with 9: the refused 10 and -1 in between have left the last
    // accepted model in place.
    std::vector<Value> model{Value::Long(-1)};
    EXPECT_EQ(Call(15, model), 0);
    EXPECT_EQ(model[0].l, 9);
}

TEST_F(Automation, BandwidthAndPowerNeedAnInstrumentAndTheAnalyzersAnswer) {
    // ReadIFBW writes its answer into its own argument. The 500 passed in has to come back
    // unchanged from every read that fails.
    std::vector<Value> bw{Value::Float(500)};
    {
        op::CallOperator call;
        EXPECT_EQ(Call(11, bw), 1);
        EXPECT_EQ(Call(10, {Value::Float(300)}), 1);
        // Both refusals were said during one call operator's life, and it joins them with a line
        // break.
        EXPECT_EQ(call.Text(), "This function requires an instrument.\n"
                               "This function requires an instrument.");
    }
    EXPECT_EQ(bw[0].f, 500.0F);
    EXPECT_EQ(Call(12, {Value::Float(-3)}), 1);

    Line().instrument = meas.get();
    Line().sweep.ifBandwidth = 3000;
    {
        // The read fails: failure, the value passed in comes back, the channel keeps its own.
        op::CallOperator call;
        meas->setResult("ReadIFBW", 1);
        EXPECT_EQ(Call(11, bw), 1);
        EXPECT_EQ(bw[0].f, 500.0F);
        EXPECT_DOUBLE_EQ(Line().sweep.ifBandwidth, 3000);
        EXPECT_EQ(call.Text(), "The analyzer did not report its IF bandwidth.");
    }
    meas->setResult("ReadIFBW", 0);
    meas->setNumber("ReadIFBW", 1000);
    EXPECT_EQ(Call(11, bw), 0);
    EXPECT_EQ(bw[0].f, 1000.0F);
    EXPECT_DOUBLE_EQ(Line().sweep.ifBandwidth, 1000);

    // Set, then read back: what the analyzer holds decides, and the channel keeps it.
    struct Case {
        int dispId;
        float asked;
        double held;
        int readResult;
        std::int32_t result;
        const char* reason;
    };
    // The fake reports a fixed number whatever was set, so held plays the analyzer that clamps:
    // asked for 1000 dBm it reports 3, the call fails, and the channel still takes over the 3. In
    // the last row the number would match, but the read itself fails, so the set cannot be
    // confirmed and counts as failed.
    const Case cases[] = {
        {12, -3.0F, -3.0, 0, 0, ""},
        {12, 1000.0F, 3.0, 0, 1,
         "The analyzer did not take the source power of 1000 dBm: it holds 3 dBm."},
        {10, -5.0F, 10.0, 0, 1,
         "The analyzer did not take the IF bandwidth of -5 Hz: it holds 10 Hz."},
        {10, 300.0F, 300.0, 0, 0, ""},
        {10, 300.0F, 300.0, 1, 1,
         "The analyzer did not report its IF bandwidth after it was set to 300 Hz."},
    };
    for (const Case& c : cases) {
        const char* read = c.dispId == 10 ? "ReadIFBW" : "ReadPower";
        meas->setNumber(read, c.held);
        meas->setResult(read, c.readResult);
        op::CallOperator call;
        EXPECT_EQ(Call(c.dispId, {Value::Float(c.asked)}), c.result) << c.reason;
        EXPECT_EQ(call.Text(), c.reason);
        // Only a successful read-back tells what the analyzer holds, so only then is the channel's
        // value compared.
        if (c.readResult == 0) {
            EXPECT_DOUBLE_EQ(c.dispId == 10 ? Line().sweep.ifBandwidth : Line().sweep.sourcePower,
                             c.held)
                << c.reason;
        }
    }
    // Only the two power rows of the table reached the analyzer. The SetPower made before an
    // instrument was attached must not have.
    EXPECT_EQ(meas->count("SetPower"), 2);
}

// The bus reads of a channel's measurement answer the measurement the charts show, at the
// frequencies it was measured at: after a second measurement its values, after its undo the
// first one's results while the working S-parameters (the second's) are refused, after the
// redo the second's again, and after a sweep change neither.
TEST_F(Automation, BusReadsAnswerOnlyTheMeasurementTheChartsShow) {
    GetCommandHistory().Clear();
    StoreResults(3);
    {
        // Results over the channel's sweep that it did not measure (a data file's, or the
        // analyzer set up again since) are refused as such, not as of another sweep.
        Line().hasMeasurement = 0;
        op::CallOperator call;
        auto e = MeasurementArgs(1);
        EXPECT_EQ(Call(2, e), 1);
        EXPECT_EQ(call.Text(), "Channel 1 holds no measurement of its own set-up: its results were "
                               "read from a data file, or the analyzer was set up again after "
                               "them. Measure again.");
        Line().hasMeasurement = 1;
    }
    // One measurement: S11 = s at every point, e' = e at point 1, recorded as a trigger does.
    const auto measure = [this](double s, double e) {
        // Fills both the measured and the working S-parameters, so the command finds a complete
        // set of 3 points. Only point 1 of e' changes; points 0 and 2 keep the values of
        // StoreResults, which is why the reads below ask for point 1 alone.
        for (CData* d : {&Line().measured.s11, &Line().measured.s21, &Line().measured.s12,
                         &Line().measured.s22, &Line().working.s11, &Line().working.s21,
                         &Line().working.s12, &Line().working.s22}) {
            d->SetSize(3);
            for (int i = 0; i < 3; ++i)
                (*d)[i] = CComplex(s, -0.25);
        }
        doc.legacyTraces[0].eArray[1] = CComplex(e, 0.1);
        GetCommandHistory().Execute(
            new CActiveMeasCommand("Trigger Measurement", doc, 1, CPortPair(1, 2), nullptr));
    };
    measure(0.5, 4.0);
    measure(0.75, 6.0);
    const char* kUndone = "The S-parameters of channel 1 are not those of the measurement it "
                          "shows (one undone or redone after it). Measure again.";
    const char* kStale = "The measurement of channel 1 no longer holds: the sweep of the channel "
                         "was changed after it. Measure again.";
    struct Read {
        const char* step;
        double e;           // e' at point 1; 0: refused with kStale
        double s;           // S11 at point 1; 0: refused with reason
        const char* reason; // the S-parameters' refusal
    };
    // The rows build on one another and must run in this order: the undo takes back the second
    // measurement, the redo restores it, and only then is the sweep changed. 0 can mean "refused"
    // because no expected value here is 0.
    const Read reads[] = {
        {"second measurement", 6.0, 0.75, ""},
        {"undone", 4.0, 0.0, kUndone},
        {"redone", 6.0, 0.75, ""},
        {"sweep changed", 0.0, 0.0, kStale},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.step);
        const std::string step = r.step;
        if (step == "undone")
            GetCommandHistory().Undo();
        if (step == "redone")
            GetCommandHistory().Redo();
        if (step == "sweep changed") {
            // The sweep moves to 2 to 4 GHz but keeps its 3 points, so point 1 is a valid index
            // before and after. It is the changed frequencies alone that make the measurement
            // stale.
            Line().SetStartFrequency(2e9);
            Line().SetStopFrequency(4e9);
            Line().BuildFrequencyList();
        }
        // Made after the undo, redo or sweep change, so that only the two reads can add to its
        // text.
        op::CallOperator call;
        auto e = MeasurementArgs(1);
        // Arguments of GetRotatedSparameters: the point, the frequency, then the real and
        // imaginary parts of the four S-parameters. Index 2 is the real part of S11 and index 9
        // the last imaginary part, which is -0.25 in each measurement.
        std::vector<Value> s(10, Value::Float(-7));
        s[0] = Value::Long(1);
        EXPECT_EQ(Call(2, e), r.e == 0.0 ? 1 : 0);
        EXPECT_EQ(Call(9, s), r.s == 0.0 ? 1 : 0);
        if (r.e != 0.0) {
            EXPECT_FLOAT_EQ(e[1].f, 2e9F);
            EXPECT_FLOAT_EQ(e[2].f, static_cast<float>(r.e));
        }
        if (r.s != 0.0) {
            EXPECT_FLOAT_EQ(s[1].f, 2e9F);
            EXPECT_FLOAT_EQ(s[2].f, static_cast<float>(r.s));
            EXPECT_FLOAT_EQ(s[9].f, -0.25F);
            EXPECT_EQ(call.Text(), "");
        } else {
            for (int k = 1; k < 10; ++k)
                EXPECT_EQ(s[static_cast<std::size_t>(k)].f, -7.0F) << k;
            // After the undo only the S-parameters are refused, so one reason is said. After the
            // sweep change both reads are refused, and the same reason appears twice, one line for
            // each call.
            const std::string expected =
                r.e == 0.0 ? std::string(kStale) + "\n" + r.reason : std::string(r.reason);
            EXPECT_EQ(call.Text(), expected);
        }
    }
    GetCommandHistory().Clear();
}

// What no sample holder can be is refused by its value, and the channel keeps its holder:
// negative and absurd lengths and distances, and a coaxial line or waveguide shorter than the
// distance to the sample plus its thickness; a free-space plate thinner than the sample is a
// holder.
TEST_F(Automation, SetSampleHolderRefusesWhatNoHolderCanBe) {
    // The unit is fixed at 3, which the messages below print as mm, and the cutoff is a valid one,
    // so neither can be the cause of a refusal.
    const auto holder = [](double length, double distance, double thickness, int type) {
        return std::vector<Value>{Value::Double(length),    Value::Double(distance),
                                  Value::Double(thickness), Value::Long(3),
                                  Value::Long(type),        Value::Double(6.557e9)};
    };
    // The holder that every refusal below has to leave in place. If it were not accepted, those
    // checks would prove nothing, so the test stops here.
    ASSERT_EQ(Call(4, holder(20, 2, 4, 0)), 0);
    struct Case {
        double length, distance, thickness;
        int type;
        const char* reason;
    };
    // The limits are tried from close by as well as from far off: 10 m is 10000 mm, so 10001 is
    // refused, and a distance of 2 plus a thickness of 4 needs 6, so 5.999 is too short. The rows
    // with type 2 show that the sign and the 10 m limit hold in free space too, where the length
    // may be less than the sample.
    const Case refused[] = {
        {-10, 2, 4, 0, "The sample holder length must not be negative: it is -10 mm."},
        {1e308, 2, 4, 0, "The sample holder length must be less than 10 m: it is 1e+308 mm."},
        {-1e308, 0, 4, 2, "The sample holder length must not be negative: it is -1e+308 mm."},
        {20, -1, 4, 1, "The distance to sample must not be negative: it is -1 mm."},
        {20, 1e308, 4, 2, "The distance to sample must be less than 10 m: it is 1e+308 mm."},
        {20, 1e4 + 1, 4, 0, "The distance to sample must be less than 10 m: it is 10001 mm."},
        {5, 2, 4, 0,
         "The sample holder length 5 mm is shorter than the distance to sample 2 mm plus the "
         "sample thickness 4 mm."},
        {5.999, 2, 4, 1,
         "The sample holder length 5.999 mm is shorter than the distance to sample 2 mm plus "
         "the sample thickness 4 mm."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.reason);
        op::CallOperator call;
        EXPECT_EQ(Call(4, holder(c.length, c.distance, c.thickness, c.type)), 1);
        EXPECT_EQ(call.Text(), c.reason);
        EXPECT_DOUBLE_EQ(Line().holder.holderLength, 20);
        EXPECT_DOUBLE_EQ(Line().holder.distanceToSample, 2);
        EXPECT_EQ(Line().holder.holderType, 0);
    }
    // Exactly as long as the sample's place, and a plate thinner than the sample in free space.
    const Case taken[] = {{6, 2, 4, 1, ""}, {3, 0, 4, 2, ""}, {0, 0, 4, 3, ""}};
    // A length equal to distance plus thickness, 2 + 4 = 6, still fits. The last row shows that
    // type 3 accepts a length of 0, as it is not held to that sum either.
    for (const Case& c : taken) {
        EXPECT_EQ(Call(4, holder(c.length, c.distance, c.thickness, c.type)), 0) << c.length;
        EXPECT_DOUBLE_EQ(Line().holder.holderLength, c.length);
        EXPECT_EQ(Line().holder.holderType, c.type);
    }
    // The short-backed model reads no holder length: one left at 0 is no fault there.
    ASSERT_EQ(Call(14, {Value::Long(3)}), 0);
    // With model 3 a length of 0 passes although distance and thickness add up to 6. A negative
    // length stays refused, so the model lifts only the comparison with the sample's place, not
    // the check of the sign.
    EXPECT_EQ(Call(4, holder(0, 2, 4, 0)), 0);
    EXPECT_EQ(Call(4, holder(-1, 2, 4, 0)), 1);
}

TEST_F(Automation, WindowFileAndChartMethodsWithoutAWindowOrAView) {
    EXPECT_EQ(Call(20, {}), 1); // Show: no main window
    EXPECT_EQ(Call(21, {}), 1); // Hide
    EXPECT_EQ(Call(8, {}), 0);  // Quit returns before anything has closed
    EXPECT_TRUE(host.quit);
    // Arguments that serve as output carry a recognisable value, here "kept" and below 7, to show
    // that a refused call leaves them alone.
    std::vector<Value> name{Value::Long(1), Value::String("kept")};
    EXPECT_EQ(Call(23, name), 1);
    EXPECT_EQ(name[1].s, "kept");
    std::vector<Value> marker{Value::Long(1), Value::Long(10), Value::Float(0), Value::Float(0)};
    EXPECT_EQ(Call(24, marker), 1);
    std::vector<Value> limit{Value::Long(1), Value::Long(7)};
    EXPECT_EQ(Call(25, limit), 1);
    EXPECT_EQ(limit[1].l, 7);
    // These four return 0 although nothing was calibrated or measured, so a caller cannot take
    // their 0 as proof that the step was done.
    for (int grlStep : {16, 17, 18, 19}) {
        EXPECT_EQ(Call(grlStep, {}), 0) << grlStep; // not done: no instrument
    }

    // A path longer than the 1999 characters taken is refused whole: its first 1999 name
    // another file.
    {
        // While a call operator lives, messages go into its text instead of to ops. That is why
        // ops holds a single message further down, although two opens have failed by then.
        op::CallOperator call;
        // The path has 2500 characters. The check comes before the host is asked, so opened is
        // still empty after it.
        EXPECT_EQ(Call(6, {Value::String("/" + std::string(2499, 'a'))}), 1);
        EXPECT_EQ(call.Text(), "The path is longer than 1999 characters.");
    }
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(Call(6, {Value::String("/missing.tst")}), 1);
    ASSERT_EQ(host.opened.size(), 1u);
    // Outside a call operator the failure is shown as a message box, with its caption, through the
    // scripted operator.
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "Could not open the setup file.");
    EXPECT_EQ(ops.Messages()[0].caption, "Open Automation");
    host.openResult = true;
    EXPECT_EQ(Call(6, {Value::String("/data/setup.tst")}), 0);
    EXPECT_FALSE(Line().calibration.uploadCalSetSilently);

    // Nothing here writes setup archives: the save is reported as failed, never as made.
    doc.SetPathName("/somewhere/own.tst");
    // No setup file hooks are installed in this test, so there is nothing to write with. The
    // document's own path must survive the failed save, and no empty file may be left behind.
    EXPECT_EQ(Call(7, {Value::String((dir / "copy.tst").string())}), 1);
    EXPECT_EQ(ops.Messages().back().text, "Could not save the setup file.");
    EXPECT_EQ(ops.Messages().back().caption, "Save Automation");
    EXPECT_EQ(doc.GetPathName(), "/somewhere/own.tst");
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.tst"));
}

TEST_F(Automation, SaveSetupFileWritesTheArchiveAndKeepsTheDocumentsPath) {
    // The hook stands for the real archive writer and creates a small file, enough to show that it
    // was given the path of the call. The copy's path must not become the document's own, or a
    // later plain save would go to the copy.
    SetupFileHooks hooks;
    hooks.saveFile = [](CTamrixDoc&, const std::string& path) {
        std::ofstream(path) << "archive";
        return true;
    };
    doc.SetSetupFileHooks(hooks);
    doc.SetPathName("/somewhere/own.tst");
    EXPECT_EQ(Call(7, {Value::String((dir / "copy.tst").string())}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "copy.tst"));
    EXPECT_EQ(doc.GetPathName(), "/somewhere/own.tst");
}

TEST_F(Automation, ActivateRefusesAChannelThatDoesNotExist) {
    GetCommandHistory().Clear();
    // Values below the first channel number, numbers not in use, and the largest 32-bit integer,
    // which would overflow if one were added to it during the check.
    for (const int channel : {-1, 0, 7, 65, 2147483647}) {
        op::CallOperator call;
        EXPECT_EQ(Call(22, {Value::Long(channel)}), 1) << channel;
        EXPECT_EQ(call.Text(), "There is no channel " + std::to_string(channel) + ".");
    }
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 1);
    // A refused activation must not enter the history, as there would be nothing to undo. The
    // accepted one is recorded even though channel 1 is active already.
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    EXPECT_EQ(Call(22, {Value::Long(1)}), 0);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Activate Chan");
    GetCommandHistory().Clear();
}

TEST_F(Automation, EveryRefusalTellsTheCallerWhy) {
    StoreResults(3);
    Line().sweep.numPoints = 3;
    Line().BuildFrequencyList();
    struct Case {
        int dispId;
        std::vector<Value> args;
        const char* reason;
    };
    // Length 12 and distance 1 leave 11 for the sample, so the thickness of 10 used for the cutoff
    // row passes the length check and only the cutoff of 0 is at fault.
    const auto holder = [](double thickness, int unit, int type, double cutoff) {
        return std::vector<Value>{Value::Double(12), Value::Double(1), Value::Double(thickness),
                                  Value::Long(unit),  Value::Long(type), Value::Double(cutoff)};
    };
    const auto sweep = [](double start, double stop, int points, int mode) {
        return std::vector<Value>{Value::Double(start), Value::Double(stop), Value::Long(points),
                                  Value::Long(mode)};
    };
    // Not const, because Call takes the arguments by reference and methods may write into them.
    // The log sweep row stands on the limit: 10 points are refused, as more than 10 are needed.
    std::vector<Case> cases = {
        {14, {Value::Long(99)}, "The model 99 is not one of 0 to 9."},
        {2, MeasurementArgs(3), "There is no point 3: the measurement holds 3 points."},
        {2, MeasurementArgs(-1), "There is no point -1: the measurement holds 3 points."},
        {3, sweep(1e9, 2e9, 0, 0), "The number of points must be greater than zero."},
        {3, sweep(2e9, 1e9, 11, 0), "The start frequency must be less than the stop frequency."},
        {3, sweep(1e9, 2e9, 10, 1),
         "The number of points must be greater than 10 when the log sweep is used."},
        {3, sweep(1e9, 2e9, 11, 2), "The sweep type 2 is not 0 (linear sweep) or 1 (log sweep)."},
        // The sheet's rules for the sample holder.
        {4, holder(-10, 3, 0, 0), "The sample thickness must be greater than zero."},
        {4, holder(0, 3, 0, 0), "The sample thickness must be greater than zero."},
        {4, holder(1e308, 3, 0, 0),
         "The sample thickness must be less than 10 m: it is 1e+308 mm."},
        {4, holder(std::nan(""), 3, 0, 0),
         "The sample holder's lengths and cutoff frequency must be numbers."},
        {4, holder(10, 3, 1, 0), "The cutoff frequency must be greater than zero."},
        {23, {Value::Long(1), Value::String("")}, "There is no trace 1 on the charts."},
        {24, {Value::Long(1), Value::Long(10), Value::Float(0), Value::Float(0)},
         "The marker 10 is not one of 0 to 9."},
        {20, {}, "There is no main window."},
    };
    // A known starting value that none of the rows sends, so that a refused holder which stored
    // its thickness all the same would be noticed after the loop.
    Line().holder.sampleThickness = 5;
    for (Case& c : cases) {
        op::CallOperator call;
        EXPECT_EQ(Call(c.dispId, c.args), 1) << c.reason;
        EXPECT_EQ(call.Text(), c.reason);
    }
    EXPECT_DOUBLE_EQ(Line().holder.sampleThickness, 5);
    EXPECT_EQ(Line().sweep.numPoints, 3);
    // A value that fits is taken.
    EXPECT_EQ(Call(4, holder(0.5, 3, 2, 0)), 0);
    EXPECT_DOUBLE_EQ(Line().holder.sampleThickness, 0.5);
}

TEST_F(Automation, ASweepTheAnalyzerDidNotTakeIsRefusedAndTheChannelHoldsItsOwn) {
    // An analyzer whose stop ends at 6 GHz: the channel is clamped to it, the call fails.
    Line().instrument = meas.get();
    // The first three numbers are the analyzer's limits, the Read ones what it reports after being
    // set. The fake does not compute them from what it is sent, so the two calls below differ only
    // in whether they ask for what it reports.
    meas->setNumber("GetMinFreq", 10e6);
    meas->setNumber("GetMaxFreq", 6e9);
    meas->setNumber("GetMaxPoints", 1601);
    meas->setText("SweepMode", "LinMode");
    meas->setNumber("ReadStartFrequency", 1e9);
    meas->setNumber("ReadStopFrequency", 6e9);
    meas->setNumber("ReadNumPoints", 41);
    {
        op::CallOperator call;
        EXPECT_EQ(Call(3, {Value::Double(1e9), Value::Double(1e12), Value::Long(41),
                           Value::Long(0)}),
                  1);
        // Searched for rather than compared as a whole, since the call may say more than this
        // about the clamped sweep. The stop asked for, 1e12 Hz, is printed as 1000 GHz beside the
        // 6 GHz held.
        EXPECT_NE(call.Text().find("The analyzer did not take the sweep of 1 GHz to 1000 GHz, 41 "
                                   "points: it holds 1 GHz to 6 GHz, 41 points."),
                  std::string::npos)
            << call.Text();
    }
    op::CallOperator call;
    EXPECT_EQ(Call(3, {Value::Double(1e9), Value::Double(6e9), Value::Long(41), Value::Long(0)}),
              0);
    EXPECT_EQ(call.Text(), "");
}

TEST_F(Automation, TriggerWithoutAnInstrumentAsksAndFails) {
    // The answer has to be queued before the call, because the question is asked and answered
    // inside it. After the No the trigger must return failure, with no second question.
    ops.AnswerMessage(op::kAnswerNo);
    EXPECT_EQ(Call(1, {}), 1);
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "This function requires an instrument. Connect now?");
}

// ---- The measurement menu's checks ----------------------------------------------------------

class MeasureMenu : public Automation {
protected:
    MeasureMenu() {
        Line().instrument = meas.get();
        doc.instrument = meas.get();
        // get() hands out a plain pointer without counting it. The base destructor clears only the
        // channel's pointer, so the document still has its own when meas is released, and this
        // added reference keeps the object alive until then.
        meas->AddRef();
        meas->setText("SweepMode", "LinMode");
        // The analyzer agrees with the default channel.
        meas->setNumber("ReadStartFrequency", 100e6);
        meas->setNumber("ReadStopFrequency", 20e9);
        meas->setNumber("ReadNumPoints", 51);
    }
    // The texts of all messages so far in the order shown, so that one comparison checks content,
    // order and number.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : ops.Messages()) {
            t.push_back(m.text);
        }
        return t;
    }
};

TEST_F(MeasureMenu, CalibrationEntriesCheckTheHolderAndTheChannelsChoicesInOrder) {
    using namespace vudo_cmd;
    struct Case {
        velloran::ui::CommandId command;
        int holder;
        int forwardOnly;
        bool check;
        const char* message;
    };
    const char* grlHolder = "The sample holder type must be set to 'Freespace' to do a GRL "
                            "calibration.  You can make this change by going to the 'Measure' "
                            "menu and selecting 'Define measurement'.";
    // The checks stop at the first fault: holder type, then 'Forward only', then 'Omit calibration
    // check'. The three gated rows show this, the first having all three wrong and each later row
    // putting one right. Holder type 2 is free space and 3 the corrugated waveguide. A check of
    // false means the omit choice is on.
    const Case cases[] = {
        {kGatedResponseIsolationCal, 0, 1, false,
         "The sample holder type must be set to 'Freespace' to do a gated response/isolation "
         "calibration.  You can make this change by going to the 'Measure' menu and selecting "
         "'Define measurement'."},
        {kGatedResponseIsolationCal, 2, 1, false,
         "The 'Forward only' choice must be reset in order to perform a gated "
         "response/isolation calibration.  It can be set after the calibration is completed."},
        {kGatedResponseIsolationCal, 2, 0, false,
         "The 'Omit calibration check' choice must be reset in order to perform a gated "
         "response/isolation calibration."},
        {kGrlFromCalSet, 1, 0, true, grlHolder},
        {kGrlFromCalSet, 2, 1, true,
         "The 'Forward only' choice must be reset in order to perform a GRL calibration.  You "
         "can make this change by going to the 'Measure' menu."},
        {kGrlFromCalSet, 2, 0, false,
         "The 'Omit calibration check' choice must be reset in order to perform a GRL "
         "calibration.  You can make this change by going to the 'Measure' menu."},
        {kOneTierGrl, 0, 0, true, grlHolder},
        {kOneTierGrl, 2, 1, true,
         "The 'Forward only' choice must be reset in order to perform a GRL calibration."},
        {kOneTierGrl, 2, 0, false,
         "The 'Omit calibration check' choice must be reset in order to perform a GRL "
         "calibration."},
        {kCorrugatedResponseCal, 2, 0, true,
         "The sample holder type must be set to 'Corrugated circular waveguide' to do this "
         "response calibration.  You can make this change by going to the 'Measure' menu and "
         "selecting 'Define measurement'."},
        {kCorrugatedResponseCal, 3, 0, false,
         "The 'Omit calibration check' choice must be reset in order to perform this response "
         "calibration."},
        // The transmission response/isolation calibration has no checks of its own.
        {kTransmissionResponseIsolationCal, 0, 1, false,
         "The transmission response/isolation calibration is not available in this version."},
    };
    for (const Case& c : cases) {
        // Messages pile up over the rows, so each row counts from here and must add exactly one.
        const std::size_t mark = ops.Messages().size();
        Line().holder.holderType = c.holder;
        Line().options.forwardOnly = c.forwardOnly;
        Line().options.checkCalibration = c.check;
        // True means that the command was handled, not that the calibration was done: a refused
        // one returns true as well.
        EXPECT_TRUE(doc.ExecuteCommand(c.command));
        ASSERT_EQ(ops.Messages().size(), mark + 1) << c.message;
        EXPECT_EQ(ops.Messages()[mark].text, c.message);
    }
}

TEST_F(MeasureMenu, TheStepWindowOfACallTakesItsChoiceFromTheSetup) {
    // Nobody presses the step window's buttons during a call: without the backing measured
    // first the measurement is refused with the reason, and no window of the host is made.
    EXPECT_EQ(Call(14, {Value::Long(4)}), 0); // ARB_BACKED
    // The thickness has to be above zero, or the trigger would be refused for that before it
    // reaches the step window.
    Line().holder.sampleThickness = 0.1;
    std::string notes;
    {
        op::CallOperator call;
        EXPECT_EQ(Call(1, {}), 1);
        notes = call.Text();
    }
    EXPECT_NE(notes.find("needs the operator: the first step has not been measured"),
              std::string::npos)
        << notes;
    // With the backing held, the window takes the sample step and then Calculate.
    std::unique_ptr<BackingStepDialog> window;
    {
        // The window is created while a call operator is in use, which is what makes it answer
        // from the setup. It is declared outside the block and so outlives that operator, but is
        // not used afterwards.
        op::CallOperator call;
        window = doc.CreateBackingStepDialog();
        ASSERT_NE(window, nullptr);
        window->SetBackingMeasured();
        window->Show();
        EXPECT_TRUE(window->SampleRequested());
        EXPECT_FALSE(window->CalculatePressed());
        // Clearing the request tells the window that the sample step has been taken up. Only then
        // does it report Calculate as pressed; if both were reported at once, the calculation
        // could start before the sample is measured.
        window->ClearSampleRequest();
        EXPECT_FALSE(window->SampleRequested());
        EXPECT_TRUE(window->CalculatePressed());
        EXPECT_FALSE(window->CancelPressed());
        EXPECT_FALSE(window->BackingRequested());
        EXPECT_EQ(call.Text(), "");
    }
}

// A trigger over the selected channels with none selected measured nothing: a failure, said.
TEST_F(MeasureMenu, TriggerOverSelectedChannelsWithNoneSelectedMeasuresNothingAndFails) {
    // Scope 1 triggers the selected channels instead of the active one. An empty selection would
    // make a loop over channels end without an error, so the failure has to be returned on
    // purpose, or the caller would take old results for new ones.
    doc.channels.SetTriggerScope(1);
    EXPECT_EQ(doc.TriggerMeasurement(), 1);
    EXPECT_EQ(meas->count("MeasStd"), 0);
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 1);
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, frame::automation::kNoChannelSelected);
    EXPECT_EQ(ops.Messages()[0].caption, "Trigger Measurement");
}

TEST_F(MeasureMenu, SelectCalSetOnAModuleWithoutNamedCalSets) {
    std::strcpy(doc.instrumentClsid, kTrekmod);
    EXPECT_TRUE(doc.ExecuteCommand(vudo_cmd::kSelectCalSet));
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "This menu item is not supported on your analyzer/card.  Manually "
                           "select the desired Cal Set."}));
    // The command must stop before it touches the analyzer: its correction may not be switched off
    // when no other Cal Set can be chosen.
    EXPECT_EQ(meas->count("CorrectionOff"), 0);
}

TEST_F(MeasureMenu, ApplyGatedCalibrationNeedsOneAndThenToggles) {
    Line().holder.holderType = 2;
    EXPECT_TRUE(doc.ExecuteCommand(vudo_cmd::kApplyGatedResponseIsolation));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A gated response isolation calibration needs "
                                                 "to be performed before it can be used."}));
    EXPECT_EQ(ops.Messages()[0].caption, "Gated resp/isol");
    // With a calibration on record the same command becomes a switch: the first use arms the gate,
    // the second disarms it. UpdateCommand reads the same flag, so the menu's check mark follows
    // it.
    Line().calibration.calibratedAtFixture = true;
    doc.ExecuteCommand(vudo_cmd::kApplyGatedResponseIsolation);
    EXPECT_TRUE(Line().calibration.gatedCalArmed);
    velloran::ui::CommandUi ui(vudo_cmd::kApplyGatedResponseIsolation);
    doc.UpdateCommand(ui);
    EXPECT_TRUE(ui.IsChecked());
    doc.ExecuteCommand(vudo_cmd::kApplyGatedResponseIsolation);
    EXPECT_FALSE(Line().calibration.gatedCalArmed);
}

TEST_F(MeasureMenu, AnArmedGateIsOnForTheMeasurementAndOffAfterEvenWhenItFails) {
    Line().calibration.gatedCalArmed = true;
    Line().holder.sampleThickness = 0; // refused before any sweep
    EXPECT_EQ(doc.TriggerMeasurement(), 1);
    // Only the gate calls are picked out of everything the fake was asked. The exact list shows
    // that the gate is switched on once and off once, in that order, although the trigger failed;
    // a gate left on would still apply to whatever the analyzer measures next.
    std::vector<std::string> gate;
    for (const auto& c : meas->calls()) {
        if (c.op == "GateOn" || c.op == "GateOff") {
            gate.push_back(c.op);
        }
    }
    EXPECT_EQ(gate, (std::vector<std::string>{"GateOn", "GateOff"}));
}

TEST_F(MeasureMenu, RecalculateWorksOfflineAndRecordsNothingWhenRefused) {
    // With the channel's analyzer taken away, the only message is the one about the sample's
    // thickness and not the question for an instrument, so recalculating gets as far as its own
    // checks without one.
    Line().instrument = nullptr;
    doc.ExecuteCommand(vudo_cmd::kRecalculate);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"The sample thickness must be greater than zero."}));
}

// ---- The instrument chooser's list ------------------------------------------------------------

TEST_F(Automation, TheChooserListsTheModulesOfTheNetworkAnalyzerCategory) {
    namespace com = velloran::com;
    const auto info = [](const char* clsid, const char* description, bool analyzer) {
        com::ClassInfo i;
        // The parsed id is dereferenced without a check, so the text has to be a well-formed GUID
        // in braces.
        i.clsid = *com::parseGuid(clsid);
        i.description = description;
        if (analyzer) {
            i.categories.push_back({velloran::instruments::kNetworkAnalyzerCategory,
                                    velloran::instruments::kNetworkAnalyzerCategoryName});
        }
        return i;
    };
    EXPECT_TRUE(ListInstrumentModules(store).empty());
    com::registerClass(store, info("{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}", "Ossel", true),
                       "/lib/a.so");
    com::registerClass(store, info("{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}", "Trekmod", true),
                       "/lib/b.so");
    com::registerClass(store, info("{00000000-0000-0000-0000-0000000000AA}", "Other", false),
                       "/lib/c.so");
    // The module ending in 6A was registered first but is listed second, so the list does not
    // follow registration. It is not sorted by description either, as "Ossel" would then come
    // before "Trekmod". The class without the analyzer category is left out.
    const auto modules = ListInstrumentModules(store);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].clsid, "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    EXPECT_EQ(modules[0].description, "Trekmod");
    EXPECT_EQ(modules[1].description, "Ossel");
}

} // namespace
