// The Cavity application's window, offscreen, with a recording engine: the topmost 800 x 720
// frame and its title, the hidden lock, the two panes from the engine's answers, the view
// keeping the engine's window over its client area, and the engine's Shutdown as the frame
// goes.
#include "methods/cavity/shell/CavityShellIds.h"
#include "methods/cavity/shell/ui/CavityApp.h"
#include "platform/ui/ToolPictures.h"
#include "tests/methods/cavity/RecordingEngine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QLabel>
#include <QScrollBar>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <functional>
#include <random>

namespace {

using namespace cavity;

// Creates the one QApplication on the first call and returns the same object afterwards.
// QApplication keeps references to argc and argv for as long as it lives, so both are static here;
// plain locals would dangle once this function returned.
QApplication& Qt() {
    static int argc = 1;
    static char name[] = "cavity-frame-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of the tests may outlive static destruction order.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Frame : public ::testing::Test {
protected:
    // Qt() comes before anything that makes a widget, because a QWidget needs a living
    // QApplication. The random number in the folder's name keeps test processes that run side by
    // side out of each other's registry file.
    Frame()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-cavityframe-" + std::to_string(std::random_device{}()))),
          engine(log) {
        Qt();
        std::filesystem::create_directories(dir);
        // Stands in for the engine making its own window. The parent arrives as a 64-bit number
        // that carries a QWidget pointer, and the new child goes back in the same form, so both
        // casts pass through intptr_t.
        engine.makeWindow = [this](std::int64_t parent) {
            window = new QWidget(reinterpret_cast<QWidget*>(static_cast<std::intptr_t>(parent)));
            window->setObjectName(QStringLiteral("engineWindow"));
            return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window.data()));
        };
        // A store without Cavity.Document's ProgID: these windows never take the class's bus
        // name from the processes of the hand-over tests.
        app = std::make_unique<CavityApp>(profile, velloran::registry::Store(dir / "registry.txt"),
                                          false, [this] { ++lockReleases; },
                                          [this] { return static_cast<ICavityEngine*>(&engine); });
    }
    // The app goes first, while the engine, the log and the lock counter it calls into still
    // exist, and while its registry folder is still there. remove_all takes an error code because
    // an exception leaving a destructor would end the test program.
    ~Frame() override {
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    QString Pane(std::uint32_t id) { return app->Frame().StatusPane(id)->text(); }

    std::filesystem::path dir;
    std::vector<std::string> log;
    // Writes its calls into log, so it is declared after log and before app: members are built in
    // this order and destroyed in reverse.
    cavitytest::RecordingEngine engine;
    velloran::ui::MemoryProfile profile;
    // A QPointer turns null by itself when Qt deletes the widget along with its parent, so the
    // tests can ask whether the engine's window still exists.
    QPointer<QWidget> window;
    int lockReleases = 0;
    std::unique_ptr<CavityApp> app;
};

TEST_F(Frame, IsATopmost800By720WindowTitledForTheMethodWithItsMenuAndPanes) {
    CMainFrame& f = app->Frame();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Corvane Velloran (Resonant Cavity Method)"));
    EXPECT_EQ(f.size(), QSize(800, 720));
    EXPECT_TRUE(f.IsTopmost());
    // Neither pane has blanks around its text yet. The padded form, such as " Port 3,4 ", appears
    // after an idle pass has asked the engine.
    EXPECT_EQ(Pane(kPortPane), QStringLiteral("Port 1,2"));
    EXPECT_EQ(Pane(kStatePane), QStringLiteral("Offline"));
    // The texts are compared raw: & marks the mnemonic letter and the part behind the tab is the
    // shortcut that Qt shows at the right of the menu.
    const std::pair<std::uint32_t, const char*> items[] = {
        {kCmdOpenSetup, "&Open Setup...\tCtrl+O"}, {kCmdSaveSetup, "&Save Setup...\tCtrl+S"},
        {kCmdSaveData, "Save Data..."},            {kCmdExit, "E&xit"},
        {kCmdSelectInstrument, "Select Instrument..."}, {kCmdPorts, "Ports..."},
        {kCmdGoToLocal, "Go To Local"},            {kCmdMeasurementMethods, "Measurement Methods..."},
        {kCmdHelpTopics, "Help Topics"},           {kCmdAbout, "&About..."},
        {kCmdViewToolBar, "&Toolbar"},             {kCmdViewStatusBar, "&Status Bar"}};
    for (const auto& [id, text] : items) {
        ASSERT_NE(f.MenuAction(id), nullptr) << id;
        EXPECT_EQ(f.MenuAction(id)->text(), QString::fromLatin1(text));
    }
    for (std::uint32_t id : {kCmdOpenSetup, kCmdSaveSetup, kCmdSaveData, kCmdAbout})
        EXPECT_NE(f.ToolAction(id), nullptr) << id;
    EXPECT_EQ(f.ToolAction(kCmdSaveData)->statusTip(), QStringLiteral("Save the measurement data"));
    // Building the application has already called the release callback, exactly once, without any
    // ShowDialog.
    EXPECT_EQ(lockReleases, 1);
}

