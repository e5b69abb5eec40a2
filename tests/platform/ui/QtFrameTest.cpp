/*
 * Puts a main window on top of a small command target and checks both ways between them: menu
 * items, tool buttons and keys send a command id through the router to a Doc, which logs it, and
 * updates ask the Doc whether a command is enabled or checked. Menu and tool bar tests set a Doc
 * flag and then cause the update that carries it to the action. The remaining tests cover idle
 * callbacks, timers and the file chooser. Choose blocks in its modal dialog, so the answer is
 * handed to WhenModal before the call.
 */
#include "platform/ui/IdleDriver.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/QtFileChooser.h"
#include "platform/ui/Timers.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using namespace velloran::ui;
using velloran::ui::test::QtApp;
using velloran::ui::test::WhenModal;

// Stands at the end of the command route. Handlers append their id to `ran`, so a test sees what
// ran and in what order; `locked` and `onTop` are set by tests and read only when an update is
// asked for.
class Doc : public CommandTarget {
public:
    bool locked = false;
    bool onTop = false;
    std::vector<CommandId> ran;
    void OnOpen() { ran.push_back(57601); }
    void OnAutoscale() { ran.push_back(32784); }
    void UpdateLocked(CommandUi& ui) { ui.Enable(!locked); }
    void OnTop() { ran.push_back(33197); }
    void UpdateTop(CommandUi& ui) { ui.SetCheck(onTop); }
    // One map serves all Docs: it is built on first use and holds member pointers, with the object
    // passed to each Execute and Update. Ids without a row, such as 40000, have no handler here.
    static const CommandMap<Doc>& Map() {
        static const CommandMap<Doc> map{
            OnCommand(57601, &Doc::OnOpen),
            OnCommand(32784, &Doc::OnAutoscale, &Doc::UpdateLocked),
            OnCommand(33197, &Doc::OnTop, &Doc::UpdateTop),
        };
        return map;
    }
    bool ExecuteCommand(CommandId id) override { return Map().Execute(*this, id); }
    UpdateResult UpdateCommand(CommandUi& ui) override { return Map().Update(*this, ui); }
};

class QtFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtApp();
        router.AddTarget(&doc);
        frame = std::make_unique<MainFrame>(router, strings);
        frame->SetMenu(MenuTable{
            Popup("&File", {Item(57601, "&Open Setup File...\tCtrl+O"), Separator(),
                            Item(32886, "Save User Defined File")}),
            Popup("&Chart", {Item(32784, "Autoscale "), Item(40000, "No Handler")}),
            Popup("&Preferences", {Item(33197, "Always On Top")}),
        });
        frame->SetToolBar(
            {{57601, ToolPicture::OpenSetup}, kToolSeparator, {32784, ToolPicture::Autoscale}});
        frame->SetAccelerators({{"Ctrl+O", 57601}, {"Ctrl+Shift+A", 32784}, {"Bogus+", 1}});
        frame->AddStatusPane(104, QStringLiteral(" R7730B "));
        frame->resize(640, 480);
        frame->show();
        // Key presses reach window shortcuts only while the window is active, so it is activated
        // and pending events are handled before a test starts.
        frame->activateWindow();
        QApplication::setActiveWindow(frame.get());
        QCoreApplication::processEvents();
    }

    // Counts in table order: 0 is File, 1 Chart, 2 Preferences.
    QMenu* TopMenu(int index) { return frame->menuBar()->actions().at(index)->menu(); }

    // A string holds two texts parted by "\n": the first becomes the menu item's status tip, the
    // second the tool button's tip. `frame` is declared last so that it is destroyed before the
    // strings, router and document it was built on.
    StringTable strings{{57601, "Open an existing setup file\nOpen Setup File"},
                        {32784, "Autoscale the active chart\nAutoscale"}};
    CommandRouter router;
    Doc doc;
    std::unique_ptr<MainFrame> frame;
};

TEST_F(QtFrameTest, MenuBarFollowsTheTable) {
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles, (QStringList{"&File", "&Chart", "&Preferences"}));
    QAction* open = frame->MenuAction(57601);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("&Open Setup File...\tCtrl+O"));
    EXPECT_EQ(open->statusTip(), QStringLiteral("Open an existing setup file"));
    EXPECT_EQ(TopMenu(0)->actions().size(), 3);
    EXPECT_TRUE(TopMenu(0)->actions().at(1)->isSeparator());
}

TEST_F(QtFrameTest, ItemsAreUpdatedRightBeforeTheirMenuOpens) {
    doc.locked = true;
    doc.onTop = true;
    QMenu* chart = TopMenu(1);
    // The signal is sent by hand, as Qt sends it just before a menu opens, so no popup has to be
    // shown.
    emit chart->aboutToShow();
    EXPECT_FALSE(frame->MenuAction(32784)->isEnabled());
    EXPECT_FALSE(frame->MenuAction(40000)->isEnabled()); // no handler anywhere
    doc.locked = false;
    emit chart->aboutToShow();
    EXPECT_TRUE(frame->MenuAction(32784)->isEnabled());

    emit TopMenu(2)->aboutToShow();
    EXPECT_TRUE(frame->MenuAction(33197)->isChecked());
    doc.onTop = false;
    emit TopMenu(2)->aboutToShow();
    EXPECT_FALSE(frame->MenuAction(33197)->isChecked());

    frame->MenuAction(32784)->trigger();
    EXPECT_EQ(doc.ran, (std::vector<CommandId>{32784}));
}

