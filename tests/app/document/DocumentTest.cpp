/*
 * Drives a CTamrixDoc through its own methods and through the command router, while the window,
 * the operator, the file chooser, the registry and the analyzer are fakes that record or play
 * back. A test prepares stored settings, scripted answers and the fake analyzer, and MakeDoc
 * builds the document and connects it to them. The test then runs commands or calls the connection
 * methods, and compares the host's log, the operator's messages, the stored values and the
 * analyzer's reference count. Stored settings and the analyzer have to be in place before the step
 * that connects, because the document asks for them at that moment.
 */
#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/RegistryProfile.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/app/frame/ChoosingHost.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

using namespace vudo_cmd;
namespace op = velloran::op;
namespace reg = velloran::registry;
using velloran::instruments::FakeMeas;
using velloran::ui::CommandRouter;

// The two class ids differ only in their last two characters. The tests use k5F6A where they need
// a module with named calibration sets, which reports its port count and answers the Turn
// Calibration commands. kTrekmod is the ordinary choice elsewhere.
constexpr const char* k5F6A = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}";
constexpr const char* kTrekmod = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// Records what the document asks of its window and view.
class RecordingHost : public frametest::ChoosingHost<NoDocumentHost> {
public:
    // The answers of HasMainWindow and HasView, kept as plain fields so that a test can change
    // them before the document asks.
    bool window = true;
    bool view = true;
    // One text per call, in call order. Tests compare the whole vector, so an extra, missing or
    // reordered call fails them. Construction already logs "reset-view" and "data-trace", which is
    // why tests clear the log after MakeDoc when they look at one command.
    std::vector<std::string> log;
    // Pairs of channel number and requested mode. They are kept apart from the log so that tests
    // of the calculation mode do not depend on the other window traffic.
    std::vector<std::pair<int, int>> modes;
    // Refreshes are counted here and in refreshedChannels instead of in the log, so they do not
    // disturb the sequences that the tests compare word for word.
    int activeRefreshes = 0;
    std::vector<int> refreshedChannels;
    bool HasMainWindow() const override { return window; }
    void SetTopmost(bool on) override { log.push_back(on ? "topmost" : "not-topmost"); }
    void RemoveMenuItem(velloran::ui::CommandId id) override {
        log.push_back("remove " + std::to_string(id));
    }
    void RefreshTraceData(bool rebuild) override {
        log.push_back(std::string("trace-data ") + (rebuild ? "1" : "0"));
    }
    // The two flags are written side by side, force first: "limit-test 11" means forced and
    // reloaded, "limit-test 10" forced only.
    void RefreshLimitTest(bool force, bool reload) override {
        log.push_back(std::string("limit-test ") + (force ? "1" : "0") + (reload ? "1" : "0"));
    }
    void UpdateInstrumentPane() override { log.push_back("instrument-pane"); }
    bool HasView() const override { return view; }
    void ResetView() override { log.push_back("reset-view"); }
    void AddDefaultDataTrace() override { log.push_back("data-trace"); }
    bool AutoscaleActiveChart() override {
        log.push_back("autoscale");
        return true;
    }
    bool DefaultScaleActiveChart() override {
        log.push_back("default-scale");
        return true;
    }
    // Logs scaleSheetPage as it is at the moment of the call. A command that set the page only
    // after opening the dialog would therefore show the old page in the log.
    bool RunDialog(DocumentDialog d, CTamrixDoc& doc) override {
        log.push_back("dialog " + std::to_string(static_cast<int>(d)) + " page " +
                      std::to_string(doc.scaleSheetPage));
        return true;
    }
    void ExecuteCalculateMode(int channel, int mode) override { modes.emplace_back(channel, mode); }
    void RefreshActiveChannel() override { ++activeRefreshes; }
    void RefreshChannelTraces(int channel) override { refreshedChannels.push_back(channel); }
    void ShowSetupSheet(CLine& line, int page) override {
        log.push_back("sheet channel " + std::to_string(line.GetChannelNumber()) + " page " +
                      std::to_string(page));
    }
};