// The tool bar's buttons show the suite's pictures of their commands, as the other
// applications' bars do, not the initials of their tips ("OS", "SS", "SD").
TEST_F(Frame, TheToolBarShowsThePicturesOfItsCommands) {
    using velloran::ui::ToolPicture;
    // Icons have no comparison of their own, so both are drawn at the tool bar's size and compared
    // pixel by pixel.
    const auto image = [](const QIcon& icon) {
        return icon.pixmap(velloran::ui::kToolPictureSize).toImage();
    };
    const std::pair<std::uint32_t, ToolPicture> buttons[] = {{kCmdOpenSetup, ToolPicture::OpenSetup},
                                                             {kCmdSaveSetup, ToolPicture::SaveSetup},
                                                             {kCmdSaveData, ToolPicture::SaveData},
                                                             {kCmdAbout, ToolPicture::About}};
    for (const auto& [id, picture] : buttons) {
        SCOPED_TRACE(id);
        QAction* action = app->Frame().ToolAction(id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(image(action->icon()), image(velloran::ui::ToolIcon(picture, QString())));
        EXPECT_NE(image(action->icon()),
                  image(velloran::ui::ToolIcon(ToolPicture::Initials, action->toolTip())));
    }
}

TEST_F(Frame, TheHiddenLockKeepsTheWindowHiddenUntilShowDialogEmbedsTheEngine) {
    CMainFrame& f = app->Frame();
    // Both ways of showing are tried, since the lock has to hold against show() and showNormal()
    // alike. ShowDialog below is what lifts it.
    f.show();
    f.showNormal();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.HiddenLock());
    EXPECT_EQ(app->Document().ShowDialog(), velloran::com::S_OK);
    EXPECT_FALSE(f.HiddenLock());
    EXPECT_TRUE(f.isVisible());
    ASSERT_TRUE(window);
    // The engine's window has to be a child of the viewport, not of the view itself, so that its
    // position is counted from the scrolled client area.
    EXPECT_EQ(window->parentWidget(), app->View().viewport());
    EXPECT_EQ(app->View().EngineWindow(), window.data());
    EXPECT_EQ(app->View().ScrollExtent(), QSize(640, 480));
    EXPECT_EQ(app->Document().ShowDialog(), velloran::com::S_OK); // nothing a second time
    EXPECT_EQ(std::count(log.begin(), log.end(), "CreateView(view)"), 1);
}

TEST_F(Frame, ThePanesShowTheEnginesPortsAndTheSecondFieldOfItsStatus) {
    // The pane takes the text between the first and second comma and puts a blank on either side.
    // Without a comma it falls back to Offline, but "T4428W," does have a second field, an empty
    // one, which leaves just the two blanks.
    const std::pair<const char*, const char*> cases[] = {
        {"T4428W,Online,2450000000,3000", " Online "},
        {"no comma at all", " Offline "},
        {"", " Offline "},
        {"T4428W,", "  "},
    };
    engine.port1 = 3;
    engine.port2 = 4;
    for (const auto& [status, pane] : cases) {
        engine.status = status;
        // Runs the idle work at once instead of waiting for an event loop, so the pane already
        // reflects the status set on the line before.
        app->Idle().RunEachIdleNow();
        EXPECT_EQ(Pane(kStatePane), QString::fromLatin1(pane)) << status;
        QLabel* label = app->Frame().StatusPane(kStatePane);
        // The label has to grow with its text, or a longer status would be cut off.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    EXPECT_EQ(Pane(kPortPane), QStringLiteral(" Port 3,4 "));
}

TEST(View, RepositionKeepsTheEngineWindowOverTheClientAreaAsItScrolls) {
    Qt();
    CCavityWrapperView view;
    view.OnInitialUpdate();
    EXPECT_EQ(view.ScrollExtent(), QSize(100, 100));
    view.Reposition(); // no engine window yet: nothing to move
    auto* engineWindow = new QWidget(view.viewport());
    view.SetEngineWindow(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(engineWindow)));
    view.SetScrollExtent(1000, 900);
    view.show();
    // Measured after show(), with an extent larger than the view, so that the frame and the scroll
    // bars are counted in. Adding this border to 500 x 400 makes the viewport, not the view,
    // exactly that size.
    const QSize border = view.size() - view.viewport()->size();
    view.resize(QSize(500, 400) + border);
    QCoreApplication::processEvents();
    ASSERT_EQ(view.viewport()->size(), QSize(500, 400));
    EXPECT_EQ(engineWindow->geometry(), QRect(0, 0, 500, 400));
    view.horizontalScrollBar()->setValue(30);
    view.verticalScrollBar()->setValue(40);
    // Scrolling by 30 and 40 moves the origin to (-30, -40) and enlarges the window by the same
    // amounts, to 530 x 440. Its right and bottom edges therefore stay at 500 and 400, and no
    // strip of the client area is uncovered.
    EXPECT_EQ(engineWindow->geometry(), QRect(-30, -40, 530, 440));
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(0);
    EXPECT_EQ(engineWindow->geometry(), QRect(0, 0, 500, 400));
}

