/*
 * Opens the program's main window offline and checks what an operator meets in it: menu texts and
 * states, status panes, the instrument chooser, recent files, a file handed over by a second
 * start, and the painted charts. The window tests share a fixture that opens a window before each
 * test and closes it afterwards, and they reach commands through menu actions. The menu test
 * gathers the texts of the live menus into a set, then walks the program's menu table and looks
 * its entries up there. The pane text functions are tested on their own, without a window.
 */
#include "app/document/DocumentCommands.h"
#include "app/frame/StatusPaneTexts.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "chart/view/TraceNameLabels.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/app/frame/ui/ChooserOverWindow.h"
#include "tests/app/frame/ui/HandOverInWindow.h"
#include "tests/app/frame/ui/RecentFilesInWindow.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <QAction>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

using velloran::ui::test::QtApp;

// Every text of the menu tree, '&' marks and tab parts kept as Qt shows them.
void Collect(const QMenu* menu, const QString& path, std::set<QString>& out) {
    // Reads the menus as they stand and sends no aboutToShow. A popup's own text goes in as well
    // as those of its items. Hidden items are left out, as the operator would not see them.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) {
            continue;
        }
        out.insert(path + QStringLiteral(" > ") + a->text());
        if (a->menu()) {
            Collect(a->menu(), path + QStringLiteral(" > ") + a->text(), out);
        }
    }
}

// Looks the table's entries up in the collected texts, going down into popups. checked is passed
// by reference so that it adds up over the whole recursion and over several calls. A nested popup
// counts too: one with three commands adds four.
void Expect(const std::vector<velloran::ui::MenuItem>& items, const QString& path,
            const std::set<QString>& shown, int& checked) {
    for (const auto& item : items) {
        // Both ends of the id range are included, which makes 16 ids. The entries skipped here may
        // stand in the table without a matching text in the window, so looking them up could fail.
        if (item.kind == velloran::ui::MenuItem::Kind::Separator || item.text.empty() ||
            item.id == 32886 || (item.id >= 57616 && item.id <= 57631)) {
            continue; // removed at the first idle step; recent files follow the list
        }
        const QString text = path + QStringLiteral(" > ") + QString::fromStdString(item.text);
        EXPECT_TRUE(shown.count(text)) << text.toStdString();
        ++checked;
        if (item.kind == velloran::ui::MenuItem::Kind::Popup) {
            Expect(item.items, text, shown, checked);
        }
    }
}

class VudoWindow : public vudotest::OfflineWindow {
protected:
    void SetUp() override { Open("velloran-vudo-"); }
    void TearDown() override { Close(); }
};

// "Select Instrument..." asks over the main window, the module last connected and the
// document's address preselected; Cancel leaves the document without an analyzer.
TEST_F(VudoWindow, SelectInstrumentAsksOverTheMainWindow) {
    const std::string address = "TCPIP0::10.0.0.7::5025::SOCKET";
    // Fills the store before the action runs and returns the module that the chooser is expected
    // to preselect.
    const std::string module = frametest::StoreTwoModules(*store, address);
    std::strcpy(app->Document().instrumentAddress, address.c_str());
    QAction* select = app->Frame().MenuAction(vudo_cmd::kSelectInstrument);
    ASSERT_NE(select, nullptr);
    frametest::ExpectChooserOverWindow(*select, app->Frame(), module, address);
    EXPECT_EQ(app->Document().instrument, nullptr);
}

TEST_F(VudoWindow, AFileASecondStartHandsOverAsksTheSaveQuestionAsOpenDoes) {
    handoverwindow::ExpectHandOverAsksAsOpen(*app, QString::fromUtf8(VUDO_PROGRAM), dir, ".tst");
}

TEST_F(VudoWindow, RecentFilesStayWithinTheScreenAndLeaveTheListOnlyWhenTheyCannotBeOpened) {
    const std::string existing = (dir / recentwindow::LongFileName(".tst")).string();
    const std::string current = (dir / "current.tst").string();
    // Both files are saved first so that they exist on disk, one of them under a long name.
    // missing.tst is not written here, which gives the entry that cannot be opened.
    ASSERT_TRUE(app->App().DoSave(existing));
    ASSERT_TRUE(app->App().DoSave(current));
    recentwindow::ExpectRecentFileEntries(app->App(), app->Frame(),
                                          *app->Frame().menuBar()->actions().at(0)->menu(),
                                          existing, current, (dir / "missing.tst").string());
}