TEST_F(QtFrameTest, ToolBarHasTipsAndIsUpdatedOnIdle) {
    QAction* button = frame->ToolAction(32784);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Autoscale"));
    EXPECT_EQ(frame->ToolBar()->actions().size(), 3);
    EXPECT_TRUE(frame->ToolBar()->actions().at(1)->isSeparator());
    doc.locked = true;
    IdleDriver idle;
    idle.OnEachIdle([this] { frame->UpdateToolBar(); });
    // Runs the callback at once, with no event loop, so the button is updated before the next line
    // looks.
    idle.RunEachIdleNow();
    EXPECT_FALSE(button->isEnabled());
    button->trigger(); // disabled actions do not trigger
    EXPECT_TRUE(doc.ran.empty());
}

TEST_F(QtFrameTest, AcceleratorsRunEnabledCommandsOnly) {
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    // The test opens no menu and updates no tool bar in between, so the key press itself must go
    // by the present state. The locked press leaves no trace: 57601, then a single 32784.
    doc.locked = true;
    QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    doc.locked = false;
    QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc.ran, (std::vector<CommandId>{57601, 32784}));
}

TEST_F(QtFrameTest, RemovingAnItemTakesItOutOfMenuAndTable) {
    frame->RemoveMenuItem(32886);
    EXPECT_EQ(frame->MenuAction(32886), nullptr);
    // The item must leave both the table and the widgets, or a lookup and the menu shown would
    // disagree.
    EXPECT_EQ(frame->Menu().Find(32886), nullptr);
    for (QAction* a : TopMenu(0)->actions()) {
        EXPECT_NE(a->text(), QStringLiteral("Save User Defined File"));
    }
    frame->RemoveMenuItem(32886); // twice is harmless
}

TEST_F(QtFrameTest, TopmostKeepsGeometryAndPaneTextsChange) {
    frame->setGeometry(40, 50, 600, 400);
    QCoreApplication::processEvents();
    const QRect before = frame->geometry();
    // In Qt, changing the flags of a shown window hides it, and showing it again may move it;
    // hence the checks of visibility and geometry.
    frame->SetTopmost(true);
    EXPECT_TRUE(frame->IsTopmost());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), before);
    frame->SetTopmost(false);
    EXPECT_FALSE(frame->IsTopmost());
    EXPECT_EQ(frame->geometry(), before);

    ASSERT_NE(frame->StatusPane(104), nullptr);
    EXPECT_EQ(frame->StatusPane(104)->text(), QStringLiteral(" R7730B "));
    frame->SetStatusPaneText(104, QStringLiteral(" Offline "));
    EXPECT_EQ(frame->StatusPane(104)->text(), QStringLiteral(" Offline "));
}

TEST(IdleDriverTest, RunsOnceWhenTheLoopIsIdleAndTimersFire) {
    QtApp();
    IdleDriver idle;
    int once = 0, each = 0, ticks = 0;
    idle.SetInterval(std::chrono::milliseconds(0));
    idle.RunWhenIdle([&] { ++once; });
    idle.OnEachIdle([&] { ++each; });
    Timers timers;
    QEventLoop loop;
    // The third tick kills the timer from inside its own callback and ends the loop, so `ticks`
    // stays at 3 and a second KillTimer finds nothing and returns false.
    timers.SetTimer(1, 5, [&] {
        if (++ticks == 3) {
            EXPECT_TRUE(timers.KillTimer(1));
            loop.quit();
        }
    });
    EXPECT_TRUE(timers.IsActive(1));
    // With `loop` as receiver, Qt drops the pending shot when the loop is destroyed.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a guard, not a measurement
    loop.exec();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(once, 1);
    EXPECT_GE(each, 1);
    EXPECT_FALSE(timers.IsActive(1));
    EXPECT_FALSE(timers.KillTimer(1));
}

TEST(QtFileChooserTest, FiltersBecomeQtNameFilters) {
    // Each type shows its patterns once, as Qt is to match them ("*.*" is every file here).
    EXPECT_EQ(QtFilters("PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||"),
              (QStringList{"PRN Files (*.prn)", "All Files (*)"}));
    EXPECT_EQ(QtFilters("PDF (*.pdf)|*.pdf|HTML (*.html)|*.html||"),
              (QStringList{"PDF (*.pdf)", "HTML (*.html)"}));
    EXPECT_EQ(QtFilters("Touchstone (*.s1p;*.s2p)|*.s1p;*.s2p||"),
              (QStringList{"Touchstone (*.s1p *.s2p)"}));
    EXPECT_EQ(QtFilters("Setup Files|*.tst||"), (QStringList{"Setup Files (*.tst)"}));
    // With no '|' there is a name but no pattern, and the type falls back to every file.
    EXPECT_EQ(QtFilters("s2p (*.s2p)"), (QStringList{"s2p (*.s2p) (*)"}));
    EXPECT_TRUE(QtFilters("").isEmpty());
}

