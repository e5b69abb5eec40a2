// The Cavity document with a recording engine of the table: every menu command and every
// Cavity.Document method forwarded once with its arguments, the first idle step's order, the
// pending setup path, ShowDialog's once-only embedding, the application's end without an
// engine, and a failed engine operation shown to the operator or answered to a client.
#include "methods/cavity/shell/CavityDocumentAutomation.h"
#include "methods/cavity/shell/CavityShellIds.h"
#include "methods/cavity/shell/CavityWrapperDoc.h"
#include "methods/cavity/shell/PaneTexts.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/methods/cavity/RecordingEngine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

using namespace cavity;
namespace au = velloran::automation;
namespace com = velloran::com;

// Stands in for the application around the document. Calls that act are logged, while the plain
// queries answer from the fields and leave no trace. The log belongs to the fixture and is shared
// with the engine, so one list shows the order of calls across both.
struct RecordingHost : CavityDocHost {
    std::vector<std::string>& log;
    bool visible = false;
    bool engineWindow = false;
    // A made-up handle that the host only hands back.
    std::int64_t view = 0x1000;
    bool registerOk = true;
    std::string registeredClsid;
    explicit RecordingHost(std::vector<std::string>& l) : log(l) {}

    bool IsMainWindowVisible() const override { return visible; }
    void ShowMainFrame() override {
        visible = true;
        log.push_back("ShowMainFrame");
    }
    std::int64_t ViewWindow() const override { return view; }
    bool HasLiveEngineWindow() const override { return engineWindow; }
    void EmbedEngineWindow(std::int64_t window, int width, int height) override {
        // Embedding a nonzero window is what makes HasLiveEngineWindow true, and with that later
        // files open at once instead of waiting.
        engineWindow = window != 0;
        log.push_back("Embed(" + std::to_string(window) + "," + std::to_string(width) + "x" +
                      std::to_string(height) + ")");
    }
    void SetTopmost(bool on) override { log.push_back(on ? "Topmost(on)" : "Topmost(off)"); }
    bool OpenDocumentFile(const std::string& path) override {
        log.push_back("OpenDocumentFile(" + path + ")");
        return true;
    }
    bool RegisterActiveObject(const std::string& clsid, CCavityWrapperDoc&) override {
        registeredClsid = clsid;
        log.push_back("Register");
        return registerOk;
    }
    void RevokeActiveObject() override { log.push_back("Revoke"); }
    void PostQuit() override { log.push_back("PostQuit"); }
    void ReleaseStartupLock() override { log.push_back("ReleaseLock"); }
};