// Owns every collaborator of the document under test. The document keeps working with the store,
// the profile and the host after construction, so these have to outlive it: doc is the last
// member, and the destructor also resets it by hand.
class DocumentTest : public ::testing::Test {
protected:
    // Members are initialized in the order of their declaration, not of this list. The store needs
    // dir for its file and the profile needs the store, so those three must stay declared in that
    // order, as must op before useOp and files before useFiles.
    DocumentTest()
        : dir(MakeDir()), store(dir / "registry.txt"),
          profile(reg::Profile("Corvane\\Velloran", "Vudo", store)), useOp(op), useFiles(files) {}
    // The document goes first, while the host, the store and the analyzer it may still use are
    // alive, and before its files are removed. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    ~DocumentTest() override {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Static because the initializer list calls it before any member exists. Two random numbers in
    // the name keep test processes that run at the same time out of each other's directories.
    static std::filesystem::path MakeDir() {
        std::random_device rd;
        auto d = std::filesystem::temp_directory_path() /
                 ("velloran-doc-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(d);
        return d;
    }

    // Kept out of the constructor so that a test can first write preferences or a stored
    // instrument that the document will find. The router receives a plain pointer, so ownership
    // stays with doc.
    CTamrixDoc& MakeDoc() {
        doc = std::make_unique<CTamrixDoc>(profile, store, host);
        doc->SetDocumentsFolder(dir / "Documents");
        // The class id is recorded before the check for an analyzer, so created also counts
        // attempts that yield nothing. AddRef gives the document a reference of its own: the count
        // is 2 while it is connected and falls back to the test's 1 when it lets go.
        doc->SetInstrumentFactory([this](const std::string& clsid) -> IMeas* {
            created.push_back(clsid);
            if (!meas) {
                return nullptr;
            }
            meas->AddRef();
            return meas.get();
        });
        // Records the address that the document proposes and returns the same choice on every
        // call, so a retry is offered the same instrument again. An empty choice stands for an
        // operator who selects nothing.
        host.chooser = [this](const std::string& address) {
            chooserAsked.push_back(address);
            return choice;
        };
        router.AddTarget(doc.get());
        return *doc;
    }

    void StoreInstrument(const std::string& clsid, const std::string& address) {
        doctest::StoreInstrument(store, clsid, address, "{00000000-0000-0000-0000-000000000001}");
    }

    std::string StoredString(std::string_view name) {
        std::string text;
        store.getString(reg::kInstrumentKey, name, text);
        return text;
    }

    std::filesystem::path dir;
    reg::Store store;
    velloran::ui::RegistryProfile profile;
    op::ScriptedOperator op;
    op::ScopedOperator useOp;
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles;
    RecordingHost host;
    CommandRouter router;
    // Null until a test creates it, and the factory then returns null as well. This pointer holds
    // the test's own reference, so the object can still be examined after the document has
    // released it.
    velloran::com::ComPtr<FakeMeas> meas;
    std::optional<InstrumentChoice> choice;
    std::vector<std::string> created;
    std::vector<std::string> chooserAsked;
    std::unique_ptr<CTamrixDoc> doc;
};

TEST_F(DocumentTest, ConstructionResetsToOneChannelAndTheDefaultTitles) {
    CTamrixDoc& d = MakeDoc();
    EXPECT_STREQ(d.versionText, "QRVLumexE7.0106");
    EXPECT_EQ(d.channels.GetActiveChannelNumber(), 1);
    EXPECT_EQ(d.chartTitle, "Title");
    EXPECT_EQ(d.chartSubtitle, "SubTitle");
    EXPECT_EQ(d.legacyTraces[0].label, "< Data");
    EXPECT_EQ(d.legacyTraces[3].label, "< Memory 3");
    EXPECT_TRUE(d.showLoadMessages);
    EXPECT_EQ(d.instrument, nullptr);
    // Construction already goes through the reset, which asks the view for a fresh start and then
    // for its default data trace, in that order.
    EXPECT_EQ(host.log, (std::vector<std::string>{"reset-view", "data-trace"}));
    EXPECT_EQ(d.GetInstrumentId(), "");
    int p1 = 0, p2 = 0;
    EXPECT_TRUE(d.GetActivePorts(p1, p2));
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 2);
}

// Without the calibration sheet the cal-set questions have nowhere to be asked: the upload the
// operator asked for says it does not happen, and the selection leaves the calibration to the
// channel's own check, which tells the operator itself.
TEST_F(DocumentTest, WithoutTheCalibrationSheetTheCalSetQuestionsAnswerNo) {
    CTamrixDoc& d = MakeDoc();
    std::string chosen = "unchanged";
    EXPECT_FALSE(d.AskCalSetLocation(false, chosen));
    EXPECT_EQ(chosen, "unchanged");
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "Upload Calibration is not available in this version.");
    EXPECT_FALSE(d.RunCalSetSelection(*d.channels.GetActiveChannel(), "A calibration."));
    EXPECT_EQ(op.Messages().size(), 1u);
}

// Slot 1 has data but is not shown and slot 2 is both, which keeps the two flags apart. Slots -1
// and 4 lie just outside the range 0 to 3 and must answer false instead of reading past the array.
TEST_F(DocumentTest, TraceSlotFlags) {
    CTamrixDoc& d = MakeDoc();
    d.legacyTraces[1].hasData = true;
    d.legacyTraces[2].hasData = true;
    d.legacyTraces[2].shown = true;
    struct Case {
        int slot;
        bool filled;
        bool shown;
    } cases[] = {{0, false, false}, {1, true, false},  {2, true, true},
                 {3, false, false}, {4, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.IsTraceSlotFilled(c.slot), c.filled) << c.slot;
        EXPECT_EQ(d.IsTraceSlotShown(c.slot), c.shown) << c.slot;
    }
    d.ClearTraceSlots();
    EXPECT_FALSE(d.IsTraceSlotFilled(1));
    EXPECT_FALSE(d.IsTraceSlotShown(2));
}

// The update rules: one row per command and situation.
struct RuleCase {
    const char* what;
    velloran::ui::CommandId id;
    int operatorMode; // -1: not stored
    int forwardOnly;
    int averageOnly;
    bool checkCalibration;
    bool enabled;
    int checked; // -1: the rule leaves the check mark alone
};