TEST_F(VudoWindow, OpensWithTheMainMenuAndItsTexts) {
    auto& frame = app->Frame();
    EXPECT_EQ(frame.windowTitle().toStdString(),
              "Corvane Velloran (Transmission Vudo And Free Space Method)");
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "Measure", "Calibration", "Chart",
                                   "Preferences", "&Help"}));
    std::set<QString> shown;
    for (QAction* a : frame.menuBar()->actions()) {
        Collect(a->menu(), a->text(), shown);
    }
    int checked = 0;
    const velloran::ui::MenuTable menu = vudo::MainMenu();
    for (const auto& popup : menu.Popups()) {
        Expect(popup.items, QString::fromStdString(popup.text), shown, checked);
    }
    // Guards against an empty pass: if the table were empty or the filter skipped too much, the
    // loop above would find nothing wrong.
    EXPECT_GT(checked, 100);
    // Texts the operator reads, spelled as the application spells them.
    for (const char* text :
         {"Preferences > Operator", "Preferences > Administrator", "Chart > Autoscale ",
          "Measure > Forward Only", "Preferences > Always On Top",
          "&File > &Open Setup File...\tCtrl+O", "&Help > &About..."}) {
        EXPECT_TRUE(shown.count(QString::fromLatin1(text))) << text;
    }
    // The first idle step took out the item without a handler.
    EXPECT_EQ(frame.MenuAction(32886), nullptr);
    EXPECT_FALSE(shown.count(QStringLiteral("&File > Save User Defined File")));
}

TEST_F(VudoWindow, MenusFollowTheOperatorModeAndTheStatusPanesTheDocument) {
    auto& frame = app->Frame();
    // Entries count from 0 in the order the titles test expects, so 5 is Chart and 6, used below,
    // is Preferences.
    QMenu* chart = frame.menuBar()->actions().at(5)->menu();
    emit chart->aboutToShow();
    EXPECT_TRUE(frame.MenuAction(32784)->isEnabled());
    frame.MenuAction(33207)->trigger(); // Operator
    // The states are refreshed when a menu is about to open, so the signal is sent again after
    // each mode change; without it the test could read the state from before.
    emit chart->aboutToShow();
    EXPECT_FALSE(frame.MenuAction(32784)->isEnabled()); // Autoscale
    EXPECT_FALSE(frame.MenuAction(32787)->isEnabled()); // Data->Memory...
    EXPECT_TRUE(frame.MenuAction(32785)->isEnabled());  // Set Scale...
    QMenu* preferences = frame.menuBar()->actions().at(6)->menu();
    emit preferences->aboutToShow();
    EXPECT_TRUE(frame.MenuAction(33207)->isChecked());
    EXPECT_FALSE(frame.MenuAction(33208)->isChecked());
    EXPECT_TRUE(frame.MenuAction(33195)->isChecked()); // offline
    frame.MenuAction(33208)->trigger();                // Administrator
    emit chart->aboutToShow();
    EXPECT_TRUE(frame.MenuAction(32784)->isEnabled());

    app->UpdateStatusPanes();
    EXPECT_EQ(frame.StatusPane(vudo::kInstrumentPane)->text(), QStringLiteral(" Offline "));
    EXPECT_EQ(frame.StatusPane(vudo::kPortPane)->text(), QStringLiteral(" Port 1,2 "));
    EXPECT_EQ(frame.StatusPane(vudo::kChannelPane)->text(), QStringLiteral(" Ch 1 Active "));
}

TEST_F(VudoWindow, ScreenshotShowsAPaintedWindow) {
    auto& frame = app->Frame();
    frame.showNormal();
    frame.resize(1024, 700);
    // Delivers the pending show, resize and layout events, so the grab sees the window at its new
    // size.
    QCoreApplication::processEvents();
    const QImage shot = frame.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 600);
    EXPECT_GE(shot.height(), 400);
    // The menu bar's text makes the top rows anything but one colour.
    std::set<QRgb> colours;
    const int barHeight = frame.menuBar()->height();
    for (int y = 0; y < barHeight; ++y) {
        for (int x = 0; x < shot.width() / 2; ++x) {
            colours.insert(shot.pixel(x, y));
        }
    }
    // A plain bar with a border line in a second colour would give two, so more than two is asked
    // for.
    EXPECT_GT(colours.size(), 2u);
    if (const char* out = std::getenv("VELLORAN_BINARY_DIR")) {
        shot.save(QString::fromLocal8Bit(out) + QStringLiteral("/vudo-window.png"));
    }
}