// The member order matters: the log comes before the host and engine that refer to it, the
// scripted operator before the scope that installs it, and the document last because it uses the
// others.
class Document : public ::testing::Test {
protected:
    // The random number keeps runs apart. The comma expression for the store creates the directory
    // first, so the registry file has a place to go.
    Document()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-cavitydoc-" + std::to_string(std::random_device{}()))),
          store((std::filesystem::create_directories(dir), dir / "registry.txt")), host(log),
          engine(log), useOps(ops) {
        // The empty value name is the key's default value, where a ProgID's class id is kept.
        store.createKey("Software\\Classes\\Cavity.Document\\CLSID");
        store.setString("Software\\Classes\\Cavity.Document\\CLSID", "", kDocumentClsid);
        // Message pumping is logged too, so its place among the host and engine calls can be
        // checked.
        ops.OnPump([this] { log.push_back("Pump"); });
    }
    ~Document() override {
        // The document goes first because its end still calls the host to revoke the registration.
        // The error code overload keeps a failed clean-up from throwing out of a destructor.
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Builds the document with a factory that lends the fixture's engine, or answers null to take
    // the path without one. Construction itself writes to the log, so tests either check those
    // entries or drop them with Take.
    void Make(bool automated, bool withEngine = true) {
        doc = std::make_unique<CCavityWrapperDoc>(host, automated, store, [this, withEngine] {
            return withEngine ? static_cast<ICavityEngine*>(&engine) : nullptr;
        });
    }
    // Creates a real file, since the document checks that a path can be opened. The temporary
    // stream closes at the end of its statement, so the content is on disk before the path is
    // returned.
    std::string File(const std::string& name) {
        const auto path = dir / name;
        std::ofstream(path) << "VELLORAN CAVITY SETUP 1\n";
        return path.string();
    }
    // Hands over the entries so far and leaves the log empty, so each check sees only the calls
    // since the last one.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::filesystem::path dir;
    velloran::registry::Store store;
    std::vector<std::string> log;
    RecordingHost host;
    cavitytest::RecordingEngine engine;
    velloran::op::ScriptedOperator ops;
    velloran::op::ScopedOperator useOps;
    std::unique_ptr<CCavityWrapperDoc> doc;
};

using Log = std::vector<std::string>;

TEST_F(Document, ConstructionRegistersTheProgIdsClassCreatesTheEngineAndReleasesTheLock) {
    Make(false);
    EXPECT_EQ(Take(), (Log{"Register", "ReleaseLock"}));
    EXPECT_EQ(host.registeredClsid, kDocumentClsid);
    EXPECT_TRUE(doc->IsRegistered());
    doc.reset();
    // Only a registered document revokes.
    EXPECT_EQ(Take(), (Log{"Revoke"}));
    // Without the ProgID in the registry the document stays unregistered, silently.
    store.removeKey("Software\\Classes\\Cavity.Document");
    Make(false);
    // The class id is looked up through the ProgID, so without the key the host is not even asked
    // to register. The start-up lock is released all the same.
    EXPECT_EQ(Take(), (Log{"ReleaseLock"}));
    EXPECT_FALSE(doc->IsRegistered());
}

TEST_F(Document, StartedForAutomationItSelectsTheInstrumentAtOnceAndShowsNothingWhenIdle) {
    Make(true);
    // An automated start has no first idle step to wait for, so the instrument is selected during
    // construction, before the lock is released.
    EXPECT_EQ(Take(), (Log{"Register", "SelectInstrument(1)", "ReleaseLock"}));
    doc->OnIdle(0);
    EXPECT_EQ(Take(), Log{});
    EXPECT_FALSE(host.visible);
}

TEST_F(Document, TheFirstIdleStepShowsEmbedsPumpsSelectsThenOpensThePendingSetup) {
    // The log prints handles in decimal, so 0x2000 appears as 8192 below.
    engine.makeWindow = [](std::int64_t) { return 0x2000; };
    Make(false);
    const std::string setup = File("start.cav");
    // From the command line: the engine's window does not exist yet, so the path waits.
    ASSERT_TRUE(doc->OnOpenDocument(setup));
    // The open has succeeded as far as the caller can tell, but the engine has not heard of the
    // file; the path is only kept.
    EXPECT_EQ(doc->PendingSetupPath(), setup);
    Take();
    doc->OnIdle(0);
    // The window is embedded and the messages pumped before the instrument is selected, and the
    // setup comes last.
    EXPECT_EQ(Take(), (Log{"ShowMainFrame", "CreateView(view)", "Embed(8192,640x480)", "Pump",
                           "SelectInstrument(1)", "OpenSetupFile(" + setup + ")"}));
    EXPECT_TRUE(doc->PendingSetupPath().empty());
    doc->OnIdle(1); // once per process
    EXPECT_EQ(Take(), Log{});
    // With the window up, a file opens at once; ShowDialog does nothing a second time.
    ASSERT_TRUE(doc->OnOpenDocument(setup));
    EXPECT_EQ(Take(), (Log{"OpenSetupFile(" + setup + ")"}));
    EXPECT_EQ(doc->ShowDialog(), com::S_OK);
    EXPECT_EQ(Take(), Log{});
}

TEST_F(Document, AFileThatCannotBeOpenedFailsTheOpenBeforeTheEngineHearsOfIt) {
    Make(false);
    // Both flags are set so that the path is not simply kept for later; the open has to deal with
    // the missing file now.
    host.visible = host.engineWindow = true;
    Take();
    EXPECT_FALSE(doc->OnOpenDocument((dir / "missing.cav").string()));
    EXPECT_EQ(Take(), Log{});
    // The operator gets one message that names the file, and the empty log above shows the engine
    // was not called.
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_NE(ops.Messages()[0].text.find("missing.cav"), std::string::npos);
}

TEST_F(Document, EveryMenuCommandIsForwardedOnceWithItsArguments) {
    Make(false);
    const std::string chosen = File("chosen.cav");
    // The blanks and the line end around the path must be gone by the time the host receives it.
    engine.setupPath = "  " + chosen + " \n";
    struct Case {
        std::uint32_t id;
        Log expected;
    };
    const Case cases[] = {
        {kCmdOpenSetup, {"OpenSetupDialog", "OpenDocumentFile(" + chosen + ")"}},
        {kCmdSaveSetup, {"SaveSetup"}},
        {kCmdSaveData, {"SaveData"}},
        {kCmdSelectInstrument, {"SelectInstrument(0)"}},
        {kCmdPorts, {"Ports"}},
        {kCmdGoToLocal, {"GoToLocal"}},
        {kCmdMeasurementMethods, {"Topmost(off)", "MeasurementMethods", "Topmost(on)"}},
        {kCmdHelpTopics, {"HelpTopics"}},
        {kCmdAbout, {"About"}},
    };
    for (const Case& c : cases) {
        Take();
        EXPECT_TRUE(doc->ExecuteCommand(c.id)) << c.id;
        EXPECT_EQ(Take(), c.expected) << c.id;
        velloran::ui::CommandUi ui(c.id);
        // Every command the document handles is also claimed when the menu is updated.
        EXPECT_EQ(doc->UpdateCommand(ui), velloran::ui::UpdateResult::CommandOnly);
    }
    // False means not handled here, which leaves the command to the caller.
    EXPECT_FALSE(doc->ExecuteCommand(kCmdExit)); // the platform's
    EXPECT_TRUE(ops.Messages().empty());
    // Open Setup with nothing chosen or a file that is not there opens nothing.
    for (const std::string& path : {std::string(), (dir / "gone.cav").string()}) {
        engine.setupPath = path;
        // The dialog runs in both cases, but an empty path or a missing file stops before the host
        // is asked to open anything.
        doc->ExecuteCommand(kCmdOpenSetup);
        EXPECT_EQ(Take(), (Log{"OpenSetupDialog"}));
    }
}

TEST_F(Document, EveryMethodOfCavityDocumentReachesTheEngineByNameAndIdentifier) {
    Make(false);
    CavityDocumentAutomation automation(*doc);
    EXPECT_EQ(automation.Methods().size(), 7u);
    const char* names[] = {"ShowDialog", "SetRange", "MeasureFandQ", "Zoom", "CalculateSPDR",
                           "CalculateASTM", "OpenSetupFile"};
    // Identifiers count from 1 in the order of the names, so identifier 3 belongs to names[2].
    // Clients may call by number, so the order is part of the interface.
    for (int id = 1; id <= 7; ++id) {
        ASSERT_NE(au::FindMethod(automation.Methods(), names[id - 1]), nullptr);
        EXPECT_EQ(au::FindMethod(automation.Methods(), names[id - 1])->dispId, id);
    }
    using V = au::Value;
    struct Case {
        int id;
        std::vector<V> args;
        Log expected;
    };
    engine.makeWindow = [](std::int64_t) { return 0x3000; };
    // The cases run in order on one document. The first ShowDialog creates the window, with 0x3000
    // logged as 12288, and the last finds it visible and logs nothing. OpenSetupFile hands its
    // path on unchecked, unlike OnOpenDocument: this one reaches the engine although no such file
    // was made.
    std::vector<Case> cases = {
        {kShowDialog, {}, {"ShowMainFrame", "CreateView(view)", "Embed(12288,640x480)"}},
        {kSetRange,
         {V::Float(2.3e9f), V::Float(2.6e9f), V::Float(-5), V::Float(300), V::Long(401)},
         {"SetRange(2.3e+09,2.6e+09,-5,300,401)"}},
        {kMeasureFandQ, {V::Float(0), V::Float(0)}, {"MeasureFandQ"}},
        {kZoom, {}, {"Zoom"}},
        {kCalculateSPDR,
         {V::Float(0.001f), V::Float(5e9f), V::Float(1e4f), V::Float(4.9e9f), V::Float(9e3f),
          V::String("/res/spdr 5 GHz.txt"), V::Float(0), V::Float(0)},
         {"CalculateSPDR(0.001,5e+09,10000,4.9e+09,9000,/res/spdr 5 GHz.txt)"}},
        {kCalculateASTM,
         {V::Float(2e-5f), V::Float(2.45e9f), V::Float(3000), V::Float(4e-8f), V::Float(2.4e9f),
          V::Float(2500), V::Float(0), V::Float(0)},
         {"CalculateASTM(2e-05,2.45e+09,3000,4e-08,2.4e+09,2500)"}},
        {kOpenSetupFile, {V::String("/no/test of the path.cav")},
         {"OpenSetupFile(/no/test of the path.cav)"}},
        {kShowDialog, {}, {}}, // already visible
    };
    Take();
    // Not const, because the call writes its results back into the arguments.
    for (Case& c : cases) {
        // Starts at -1 so that the 0 expected below must have been written by the call.
        std::int32_t result = -1;
        EXPECT_EQ(au::InvokeChecked(automation, c.id, c.args, result), au::kOk) << c.id;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Take(), c.expected) << c.id;
        // Results come back in the trailing arguments: the first two here, the seventh and eighth
        // for the two calculations. They went in as 0, so the engine's values show that they were
        // copied back.
        if (c.id == kMeasureFandQ) {
            EXPECT_EQ(c.args[0].f, 2.45e9f);
            EXPECT_EQ(c.args[1].f, 3000);
        }
        if (c.id == kCalculateASTM) {
            EXPECT_EQ(c.args[6].f, 2.5f);
            EXPECT_EQ(c.args[7].f, 0.25f);
        }
        if (c.id == kCalculateSPDR) {
            EXPECT_EQ(c.args[6].f, 3.5f);
            EXPECT_EQ(c.args[7].f, 0.35f);
        }
    }
}