class UpdateRules : public DocumentTest, public ::testing::WithParamInterface<RuleCase> {};

// Runs one row of the table: stores the mode, sets the options on the active channel and asks the
// router how the command would appear in the menu. The command itself is not executed.
TEST_P(UpdateRules, DecideEnableAndCheck) {
    const RuleCase& c = GetParam();
    // A row with -1 leaves the value out of the registry, so it tests what the document assumes
    // when nothing is stored.
    if (c.operatorMode >= 0) {
        profile.WriteInt("Preferences", "OperatorMode", c.operatorMode);
    }
    CTamrixDoc& d = MakeDoc();
    CLine* line = d.channels.GetActiveChannel();
    ASSERT_NE(line, nullptr);
    line->options.forwardOnly = c.forwardOnly;
    line->options.averageOnly = c.averageOnly;
    line->options.checkCalibration = c.checkCalibration;
    const velloran::ui::CommandUi ui = router.Query(c.id);
    // A rule that never sets the enable state leaves the command usable, so an unset state counts
    // as enabled. A row that expects false therefore needs a state that was set explicitly, and
    // set to disabled.
    EXPECT_EQ(ui.IsEnabled() || !ui.EnableSet(), c.enabled) << c.what;
    // With -1 the rule must not touch the check mark at all. That differs from 0, where it must
    // set the mark explicitly to off.
    if (c.checked < 0) {
        EXPECT_FALSE(ui.CheckSet()) << c.what;
    } else {
        EXPECT_TRUE(ui.CheckSet()) << c.what;
        EXPECT_EQ(ui.IsChecked(), c.checked == 1) << c.what;
    }
}

// Only a stored 1 counts as operator mode: the Autoscale rows with 0, 2 and no value all expect an
// enabled command. The two rows for a missing key rely on the fresh store of each test, in which
// no instrument key has been created.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateRules,
    ::testing::Values(
        RuleCase{"Autoscale, administrator", kAutoscale, 0, 0, 0, true, true, -1},
        RuleCase{"Autoscale, operator", kAutoscale, 1, 0, 0, true, false, -1},
        RuleCase{"Autoscale, mode not stored", kAutoscale, -1, 0, 0, true, true, -1},
        RuleCase{"Autoscale, mode 2 is not operator mode", kAutoscale, 2, 0, 0, true, true, -1},
        RuleCase{"Data->Memory, operator", kDataToMemory, 1, 0, 0, true, false, -1},
        RuleCase{"Trace Math, operator", kTraceMath, 1, 0, 0, true, false, -1},
        RuleCase{"vertical axis, operator", kSetVerticalScale, 1, 0, 0, true, false, -1},
        RuleCase{"horizontal axis, operator", kSetHorizontalScale, 1, 0, 0, true, false, -1},
        RuleCase{"Set Scale stays, operator", kSetScale, 1, 0, 0, true, true, -1},
        RuleCase{"Default stays, operator", kDefaultScale, 1, 0, 0, true, true, -1},
        RuleCase{"Marker stays, operator", kMarker, 1, 0, 0, true, true, -1},
        RuleCase{"Operator checked in operator mode", kOperator, 1, 0, 0, true, true, 1},
        RuleCase{"Administrator unchecked in operator mode", kAdministrator, 1, 0, 0, true, true,
                 0},
        RuleCase{"Administrator checked otherwise", kAdministrator, 0, 0, 0, true, true, 1},
        RuleCase{"Forward Only follows forwardOnly", kForwardOnly, 0, 1, 0, true, true, 1},
        RuleCase{"Forward Only clear", kForwardOnly, 0, 0, 0, true, true, 0},
        RuleCase{"Fwd, Rev and Avg when not averaged only", kCalculateFwdRevAvg, 0, 0, 0, true,
                 true, 1},
        RuleCase{"Fwd, Rev and Avg when averaged only", kCalculateFwdRevAvg, 0, 0, 1, true, true,
                 0},
        RuleCase{"Omit Calibration Check while checking", kOmitCalibrationCheck, 0, 0, 0, true,
                 true, 0},
        RuleCase{"Omit Calibration Check while omitting", kOmitCalibrationCheck, 0, 0, 0, false,
                 true, 1},
        RuleCase{"Work Offline checked without instrument", kWorkOffline, 0, 0, 0, true, true, 1},
        RuleCase{"Always On Top unchecked at start", kAlwaysOnTop, 0, 0, 0, true, true, 0},
        RuleCase{"Always Preset checked when the key is missing", kAlwaysPresetInstrument, 0, 0, 0,
                 true, true, 1},
        RuleCase{"Single Sweep checked when the key is missing", kSingleSweep, 0, 0, 0, true, true,
                 1},
        RuleCase{"Save User Defined File has no handler", kSaveUserDefinedFile, 0, 0, 0, true,
                 false, -1}));