// A file type whose name carries parentheses of its own shows that name alone, once, and
// still lists the files of its patterns.
TEST(QtFileChooserTest, ANameWithItsOwnParenthesesShowsAsItIsGiven) {
    QtApp();
    EXPECT_FALSE(QtFiltersHideDetails("PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||"));
    EXPECT_TRUE(QtFiltersHideDetails("PRN (*.prn, Q7360R exported)|*.prn||"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile prn(dir.path() + QStringLiteral("/limits.prn"));
    ASSERT_TRUE(prn.open(QIODevice::WriteOnly));
    prn.close();
    QtFileChooser chooser;
    FileRequest request;
    request.open = true;
    request.filter = "PRN (*.prn, Q7360R exported)|*.prn||";
    request.fileName = (dir.path() + QStringLiteral("/")).toStdString();
    QStringList shown;
    // Runs while Choose waits in its dialog, so the locals it takes by reference are still alive.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The list is found by the name Qt gives it in its own dialog; a native one would have no
        // such widget, `shown` would stay empty and the check below would fail.
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
        dialog->selectFile(dir.path() + QStringLiteral("/limits.prn"));
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = chooser.Choose(request);
    EXPECT_EQ(shown, QStringList{QStringLiteral("PRN (*.prn, Q7360R exported)")});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (dir.path() + QStringLiteral("/limits.prn")).toStdString());
}

TEST(QtFileChooserTest, SaveDialogAppendsTheDefaultExtension) {
    QtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtFileChooser chooser;
    FileRequest request;
    request.open = false;
    request.defaultExt = "prn";
    request.filter = "PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||";
    request.fileName = (dir.path() + QStringLiteral("/result")).toStdString();
    QString title;
    QStringList filters;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = chooser.Choose(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (dir.path() + QStringLiteral("/result.prn")).toStdString());
    EXPECT_EQ(title, QStringLiteral("Save As"));
    EXPECT_EQ(filters.size(), 2);

    // A cancelled dialog gives no path, not an empty one.
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    request.open = true;
    EXPECT_FALSE(chooser.Choose(request).has_value());
}

// The file type a save dialog starts with, and the extension a bare name takes from the type
// shown: the request's for a type of every file, and the first type when the index is outside
// the filter.
TEST(QtFileChooserTest, SaveDialogStartsWithTheRequestedFileType) {
    QtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path() + QStringLiteral("/result");
    struct Case {
        int initialFilter;
        int picked; // the type the operator picks before OK; -1 none
        QString shown;
        QString chosen;
    };
    // Index 7 lies outside the three types and starts at 0, PRN. In the fourth row the operator
    // changes from PRN to CSV, and the name takes ".csv". In the last, the type of every file has
    // no extension to give, so `defaultExt` makes it ".prn".
    const Case cases[] = {
        {1, -1, QStringLiteral("CSV Files (*.csv)"), base + ".csv"},
        {0, -1, QStringLiteral("PRN Files (*.prn)"), base + ".prn"},
        {7, -1, QStringLiteral("PRN Files (*.prn)"), base + ".prn"},
        {0, 1, QStringLiteral("PRN Files (*.prn)"), base + ".csv"},
        {1, 2, QStringLiteral("CSV Files (*.csv)"), base + ".prn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initialFilter * 10 + c.picked);
        QtFileChooser chooser;
        FileRequest request;
        request.open = false;
        request.defaultExt = "prn";
        request.filter = "PRN Files (*.prn)|*.prn|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||";
        request.fileName = base.toStdString();
        request.initialFilter = c.initialFilter;
        // No type has index -1, so a chooser that writes nothing is caught.
        int chosenFilter = -1;
        request.chosenFilter = &chosenFilter;
        QString shown;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->selectedNameFilter();
            if (c.picked >= 0) {
                // As the operator picks it in the dialog's list of file types.
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                ASSERT_NE(types, nullptr);
                // Setting the index from code does not send the signals Qt sends for a user's
                // choice, so they are sent by hand for the dialog to follow.
                types->setCurrentIndex(c.picked);
                emit types->activated(c.picked);
                emit types->textActivated(types->currentText());
            }
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const auto chosen = chooser.Choose(request);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(QString::fromStdString(*chosen), c.chosen);
        // A pick wins over the starting type; without one, 1 stays 1 while 0 and 7 both report 0.
        EXPECT_EQ(chosenFilter, c.picked >= 0 ? c.picked : (c.initialFilter == 1 ? 1 : 0));
    }
}

} // namespace