TEST_F(Document, AFailedEngineOperationIsShownToTheOperatorOrAnsweredToTheClient) {
    Make(false);
    // Operations named here fail in the recording engine; the rest still succeed.
    engine.failing = {"SaveSetup", "MeasureFandQ"};
    doc->ExecuteCommand(kCmdSaveSetup);
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text, "SaveSetup went wrong.");
    EXPECT_EQ(ops.Messages()[0].caption, "Resonant Cavity Method");
    CavityDocumentAutomation automation(*doc);
    std::vector<au::Value> args{au::Value::Float(0), au::Value::Float(0)};
    std::int32_t result = -1;
    // The client gets the engine's own failure code as the answer to Invoke, and the text is kept
    // in LastError.
    EXPECT_EQ(automation.Invoke(kMeasureFandQ, args, result), static_cast<std::int32_t>(com::E_FAIL));
    EXPECT_EQ(doc->LastError(), "MeasureFandQ went wrong.");
    EXPECT_EQ(ops.Messages().size(), 1u); // no box for a client's call
    // The application goes on: the next call is served.
    EXPECT_EQ(automation.Invoke(kZoom, args, result), au::kOk);
}

TEST_F(Document, WithoutAnEngineTheApplicationEndsAfterStartUpAndEverythingDoesNothing) {
    Make(false, false);
    // A null from the factory makes the document ask for the end of the application, while
    // registration and the release of the lock go on as usual.
    EXPECT_EQ(Take(), (Log{"Register", "PostQuit", "ReleaseLock"}));
    for (std::uint32_t id : {kCmdOpenSetup, kCmdSaveSetup, kCmdSaveData, kCmdSelectInstrument,
                             kCmdPorts, kCmdGoToLocal, kCmdMeasurementMethods, kCmdHelpTopics,
                             kCmdAbout})
        EXPECT_TRUE(doc->ExecuteCommand(id));
    CavityDocumentAutomation automation(*doc);
    std::vector<au::Value> none;
    std::int32_t result = -1;
    EXPECT_EQ(automation.Invoke(kShowDialog, none, result), au::kOk);
    EXPECT_EQ(result, 0);
    doc->OnIdle(0);
    // The idle step still pumps messages but shows no main window and selects nothing.
    EXPECT_EQ(Take(), Log{"Pump"});
    EXPECT_EQ(doc->EngineStatusText(), "");
    // Must simply return when there is no engine.
    doc->ShutdownEngine();
}

TEST_F(Document, TheEnginesShutdownRunsOnce) {
    Make(false);
    Take();
    doc->ShutdownEngine();
    doc->ShutdownEngine();
    // The second call finds the work done and does not reach the engine.
    EXPECT_EQ(Take(), (Log{"Shutdown"}));
}

TEST(PaneTexts, ThePortsAndTheSecondFieldOfTheStatusTextWithOneBlankEachSide) {
    EXPECT_EQ(PortPaneText(1, 2), " Port 1,2 ");
    EXPECT_EQ(PortPaneText(3, 4), " Port 3,4 ");
    // Without a comma there is no second field and the state counts as offline. In "first," the
    // field exists but is empty, so only the two framing blanks remain. The field ends at the next
    // comma or, as in "a,b", at the end of the text.
    const std::pair<const char*, const char*> cases[] = {
        {"T4428W,Online,2450000000,3000", " Online "},
        {"  id,Offline,,  ", " Offline "},
        {"no comma", " Offline "},
        {"", " Offline "},
        {"first,", "  "},
        {"a,b", " b "},
    };
    for (const auto& [status, pane] : cases)
        EXPECT_EQ(StatePaneText(status), pane) << status;
}

} // namespace