// Follows the mode through the registry: kOperator stores 1 and the next query of Autoscale reads
// it as disabled, then kAdministrator stores 0 and the query reads it as enabled again. No new
// document is needed for the change to take effect.
TEST_F(DocumentTest, OperatorAndAdministratorWriteTheModeThatLocksCommands) {
    MakeDoc();
    EXPECT_TRUE(router.Execute(kOperator));
    EXPECT_EQ(profile.ReadInt("Preferences", "OperatorMode"), std::optional<int>(1));
    EXPECT_FALSE(router.Query(kAutoscale).IsEnabled());
    router.Execute(kAutoscale); // the handler itself is not guarded: the menu is
    router.Execute(kAdministrator);
    EXPECT_EQ(profile.ReadInt("Preferences", "OperatorMode"), std::optional<int>(0));
    EXPECT_TRUE(router.Query(kAutoscale).IsEnabled());
}

TEST_F(DocumentTest, ScaleCommandsChooseTheSheetPage) {
    CTamrixDoc& d = MakeDoc();
    host.log.clear();
    router.Execute(kSetVerticalScale);
    router.Execute(kSetHorizontalScale);
    // The horizontal command has just left the page at 0. Setting it to 1 by hand shows that Set
    // Scale opens the sheet on whatever page is stored and does not choose one itself.
    d.scaleSheetPage = 1;
    router.Execute(kSetScale);
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"dialog 5 page 1", "dialog 5 page 0", "dialog 5 page 1"}));
}

TEST_F(DocumentTest, ItsChannelsReadTheSelectedModuleFromItsBuffer) {
    CTamrixDoc& d = MakeDoc();
    CLine& line = *d.channels.GetActiveChannel();
    // The channel already exists when the text is written, so it must look into the document's
    // buffer when asked and cannot rely on a copy made at its creation.
    std::strcpy(d.instrumentClsid, "{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}");
    EXPECT_TRUE(line.IsModule6E());
    // A text that fills the whole buffer without a terminator is read to its end only.
    std::memset(d.instrumentClsid, 'A', sizeof d.instrumentClsid);
    const char* tail = "F6C91E5E-EFF4-11D2-9508-E759F1224F5D";
    // Places the id at the very end of the buffer, with no terminating zero after it. Reading it
    // as an ordinary C string would run past the array; the reader has to stop at the buffer's
    // size. The id has no braces and follows a run of 'A', so the module is recognized by finding
    // the id within the text.
    std::memcpy(d.instrumentClsid + sizeof d.instrumentClsid - std::strlen(tail), tail,
                std::strlen(tail));
    EXPECT_TRUE(line.IsTrekmodModule());
    EXPECT_EQ(d.InstrumentClsid().size(), sizeof d.instrumentClsid);
}

TEST_F(DocumentTest, DefineMeasurementMarksTheDocumentAndOpensTheSheetOnItsLastPage) {
    CTamrixDoc& d = MakeDoc();
    // The page is remembered per channel. The document counts as modified as soon as the command
    // runs, although the recorded sheet changes nothing.
    d.channels.GetActiveChannel()->lastSetupPage = 4;
    EXPECT_FALSE(d.IsModified());
    host.log.clear();
    router.Execute(kDefineMeasurement);
    EXPECT_TRUE(d.IsModified());
    EXPECT_EQ(host.log, (std::vector<std::string>{"sheet channel 1 page 4"}));
}

TEST_F(DocumentTest, CalculationModeCommandsAskForTheRightMode) {
    CTamrixDoc& d = MakeDoc();
    CLine* line = d.channels.GetActiveChannel();
    struct Case {
        velloran::ui::CommandId id;
        int forwardOnly;
        int averageOnly;
        int mode;
    } cases[] = {{kForwardOnly, 1, 0, 1},
                 {kForwardOnly, 0, 0, 2},
                 {kCalculateFwdRevAvg, 0, 0, 1},
                 {kCalculateFwdRevAvg, 0, 1, 3}};
    for (const Case& c : cases) {
        line->options.forwardOnly = c.forwardOnly;
        line->options.averageOnly = c.averageOnly;
        host.modes.clear();
        router.Execute(c.id);
        ASSERT_EQ(host.modes.size(), 1u);
        EXPECT_EQ(host.modes[0], std::make_pair(1, c.mode)) << c.id;
    }
    // Unlike the mode commands, this one changes the channel's option in the document itself,
    // without the host carrying it out.
    router.Execute(kOmitCalibrationCheck);
    EXPECT_FALSE(line->options.checkCalibration);
}

TEST_F(DocumentTest, FirstIdleStepOfflineLoadsNoInstrumentAndResets) {
    profile.WriteInt("Preferences", "Offline", 1);
    profile.WriteInt("Preferences", "AlwaysOnTop", 1);
    // A stored instrument and a working analyzer are both at hand, so the empty created list below
    // shows that the Offline preference alone prevents the connection.
    StoreInstrument(k5F6A, "TCPIP0::127.0.0.1::5025::SOCKET");
    meas = FakeMeas::create();
    CTamrixDoc& d = MakeDoc();
    host.log.clear();
    d.RunFirstIdleStep();
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(chooserAsked.empty());
    EXPECT_EQ(d.instrument, nullptr);
    EXPECT_FALSE(d.instrumentReady);
    EXPECT_TRUE(d.alwaysOnTop);
    // No default setup: the document is reset, and nothing is written without an analyzer.
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"topmost", "remove 32886", "reset-view", "data-trace",
                                        "trace-data 1", "limit-test 11", "instrument-pane"}));
    EXPECT_FALSE(d.setupLoaded);
    EXPECT_TRUE(d.showLoadMessages);
    EXPECT_EQ(d.channels.GetActiveChannelNumber(), 1);
    EXPECT_TRUE(
        std::filesystem::is_directory(dir / "Documents" / "Corvane Velloran" / "Data and Setup"));
    EXPECT_FALSE(std::filesystem::exists(d.DefaultSetupPath()));
    EXPECT_TRUE(op.Messages().empty());
    // Depth 0 means that each wait cursor put up during the step was taken down again.
    EXPECT_EQ(op.WaitCursorDepth(), 0);
}