TEST_F(Frame, ANewSizeOfTheFrameReachesTheEngineWindowThroughTheView) {
    ASSERT_EQ(app->Document().ShowDialog(), velloran::com::S_OK);
    app->Frame().resize(700, 650);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);
    // Compared with the viewport rather than with 700 x 650, because the menu, the bars and the
    // borders take their share of the frame.
    EXPECT_EQ(window->size(), app->View().viewport()->size());
    EXPECT_EQ(window->pos(), QPoint(0, 0));
}

TEST_F(Frame, MeasurementMethodsIsTheOnlyMomentTheFrameIsNotTopmost) {
    bool topmostDuring = true;
    // Runs while the engine is inside its measurement methods call. topmostDuring starts as true,
    // so the test also fails if the engine is never called.
    engine.duringMeasurementMethods = [&] { topmostDuring = app->Frame().IsTopmost(); };
    EXPECT_TRUE(app->Frame().RunCommand(kCmdMeasurementMethods));
    EXPECT_FALSE(topmostDuring);
    EXPECT_TRUE(app->Frame().IsTopmost());
}

TEST_F(Frame, TheFramesDestructionShutsTheEngineDownOnce) {
    log.clear();
    // The engine is a fixture member and outlives the app, so its log can still be read. The
    // fixture's destructor resets the pointer again, which does nothing on null.
    app.reset();
    EXPECT_EQ(log, std::vector<std::string>{"Shutdown"});
}

// Ctrl+P prints the view's own drawing, which is empty: printed to a PDF file through the print
// dialog, the file holds one page that pdftoppm reads back all white.
TEST_F(Frame, CtrlPPrintsTheViewsEmptyDrawing) {
    const std::filesystem::path pdf = dir / "view.pdf";
    QShortcut* print = nullptr;
    for (QShortcut* s : app->Frame().findChildren<QShortcut*>())
        if (s->key() == QKeySequence(QStringLiteral("Ctrl+P")))
            print = s;
    ASSERT_NE(print, nullptr);
    bool driven = false;
    // Fills in the print dialog from a timer, looking again every 10 ms until the dialog is the
    // active modal widget. It is a std::function because it has to name itself in order to
    // reschedule.
    std::function<void(int)> drive = [&](int triesLeft) {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (triesLeft > 0)
                QTimer::singleShot(10, [&drive, triesLeft] { drive(triesLeft - 1); });
            return;
        }
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Rejecting ends the dialog's modal loop. Merely returning would leave the test waiting in
        // it; this way driven stays false and the test fails.
        if (printers == nullptr || file == nullptr || buttons == nullptr) {
            dialog->reject();
            return;
        }
        printers->setCurrentIndex(printers->count() - 1); // the file entry comes last
        file->setText(QString::fromStdString(pdf.string()));
        driven = true;
        buttons->button(QDialogButtonBox::Ok)->click();
    };
    // Has to be scheduled before the shortcut fires, since activated() does not return until the
    // modal dialog closes. 500 tries of 10 ms allow about five seconds.
    QTimer::singleShot(10, [&drive] { drive(500); });
    emit print->activated();
    ASSERT_TRUE(driven);
    ASSERT_TRUE(std::filesystem::exists(pdf));

    QProcess tool;
    const std::filesystem::path stem = dir / "page";
    // With -singlefile pdftoppm adds no page number to the name, so the picture is page.png, the
    // name read below.
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"),
                QStringLiteral("-png"), QString::fromStdString(pdf.string()),
                QString::fromStdString(stem.string())});
    ASSERT_TRUE(tool.waitForFinished(30000)) << "pdftoppm";
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QImage page(QString::fromStdString(stem.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    // An A4 sheet is 8.27 inches wide, about 413 pixels here, so 300 leaves room for other paper
    // sizes.
    EXPECT_GT(page.width(), 300); // a whole sheet at 50 dots per inch
    // Counts pixels darker than 250 of 255, which lets a slightly rounded white pass as empty
    // paper.
    int marked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250)
                ++marked;
    EXPECT_EQ(marked, 0);
}

} // namespace
