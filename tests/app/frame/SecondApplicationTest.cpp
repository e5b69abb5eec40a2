// A second method application assembled from the frame's libraries, started offscreen: its
// main window shows its own title and menu, its document is served under its own bus name,
// and a command number the transmission-line application uses means this application's own
// command here.

#include "app/document/DocumentCommands.h"
#include "app/frame/ui/FrameApp.h"
#include "platform/operator/ScriptedOperator.h"
#include "app/frame/ui/FrameChartHost.h"
#include "app/frame/ui/FramePanes.h"
#include "app/frame/ui/FrameWindowHost.h"
#include "app/frame/ui/SuiteCommands.h"
#include "platform/automation/ActiveObject.h"
#include "platform/automation/core/Dispatch.h"
#include "platform/ui/core/RegistryProfile.h"
#include "tests/app/frame/TrivialApplication.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace au = velloran::automation;

// Its automation interface: one method that adds a channel and answers the count.
class TrivialAutomation : public au::Dispatch {
public:
    explicit TrivialAutomation(trivial::Document& doc) : doc_(doc) {}
    const std::vector<au::Method>& Methods() const override {
        // Built once on the first call and shared after that, so the returned reference stays
        // valid. The number opening each entry is the id that Invoke gets as dispId; a new method
        // needs an entry here and a branch there.
        static const std::vector<au::Method> methods{
            {1, "AddChannel", {{"count", au::Type::Long, true, false}}},
            {2, "Show", {}},
            {3, "OpenSetupFile", {{"file", au::Type::String, false, false}}},
        };
        return methods;
    }
    // The return value and result answer separately: the call itself gives kOk for each id, while
    // result starts at 1 and becomes 0 only after a channel was added.
    std::int32_t Invoke(int dispId, std::vector<au::Value>& args, std::int32_t& result) override {
        result = 1;
        if (dispId == 1) {
            doc_.channels.AddChannel();
            // Slot 0 is the "count" argument of the table. It is read after the channel was added,
            // so a document holding one channel answers 2.
            args[0].l = doc_.channels.GetChannelCount();
            result = 0;
        }
        return au::kOk;
    }

private:
    // Borrowed, not owned: no call may arrive once the document is gone, so the application stops
    // serving before it resets the document.
    trivial::Document& doc_;
};

// The chart view's questions to an application without sweeps, menus of its own or format
// names: the frame's answers and nothing more.
class TrivialChartHost : public frame::FrameChartHost {
public:
    using FrameChartHost::FrameChartHost;
    // With false the two references stay as the caller passed them.
    bool GetActiveFrequencyRange(double&, double&) override { return false; }
    std::string GetDefaultTitle() override { return {}; }
    std::string GetDefaultSubtitle() override { return {}; }
    void ActiveTraceChanged(int) override {}
    void ShowContextMenu(int, int, bool) override {}
    std::string GetFormatShortName(int format) override { return PlotFormatShortName(format); }
    std::wstring GetFormatLongName(int format) override { return PlotFormatLongNameW(format); }
    std::vector<int> GetLimitLineFormats() override { return BuildLimitLineFormats(); }
};

// Owns the document together with the host and the automation object that refer to it or are used
// by it, so the order of building and of tearing down matters here.
class TrivialApp : public frame::FrameApp {
public:
    // The base constructor already receives resources_, which works because it is a static member;
    // an ordinary member would not be constructed yet at that point.
    TrivialApp(velloran::ui::Profile& profile, velloran::registry::Store store)
        : frame::FrameApp(resources_, profile) {
        CreateView(chartHost_);
        // The host comes before the document, which is handed a raw pointer to it.
        host_ = std::make_unique<frame::FrameWindowHost<frame::FrameDocumentHost>>(*this);
        document_ = std::make_unique<trivial::Document>(profile, std::move(store), host_.get());
        AttachDocument(*document_);
        automation_ = std::make_unique<TrivialAutomation>(*document_);
        ServeAutomation(*automation_);
        // Commands are offered to four targets, one of them the document, so this has to follow
        // its creation.
        Router().AddTarget(&Panes());
        Router().AddTarget(document_.get());
        Router().AddTarget(&App());
        Router().AddTarget(&Suite());
        // Last, because the idle work refreshes the status pane, and UpdateStatusPanes
        // dereferences document_ without a check.
        StartIdle();
    }
    // Serving ends first so that no call reaches a document being destroyed. The document then
    // goes while its host and the frame still exist, and only after that is the frame closed. The
    // remaining members are destroyed after this body, in reverse order of declaration.
    ~TrivialApp() override {
        StopServing();
        document_.reset();
        CloseFrame();
    }
    trivial::Document& Document() { return *document_; }
    void UpdateStatusPanes() override {
        // The blanks around the text belong to it: with two channels the pane reads " Channels 2
        // ", and the test compares exactly that.
        Frame().SetStatusPaneText(
            201, QString::fromStdString(
                     " Channels " + std::to_string(document_->channels.GetChannelCount()) + " "));
    }
    QPixmap ProductPicture() const override { return {}; }
    // Its menu has no "Measurements..." entry.
    void ShowMeasurements() override {}

private:
    static inline const trivial::Resources resources_;
    TrivialChartHost chartHost_{*this};
    std::unique_ptr<frame::FrameDocumentHost> host_;
    std::unique_ptr<trivial::Document> document_;
    std::unique_ptr<TrivialAutomation> automation_;
};

class SecondApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is built.
        velloran::ui::test::QtApp();
        // The random suffix keeps test runs on one machine out of each other's directories.
        dir = std::filesystem::temp_directory_path() /
              ("velloran-second-app-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            velloran::registry::Profile("Corvane\\Velloran", trivial::Identity().appTitle, *store));
        // The application takes its store by value, so it works on a copy while the fixture keeps
        // its own object for the tests to write through.
        app = std::make_unique<TrivialApp>(*profile, *store);
        // Set before the first idle step, so that the document already looks in the temporary
        // directory by then.
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Show();
        Pump(200); // the first idle step
    }
    void TearDown() override {
        // The application goes before the directory it uses, and before the profile it was given
        // by reference. The error code overload keeps a failed removal from throwing.
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Handles events until at least ms milliseconds have passed; each round is limited to about 10
    // ms so that the clock is checked often.
    static void Pump(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    std::filesystem::path dir;
    std::unique_ptr<velloran::registry::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<TrivialApp> app;
};

TEST_F(SecondApplicationTest, MainWindowShowsItsOwnTitleMenuAndPanes) {
    velloran::ui::MainFrame& frame = app->Frame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Corvane Velloran (Trivial Method)"));
    QStringList top;
    for (QAction* action : frame.menuBar()->actions()) {
        top << action->text();
    }
    // The ampersands are Qt's mnemonic marks, which text() returns as part of the string.
    EXPECT_EQ(top, (QStringList{"&File", "Channels", "&View", "Preferences", "&Help"}));
    ASSERT_NE(frame.MenuAction(trivial::kAddChannel), nullptr);
    EXPECT_EQ(frame.MenuAction(trivial::kAddChannel)->text(), QStringLiteral("Add Channel"));
    EXPECT_EQ(frame.MenuAction(vudo_cmd::kChannels), nullptr); // the other application's

    // The frame's panes, toggled by this application's numbers.
    frame::FramePanes* panes = frame::FramePanes::Of(frame);
    ASSERT_NE(panes, nullptr);
    EXPECT_EQ(frame.centralWidget(), &app->View());
    // The limit-line editor of every application's frame names the chart it edits.
    QDockWidget& limit = panes->LimitTestPane();
    EXPECT_EQ(limit.windowTitle(), QStringLiteral("Limit Test - Chart 1"));
    ASSERT_TRUE(frame.RunCommand(trivial::kLimitTestPane));
    // The second run toggles the pane back, so it ends as it began.
    ASSERT_TRUE(frame.RunCommand(trivial::kLimitTestPane));
    EXPECT_FALSE(frame.RunCommand(vudo_cmd::kLimitTestPane));
}

TEST_F(SecondApplicationTest, TheSameCommandNumberRunsItsOwnCommand) {
    // The premise of the test: if the two numbers ever differ, the rest would no longer show that
    // one number means two commands.
    ASSERT_EQ(trivial::kAddChannel, vudo_cmd::kTriggerMeasurement);
    velloran::ui::MainFrame& frame = app->Frame();
    ASSERT_EQ(app->Document().channels.GetChannelCount(), 1);
    ASSERT_TRUE(frame.RunCommand(trivial::kAddChannel));
    EXPECT_EQ(app->Document().channels.GetChannelCount(), 2);
    // Brings the menu entries up to date before their state is read.
    frame.UpdateAll();
    EXPECT_TRUE(frame.MenuAction(trivial::kAddChannel)->isEnabled());

    // The framework's preference under this application's number (there: "Forward Only").
    ASSERT_EQ(trivial::kAlwaysOnTop, vudo_cmd::kForwardOnly);
    ASSERT_TRUE(frame.RunCommand(trivial::kAlwaysOnTop));
    EXPECT_TRUE(app->Document().alwaysOnTop);
    EXPECT_TRUE(frame.IsTopmost());
    frame.UpdateAll();
    EXPECT_TRUE(frame.MenuAction(trivial::kAlwaysOnTop)->isChecked());

    // The idle steps run its own status pane.
    app->Idle().RunEachIdleNow();
    ASSERT_NE(frame.StatusPane(201), nullptr);
    EXPECT_EQ(frame.StatusPane(201)->text(), QStringLiteral(" Channels 2 "));
}

// A damaged settings store that a change kept aside is told once, naming the copy kept.
TEST_F(SecondApplicationTest, ADamagedSettingsStoreKeptAsideIsToldOnce) {
    velloran::op::ScriptedOperator who;
    // Declared after who, so it is destroyed first and never outlives the operator it installs.
    velloran::op::ScopedOperator use(who);
    // Lets messages already due come out now, so that the count below starts from a settled state.
    app->Idle().RunEachIdleNow();
    const std::size_t before = who.Messages().size();
    // Overwrites the file behind the store's back; the next change has to cope with the damaged
    // content and still succeed.
    std::ofstream(dir / "registry.txt", std::ios::trunc) << "VelloranStore 1\n[K]\n\"n\"=dword:12\n";
    ASSERT_EQ(store->setDword("K", "n", 1), velloran::registry::Status::Ok);
    app->Idle().RunEachIdleNow();
    // A second idle run shows that the message is not repeated.
    app->Idle().RunEachIdleNow();
    ASSERT_EQ(who.Messages().size(), before + 1);
    EXPECT_EQ(who.Messages().back().caption, trivial::Identity().appTitle);
    // Only the beginning of the copy's name is compared, up to "corrupt-"; what follows is left
    // open.
    EXPECT_NE(who.Messages().back().text.find((dir / "registry.txt.corrupt-").string()),
              std::string::npos)
        << who.Messages().back().text;
}

TEST_F(SecondApplicationTest, ItsDocumentIsServedUnderItsOwnBusName) {
    const au::BusServer::Registration registration = app->RegisterAutomation();
    // Only a missing bus skips the test; any other outcome than Registered fails it.
    if (registration == au::BusServer::Registration::NoBus) {
        GTEST_SKIP() << "no session bus";
    }
    ASSERT_EQ(registration, au::BusServer::Registration::Registered);
    // The bus name is derived from the class id, so two applications with different ids get
    // different names.
    const QString own = au::BusNameOfClass(trivial::Identity().clsid);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    EXPECT_TRUE(bus->isServiceRegistered(own).value());
    EXPECT_NE(own, au::BusNameOfClass("{7F4CE382-BF50-11D2-9508-9168139D2027}"));
    EXPECT_FALSE(
        bus->isServiceRegistered(au::BusNameOfClass("{7F4CE382-BF50-11D2-9508-9168139D2027}"))
            .value());

    // Another process calls its method by name in its own interface.
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {"call", "--session", "--dest", own, "--object-path", au::kObjectPath, "--method",
                 "Trivial.Document.AddChannel"});
    ASSERT_TRUE(gdbus.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    // The call is answered by this very process, so events must be handled while gdbus runs;
    // simply blocking until it ends would hold up the reply it waits for. After 10 seconds the
    // loop gives up and the next assertion fails.
    while (gdbus.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(gdbus.state(), QProcess::NotRunning);
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    // The reply starts with result, 0 for success, followed by count: the one channel at the start
    // plus the one added makes 2.
    EXPECT_EQ(QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed(), QStringLiteral("(0, 2, '')"));
    EXPECT_EQ(app->Document().channels.GetChannelCount(), 2);
}

} // namespace