TEST_F(DocumentTest, FirstIdleStepConnectsTheStoredInstrumentAndWritesANewDefault) {
    StoreInstrument(k5F6A, "TCPIP0::127.0.0.1::5025::SOCKET");
    meas = FakeMeas::create();
    meas->setIdentification("Corvane,R7730B,1234,1.0");
    // A nonzero IsRT marks an analyzer that is not limited to forward measurements, so
    // forwardOnlyHardware stays false. The retry test below returns 0 and gets the opposite.
    meas->setResult("IsRT", 1);
    meas->setNumber("GetPortCount", 4);
    CTamrixDoc& d = MakeDoc();
    int saves = 0;
    // No default setup exists in the fresh directory, and the loading half would throw if it were
    // called, so this step cannot end with a setup loaded. The saving half counts its calls and
    // writes a word that can be recognized in the file afterwards.
    d.SetSetupArchiveIo({[](CTamrixDoc&, std::istream&) { throw std::runtime_error("bad"); },
                         [&](CTamrixDoc&, std::ostream& out) {
                             ++saves;
                             out << "archive";
                         }});
    d.RunFirstIdleStep();
    EXPECT_EQ(created, (std::vector<std::string>{k5F6A}));
    EXPECT_TRUE(chooserAsked.empty());
    ASSERT_EQ(d.instrument, meas.get());
    EXPECT_TRUE(d.instrumentReady);
    // The reset for the missing default setup keeps the analyzer on the new channel.
    EXPECT_EQ(d.channels.GetActiveChannel()->instrument, meas.get());
    EXPECT_EQ(d.GetInstrumentId(), "Corvane,R7730B,1234,1.0");
    EXPECT_FALSE(d.forwardOnlyHardware);
    EXPECT_EQ(d.portCount, 4); // a module with named cal sets reports its ports
    EXPECT_EQ(meas->count("OpenCardInst"), 1);
    EXPECT_EQ(meas->instrumentAddress(), "TCPIP0::127.0.0.1::5025::SOCKET");
    EXPECT_EQ(meas->cardIdentifier(), "{00000000-0000-0000-0000-000000000001}");
    // The wait window of the connection.
    ASSERT_GE(op.WindowCount(), 1);
    EXPECT_EQ(op.Window(0).dialogId, 117);
    EXPECT_EQ(op.Window(0).title, "Instrument");
    EXPECT_EQ(op.Window(0).text, "Connecting to instrument....");
    EXPECT_FALSE(op.Window(0).alive);
    // The settings are written after the connection.
    EXPECT_EQ(StoredString(reg::instrument::kInstrumentClsid), k5F6A);
    // No default setup loaded and an analyzer ready: a new default is written.
    EXPECT_EQ(saves, 1);
    std::ifstream written(d.DefaultSetupPath());
    std::string contents;
    written >> contents;
    EXPECT_EQ(contents, "archive");
    EXPECT_EQ(meas->refCount(), 2u); // the test's and the document's
    doc.reset();
    EXPECT_EQ(meas->refCount(), 1u);
}

TEST_F(DocumentTest, FailingStoredSettingsAskForASelectionWithoutAMessage) {
    StoreInstrument(k5F6A, "TCPIP0::127.0.0.1::1::SOCKET");
    meas = FakeMeas::create();
    // A result other than 0 from OpenCardInst means that the connection failed. The stored
    // settings are tried once, then the chooser is asked once. As nothing is chosen, no second
    // object is created, and the stored ids are cleared from the document's buffers.
    meas->setResult("OpenCardInst", 1);
    CTamrixDoc& d = MakeDoc();
    choice.reset(); // the operator chooses nothing
    EXPECT_FALSE(d.ConnectInstrument());
    EXPECT_EQ(created.size(), 1u);
    EXPECT_EQ(chooserAsked.size(), 1u);
    EXPECT_STREQ(d.instrumentClsid, "");
    EXPECT_STREQ(d.cardClsid, "");
    EXPECT_EQ(d.instrument, nullptr);
    EXPECT_TRUE(op.Messages().empty());
    EXPECT_EQ(meas->refCount(), 1u); // released
}