// Two charts side by side at the first start's size: each chart's trace names stay in its own
// name column, clear of its tick labels, and every name box lies apart from the others.
TEST_F(VudoWindow, TwoChartsKeepTheirNamesOffTheTickLabels) {
    auto& frame = app->Frame();
    frame.showNormal();
    frame.resize(1024, 768);
    QAction* newChart = frame.MenuAction(33024); // "New Chart"
    ASSERT_NE(newChart, nullptr);
    newChart->trigger();
    // Lets the new chart be laid out before its rectangles are read.
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<CNewView*>(frame.centralWidget());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetPlotCount(), 2);
    // Taken from the view and not from the frame, because the label and grid rectangles below are
    // used directly as pixel positions in this picture.
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* out = std::getenv("VELLORAN_BINARY_DIR"))
        shot.save(QString::fromLocal8Bit(out) + QStringLiteral("/vudo-two-charts.png"));
    // Shared by both charts, so a name is compared with the names met before it in either of them.
    std::vector<PixelRect> boxes;
    int named = 0;
    for (int c = 0; c < 2; ++c) {
        CNewPlot* plot = view->GetPlotView(c);
        ASSERT_NE(plot, nullptr);
        CTraceNameLabels& names = plot->GetTraceNameLabels();
        const PixelRect area = names.GetArea();
        const PixelRect grid = plot->GetGridRect();
        EXPECT_LE(area.right, grid.left) << c;
        for (int i = 0; i < names.GetCount(); ++i) {
            const auto* label = static_cast<const CTraceNameLabel*>(names.GetAt(i));
            // The null test must come before IsShown. Labels that are not on screen have no box
            // worth comparing.
            if (!label->IsPlaced() || label->GetTrace() == nullptr || !label->GetTrace()->IsShown())
                continue;
            ++named;
            const PixelRect r = label->GetRect();
            EXPECT_GE(r.left, area.left) << c << ' ' << i;
            EXPECT_LE(r.right, area.right) << c << ' ' << i;
            // Two boxes are apart when one lies wholly left, right, above or below the other.
            // Touching counts as apart: a right edge of 40 beside a left edge of 40 passes.
            for (const PixelRect& other : boxes)
                EXPECT_TRUE(r.right <= other.left || other.right <= r.left ||
                            r.bottom <= other.top || other.bottom <= r.top)
                    << c << ' ' << i;
            boxes.push_back(r);
            // No pixel of the name's colour between its column and the grid: the tick labels
            // there are black.
            const QColor colour = ToQColor(label->GetTrace()->GetAttribute().colour);
            int over = 0;
            // The rows are clipped to the picture, since a pixel outside it must not be asked for.
            // The columns run from the name column's right edge up to, but not including, the
            // grid's left edge.
            for (int y = std::max(0, area.top); y < std::min(shot.height(), area.bottom); ++y)
                for (int x = area.right; x < grid.left; ++x)
                    over += QColor(shot.pixel(x, y)) == colour;
            EXPECT_EQ(over, 0) << c << ' ' << i;
        }
    }
    // Without a single visible name the label checks above would pass without having looked at
    // anything.
    EXPECT_GE(named, 1);
}

// The instrument pane shows the second comma-separated field of the id, R7730B here, between two
// spaces. Without a comma the whole id is shown, and an empty id leaves just the two spaces. With
// no instrument the id is ignored.
TEST(VudoPanes, TextsOfThePortInstrumentAndChannelPanes) {
    struct Case {
        bool instrument;
        const char* id;
        const char* shown;
    } cases[] = {{false, "Corvane,R7730B,1234,1.0", " Offline "},
                 {true, "Corvane,R7730B,1234,1.0", " R7730B "},
                 {true, "Corvane,R7730B", " R7730B "},
                 {true, "NoCommaModel", " NoCommaModel "},
                 {true, "", "  "}};
    for (const Case& c : cases) {
        EXPECT_EQ(frame::InstrumentPaneText(c.instrument, c.id), c.shown) << c.id;
    }
    // Without an instrument the arguments 3 and 4 are ignored and the pane shows 1,2.
    EXPECT_EQ(frame::PortPaneText(false, 3, 4), " Port 1,2 ");
    EXPECT_EQ(frame::PortPaneText(true, 3, 4), " Port 3,4 ");
    EXPECT_EQ(frame::ChannelPaneText(2), " Ch 2 Active ");
}

} // namespace