TEST_F(DocumentTest, AFailedSelectionOffersRetryAndAForwardOnlyAnalyzerSwitchesTheMode) {
    meas = FakeMeas::create();
    // The first open fails and the second succeeds. With nothing stored, the chooser is asked
    // first, the open returns 1, the operator answers Retry, the chooser is asked again and the
    // open returns 0: two questions for an instrument, one message.
    meas->queueResults("OpenCardInst", {1, 0});
    meas->setResult("IsRT", 0);
    choice = InstrumentChoice{"TCPIP0::127.0.0.1::5025::SOCKET", "{CARD}", kTrekmod};
    CTamrixDoc& d = MakeDoc();
    op.AnswerMessage(op::kAnswerRetry);
    EXPECT_TRUE(d.ConnectInstrument());
    ASSERT_EQ(op.Messages().size(), 1u);
    // The established sentence, then the address tried and why it did not open.
    EXPECT_EQ(op.Messages()[0].text.rfind("The selected instrument could not be initialized.\n\n"
                                          "Address: TCPIP0::127.0.0.1::5025::SOCKET\nCause: ",
                                          0),
              0u)
        << op.Messages()[0].text;
    EXPECT_EQ(op.Messages()[0].caption, "Warning");
    EXPECT_EQ(op.Messages()[0].style, op::kRetryCancel | op::kIconExclamation);
    EXPECT_EQ(chooserAsked.size(), 2u);
    EXPECT_TRUE(d.forwardOnlyHardware);
    // Mode 2 for channel 1 is the same request that the Forward Only command makes when it is
    // switched on.
    EXPECT_EQ(host.modes, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(d.channels.GetActiveChannel()->instrument, meas.get());
    EXPECT_EQ(StoredString(reg::instrument::kInstrumentAddress), "TCPIP0::127.0.0.1::5025::SOCKET");

    // Reconnecting releases the old object; the channel never holds it while the new one opens.
    IMeas* seenByChannel = meas.get();
    meas->setHook("OpenCardInst",
                  [&] { seenByChannel = d.channels.GetActiveChannel()->instrument; });
    EXPECT_TRUE(d.ConnectInstrument());
    EXPECT_EQ(seenByChannel, nullptr);
    EXPECT_EQ(meas->refCount(), 2u);

    // Going offline drops it from the channel and releases it.
    router.Execute(kWorkOffline);
    EXPECT_EQ(d.instrument, nullptr);
    EXPECT_FALSE(d.instrumentReady);
    EXPECT_EQ(profile.ReadInt("Preferences", "Offline"), std::optional<int>(1));
    EXPECT_EQ(meas->refCount(), 1u);
}

TEST_F(DocumentTest, CancelInTheWaitWindowAbandonsTheObjectToTheWorker) {
    meas = FakeMeas::create();
    std::atomic<bool> release{false};
    // Holds the worker inside the module call until the test lets it go. The flag is set only
    // after ConnectInstrument has returned, so a document that waited for its worker after Cancel
    // would hang here.
    meas->setHook("OpenCardInst", [&] {
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    choice = InstrumentChoice{"addr", "{CARD}", kTrekmod};
    CTamrixDoc& d = MakeDoc();
    // Presses Cancel in the first window while the document pumps messages during its wait, which
    // is the only time the window can react.
    op.OnPump([&] { op.PressCancel(0); });
    op.AnswerMessage(op::kAnswerCancel);
    EXPECT_FALSE(d.ConnectInstrument());
    EXPECT_EQ(d.instrument, nullptr);
    ASSERT_EQ(op.Messages().size(), 1u); // the Retry/Cancel question after a selection
    // The worker still holds the object until the module returns, then releases it.
    EXPECT_EQ(meas->refCount(), 2u);
    release = true;
    // Waits for the worker for at most 100 times 20 ms, about two seconds. The hook refers to a
    // local variable of this test, so the worker has to be done with it before the test returns.
    for (int i = 0; i < 100 && meas->refCount() != 1u; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(meas->refCount(), 1u);
}

TEST_F(DocumentTest, CommandsThatNeedAnInstrumentAskToConnect) {
    meas = FakeMeas::create();
    meas->setIdentification("Corvane,R7730B,1234,1.0");
    // An analyzer that covers the default channel and reports its sweep back.
    meas->setNumber("GetMinFreq", 30e3);
    meas->setNumber("GetMaxFreq", 20e9);
    meas->setNumber("GetMaxPoints", 1601);
    // These readings have to match the default channel's sweep and lie within the limits above. A
    // difference would count as a change made at the analyzer and bring up the message tested at
    // the end.
    meas->setNumber("ReadStartFrequency", 100e6);
    meas->setNumber("ReadStopFrequency", 20e9);
    meas->setNumber("ReadNumPoints", 51);
    meas->setText("SweepMode", "LinMode");
    choice = InstrumentChoice{"TCPIP0::127.0.0.1::5025::SOCKET", "{CARD}", kTrekmod};
    CTamrixDoc& d = MakeDoc();
    // Answering No ends the attempt before the chooser or the factory is involved, and the caller
    // learns from false that it must not go on.
    op.AnswerMessage(op::kAnswerNo);
    EXPECT_FALSE(d.EnsureInstrumentConnected());
    EXPECT_TRUE(created.empty());
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "This function requires an instrument. Connect now?");
    EXPECT_EQ(op.Messages()[0].caption, "Connect Instrument?");
    EXPECT_EQ(op.Messages()[0].style, op::kYesNo | op::kIconQuestion);

    op.AnswerMessage(op::kAnswerYes);
    host.log.clear();
    EXPECT_TRUE(d.EnsureInstrumentConnected());
    EXPECT_TRUE(d.instrumentReady);
    EXPECT_EQ(d.GetInstrumentId(), "Corvane,R7730B,1234,1.0");
    EXPECT_EQ(host.log.front(), "instrument-pane");
    // The status window of the set-up, titled with the identification and the channel.
    bool setUpShown = false;
    // The set-up window is looked for among all windows, since the connection opens windows of its
    // own and their number is not part of what is tested.
    for (int i = 0; i < op.WindowCount(); ++i) {
        if (op.Window(i).dialogId == 173 && op.Window(i).text == "Setting up instrument." &&
            op.Window(i).title == "Corvane,R7730B,1234,1.0 - Channel 1") {
            setUpShown = true;
            EXPECT_FALSE(op.Window(i).alive);
        }
    }
    EXPECT_TRUE(setUpShown);
    // The analyzer was preset, set up for the channel and found to agree: nothing to tell.
    ASSERT_EQ(op.Messages().size(), 2u);
    EXPECT_GE(meas->count("Preset"), 1);
    EXPECT_GE(meas->count("Setup_inst"), 1);
    // Connected: no question any more; the analyzer is asked whether it still agrees.
    meas->clearCalls();
    EXPECT_TRUE(d.EnsureInstrumentConnected());
    EXPECT_EQ(op.Messages().size(), 2u);
    EXPECT_EQ(meas->count("ReadStartFrequency"), 1);

    // An analyzer whose sweep was changed behind the software: the channel takes it over and
    // the caller is told that the set-up changed.
    meas->setNumber("ReadNumPoints", 101);
    EXPECT_FALSE(d.EnsureInstrumentConnected());
    ASSERT_EQ(op.Messages().size(), 3u);
    EXPECT_EQ(op.Messages()[2].text, "The setup has been changed by the instrument.");
    EXPECT_EQ(op.Messages()[2].caption, "Instrument Setup");
    EXPECT_EQ(d.channels.GetActiveChannel()->sweep.numPoints, 101);
}

TEST_F(DocumentTest, SelectInstrumentAlwaysAsksAndClearsOffline) {
    StoreInstrument(kTrekmod, "old");
    profile.WriteInt("Preferences", "Offline", 1);
    meas = FakeMeas::create();
    choice = InstrumentChoice{"new", "{CARD}", kTrekmod};
    CTamrixDoc& d = MakeDoc();
    router.Execute(kSelectInstrument);
    // The stored address is handed to the chooser as its proposal and is not tried first, as
    // ConnectInstrument does with stored settings.
    EXPECT_EQ(chooserAsked, (std::vector<std::string>{"old"}));
    EXPECT_TRUE(d.instrumentReady);
    EXPECT_EQ(profile.ReadInt("Preferences", "Offline"), std::optional<int>(0));
    EXPECT_EQ(StoredString(reg::instrument::kInstrumentAddress), "new");

    // Reset Factory Default while offline does not connect again.
    router.Execute(kWorkOffline);
    // Forgets the object created by the selection above, so an empty list afterwards proves that
    // the reset made no new one.
    created.clear();
    d.chartTitle = "Mine";
    router.Execute(kResetFactoryDefault);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(d.chartTitle, "Title");
    EXPECT_EQ(d.instrument, nullptr);
}

TEST_F(DocumentTest, InstrumentTogglesNeedTheKeyAndWriteTheInverse) {
    MakeDoc();
    // Without the instrument key the toggles do nothing. Both settings read as on while no value
    // is stored, so the first toggle after the key exists writes 0 and the second writes 1.
    router.Execute(kSingleSweep);
    router.Execute(kAlwaysPresetInstrument);
    EXPECT_FALSE(store.keyExists(reg::kInstrumentKey)); // never created by the toggles
    store.createKey(reg::kInstrumentKey);
    router.Execute(kSingleSweep);
    // The fallback 7 is neither 0 nor 1, so a value that was never written cannot pass for either
    // setting.
    EXPECT_EQ(reg::dwordOr(store, reg::kInstrumentKey, "SingleSweep", 7), 0u);
    EXPECT_FALSE(router.Query(kSingleSweep).IsChecked());
    EXPECT_FALSE(doc->IsSingleSweep());
    router.Execute(kSingleSweep);
    EXPECT_EQ(reg::dwordOr(store, reg::kInstrumentKey, "SingleSweep", 7), 1u);
    router.Execute(kAlwaysPresetInstrument);
    EXPECT_EQ(reg::dwordOr(store, reg::kInstrumentKey, "AlwaysPresetInstrument", 7), 0u);
    EXPECT_FALSE(router.Query(kAlwaysPresetInstrument).IsChecked());
}

TEST_F(DocumentTest, TurningCalibrationOnAndOff) {
    // A module without named calibration sets: nothing at all.
    CTamrixDoc& d = MakeDoc();
    router.Execute(kTurnCalibrationOn);
    EXPECT_TRUE(op.Messages().empty());
    // Such a module but no instrument: the message.
    std::strcpy(d.instrumentClsid, k5F6A);
    router.Execute(kTurnCalibrationOn);
    router.Execute(kTurnCalibrationOff);
    ASSERT_EQ(op.Messages().size(), 2u);
    EXPECT_EQ(op.Messages()[0].text, "An instrument is required for this function.");
    EXPECT_EQ(op.Messages()[0].caption, "Turn calibration on");
    EXPECT_EQ(op.Messages()[1].caption, "Turn calibration off");
    // With one whose correction fails.
    meas = FakeMeas::create();
    meas->setResult("CorrectionOn", 1);
    meas->setResult("CorrectionOff", 1);
    // Placed directly on the channel while the document's own instrument stays null: the commands
    // look at the active channel's analyzer. No reference is added here, so the pointer is taken
    // back at the end, before the document is destroyed.
    d.channels.GetActiveChannel()->instrument = meas.get();
    router.Execute(kTurnCalibrationOn);
    router.Execute(kTurnCalibrationOff); // its result is ignored
    // Only the failed attempt to turn the calibration on adds a message to the two from before.
    ASSERT_EQ(op.Messages().size(), 3u);
    EXPECT_EQ(op.Messages()[2].text, "A calibration could not be turned on..");
    EXPECT_EQ(meas->count("CorrectionOff"), 1);
    d.channels.GetActiveChannel()->instrument = nullptr;
}

TEST_F(DocumentTest, OpeningADataFileKeepsTheDocumentsPath) {
    CTamrixDoc& d = MakeDoc();
    std::vector<std::string> read;
    d.SetPrnReader([&](CTamrixDoc&, const std::string& path) {
        read.push_back(path);
        return true;
    });
    d.SetPathName("/s/setup.tst");
    struct Case {
        const char* path;
        bool asData;
    } cases[] = {{"/d/a.prn", true},
                 {"/d/A.PRN", true},
                 {"/d/a.Prn", false},
                 {"/d/x.prn.tst", false},
                 {"/d/run.prn/setup.tst", false},
                 {"/d.PRN/x.tst", false},
                 {"/d.prn/data.prn", true}};
    for (const Case& c : cases) {
        read.clear();
        EXPECT_FALSE(d.OnOpenDocument(c.path)) << c.path; // none of them loads a setup here
        EXPECT_EQ(read.size(), c.asData ? 1u : 0u) << c.path;
    }
    // Reading data leaves the path of the setup in place, so a later save does not aim at the data
    // file.
    EXPECT_EQ(d.GetPathName(), "/s/setup.tst");

    read.clear();
    files.Answer(std::string("/d/b.prn"));
    router.Execute(kOpenDataFile);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].filter, "PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||");
    EXPECT_EQ(files.Requests()[0].defaultExt, "prn");
    EXPECT_EQ(read, (std::vector<std::string>{"/d/b.prn"}));
}

TEST_F(DocumentTest, AFailedSaveAsDefaultKeepsTheOldDefaultsAndSaysWhy) {
    CTamrixDoc& d = MakeDoc();
    {
        // The inner block closes the file before the command runs, so "old" is on disk by then. An
        // ofstream creates no directories, so the folder of the default setup must already exist
        // at this point.
        std::ofstream old(d.DefaultSetupPath());
        old << "old";
    }
    d.SetSetupArchiveIo({nullptr, [](CTamrixDoc&, std::ostream& out) {
                             // Fails after part of the output has been written. The old file can
                             // survive this only if the archive goes to a separate file that
                             // replaces it on success; the last check makes sure that no such .tmp
                             // file is left behind.
                             out << "partial";
                             throw std::runtime_error("disk full");
                         }});
    router.Execute(kSaveAsDefault);
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text,
              "Could not save defaults.\r\n\r\nAdditional information: \r\ndisk full");
    EXPECT_EQ(op.Messages()[0].caption, "Save defaults");
    EXPECT_EQ(op.Messages()[0].style, op::kOk | op::kIconStop);
    std::ifstream kept(d.DefaultSetupPath());
    std::string contents;
    kept >> contents;
    EXPECT_EQ(contents, "old");
    EXPECT_FALSE(std::filesystem::exists(d.DefaultSetupPath().string() + ".tmp"));
}

TEST_F(DocumentTest, ResetDefaultLoadsTheDefaultOrResets) {
    CTamrixDoc& d = MakeDoc();
    d.chartTitle = "Mine";
    int loads = 0;
    // Ignores the stream, so the content of the default file does not matter, only whether it
    // exists. Without a file the loader is not called and the title returns to "Title"; with one
    // it runs once and its title stays, so no reset follows the load.
    d.SetSetupArchiveIo({[&](CTamrixDoc& doc, std::istream&) {
                             ++loads;
                             doc.chartTitle = "From default";
                         },
                         nullptr});
    router.Execute(kResetDefault); // no file: reset
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(d.chartTitle, "Title");
    {
        std::ofstream f(d.DefaultSetupPath());
        f << "x";
    }
    router.Execute(kResetDefault);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(d.setupLoaded);
    EXPECT_EQ(d.chartTitle, "From default");
}

} // namespace
