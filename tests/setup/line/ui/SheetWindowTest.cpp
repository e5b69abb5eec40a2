// The Define Measurement sheet in the application's window, under offscreen Qt: opened from
// the menu on the active channel, edited, applied; pages follow the model and the holder.

#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "setup/line/sheet/ui/FitReportDialog.h"
#include "setup/line/sheet/ui/HolderPageWidget.h"
#include "setup/line/sheet/ui/LineSetupDialog.h"
#include "setup/line/sheet/ui/ModelPageWidget.h"
#include "setup/line/sheet/ui/SampleLengthDialog.h"
#include "setup/line/sheet/ui/SweepPageWidget.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/platform/ui/TextFits.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString. The two macros open that namespace when Qt was built inside one and expand to nothing
// otherwise. With it, a failed comparison prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using velloran::ui::test::QtApp;
using velloran::ui::test::WhenModal;

class SheetWindow : public ::testing::Test {
protected:
    // The order matters: the Qt application must exist before any widget or timer, and the store,
    // the profile and the application are each built on the ones before them.
    void SetUp() override {
        QtApp();
        // The random number in the name gives each test its own registry file and documents
        // folder, so tests running at the same time do not read each other's settings.
        dir = std::filesystem::temp_directory_path() /
              ("velloran-sheet-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            velloran::registry::Profile("Corvane\\Velloran", vudo::kAppTitle, *store));
        // Written before VudoApp is constructed, so that whatever the application reads from the
        // profile while starting already finds this value.
        profile->WriteInt("Preferences", "Offline", 1);
        app = std::make_unique<vudo::VudoApp>(*profile, *store);
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Show();
        Wait(200); // the first idle step
    }
    // The sheet goes first because it works on a channel of the application's document, then the
    // application, then its files. Passing an error_code keeps remove_all from throwing, so a file
    // that cannot be deleted does not fail a test.
    void TearDown() override {
        DestroyLineSetup();
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Runs a nested event loop instead of sleeping, so timers, layout and queued events are
    // handled during the wait.
    static void Wait(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Looks the channel up again on each call and dereferences it unchecked, so it needs a
    // document with an active channel.
    CLine& Active() { return *app->Document().channels.GetActiveChannel(); }
    // Goes through the menu command, as a user would, and then asks for the current sheet. The
    // result is null when no sheet came up, which is why the tests assert on it before using it.
    LineSetupDialog* Open() {
        app->Frame().MenuAction(32858)->trigger(); // "Define Measurement..."
        return LineSetupWindow();
    }
    static QStringList Captions(LineSetupDialog* sheet) {
        QStringList out;
        for (int i = 0; i < sheet->Tabs()->count(); ++i) {
            out << sheet->Tabs()->tabText(i);
        }
        return out;
    }
    // Answers the next message box with OK and keeps its text.
    void CloseNextBox(QString& text) {
        // Arm this before the action that brings up the box: the box blocks that action in its own
        // event loop, and the callback has to answer it from there. The text is captured by
        // reference, so the caller's string must live until the box has closed. A modal window of
        // another type is left alone.
        WhenModal([&text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
                box->accept();
            }
        });
    }

    // Members are destroyed in reverse order, so the profile goes before the store it was built
    // on.
    std::filesystem::path dir;
    std::unique_ptr<velloran::registry::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<vudo::VudoApp> app;
};

TEST_F(SheetWindow, MenuOpensTheSheetOnTheActiveChannel) {
    Active().sweep.numPoints = 51;
    LineSetupDialog* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Being non-modal is what lets a test go on after trigger(): a modal sheet would hold the call
    // until it was closed.
    EXPECT_FALSE(sheet->isModal());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Measurement Description - Channel 1"));
    EXPECT_EQ(sheet->Sheet().GetLine(), &Active());
    // Tests below address the pages by these positions: 0 the band table, 1 the sweep, 2 the
    // model, 3 the holder. The last tab depends on the kind of holder.
    EXPECT_EQ(Captions(sheet), (QStringList{"Lookup table", "Set Frequency", "Measurement Model",
                                            "Sample Holder", "Gap Correction - coax"}));
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 1);
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    // Opening it again while it is shown changes nothing.
    EXPECT_EQ(Open(), sheet);
}

// At its default size every tab caption, label, button and list entry of every page shows
// whole, for each kind of sample holder (they bring other pages and names).
TEST_F(SheetWindow, EveryTextOfEveryPageFitsAtTheDefaultSize) {
    // A page may have something to say about the holder (a free-space sweep, say): OK.
    QTimer boxes;
    // The timer keeps firing inside a message box's own event loop, so it can close a box that is
    // blocking the test. It polls every 20 ms and ends with the test.
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->accept();
        }
    });
    boxes.start(20);
    for (int holder : {0, 1, 2, 3}) {
        SCOPED_TRACE(holder);
        // Set on the channel before opening, so that the sheet builds its pages for this holder.
        Active().holder.holderType = holder;
        LineSetupDialog* sheet = Open();
        ASSERT_NE(sheet, nullptr);
        Wait(20);
        for (int i = 0; i < sheet->Tabs()->count(); ++i) {
            SCOPED_TRACE(sheet->Tabs()->tabText(i).toStdString());
            sheet->ShowPage(i);
            // Gives the layout of the page just shown time to settle before the texts are
            // measured.
            Wait(10);
            const auto cut = velloran::ui::test::CutTexts(sheet);
            EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        }
        // Opening a sheet that is still shown returns that same sheet, so it is closed and
        // destroyed here for the next holder to start with a new one.
        sheet->reject();
        Wait(20);
        DestroyLineSetup();
    }
}

// Whatever model the channel uses, the sheet opens at a size that shows the model page's
// description and "Polynomial Options" whole, and it opens again where and as large as it
// was when it closed.
TEST_F(SheetWindow, EachModelsPageFitsAndTheSheetReopensWhereItWas) {
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->accept();
        }
    });
    boxes.start(20);
    // Model 1 is not in the list; its fall-back to model 0 has a test of its own below.
    for (int model : {0, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(model);
        Active().options.model = model;
        LineSetupDialog* sheet = Open();
        ASSERT_NE(sheet, nullptr);
        Wait(20);
        // Opening must not have changed the model, or this pass would measure the page of another
        // one.
        ASSERT_EQ(Active().options.model, model);
        // The set of tabs varies with the model, so the page is looked up by its widget and not by
        // a fixed position.
        sheet->ShowPage(sheet->Tabs()->indexOf(sheet->Widget(SheetPage::Model)));
        Wait(10);
        const auto cut = velloran::ui::test::CutTexts(sheet);
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        // Moving and enlarging the sheet makes its geometry differ from the one it opened with.
        // Without this, a sheet that ignored the remembered geometry could still pass.
        sheet->move(sheet->pos() + QPoint(15, 10));
        sheet->resize(sheet->size() + QSize(20, 12));
        Wait(10);
        const QRect left = sheet->geometry();
        sheet->reject();
        Wait(20);
        LineSetupDialog* again = Open();
        ASSERT_NE(again, nullptr);
        Wait(20);
        EXPECT_EQ(again->geometry().topLeft(), left.topLeft());
        // The position has to match exactly, but the size is a lower bound: the sheet may open
        // larger than it was, not smaller.
        EXPECT_GE(again->width(), left.width());
        EXPECT_GE(again->height(), left.height());
        EXPECT_TRUE(velloran::ui::test::CutTexts(again).empty());
        again->reject();
        Wait(20);
    }
}

TEST_F(SheetWindow, ChangedSweepIsAppliedToTheChannel) {
    LineSetupDialog* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    auto* sweep = static_cast<SweepPageWidget*>(sheet->Widget(SheetPage::Sweep));
    // Selecting first makes the typed keys replace the old number; otherwise 101 would be added to
    // the digits already there. Typing also takes the path of a user's edit, which is what has to
    // enable Apply.
    sweep->points->selectAll();
    QTest::keyClicks(sweep->points, QStringLiteral("101"));
    sweep->stop->selectAll();
    QTest::keyClicks(sweep->stop, QStringLiteral("12"));
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    QTest::mouseClick(sheet->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(Active().sweep.numPoints, 101);
    EXPECT_EQ(Active().sweep.stopFrequency, 12.0);
    EXPECT_EQ(Active().sweep.frequencyList.GetSize(), 101); // the set-up rebuilt the list
    // The channel keeps the stop frequency as typed, 12 in its unit, while the list is in hertz.
    // With 101 points the last index is 100, which holds 12e9.
    EXPECT_NEAR(Active().sweep.frequencyList[100], 12e9, 1.0);
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    EXPECT_TRUE(sheet->isVisible());
    // OK applies and closes; the next time the sheet opens on the page it had.
    sheet->ShowPage(2);
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 2);
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    // The click hides the sheet at once, but the window is looked up only after the event loop has
    // had a turn to finish the closing.
    Wait(20);
    EXPECT_EQ(LineSetupWindow(), nullptr);
    // The page is remembered in the channel, so it outlasts the sheet that wrote it.
    EXPECT_EQ(Active().lastSetupPage, 2);
    LineSetupDialog* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Tabs()->currentIndex(), 2);
}

TEST_F(SheetWindow, OkRunsThePagesCheckFirst) {
    LineSetupDialog* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    const int before = Active().sweep.numPoints;
    auto* sweep = static_cast<SweepPageWidget*>(sheet->Widget(SheetPage::Sweep));
    sweep->points->selectAll();
    // Zero parses as an integer, so it gets as far as the page's range check; the text "abc"
    // further down is stopped earlier, with another message.
    QTest::keyClicks(sweep->points, QStringLiteral("0"));
    QString shown;
    CloseNextBox(shown);
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("The number of points must be greater than zero."));
    EXPECT_EQ(LineSetupWindow(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(Active().sweep.numPoints, before);
    // Leaving the page is refused the same way.
    CloseNextBox(shown = QString());
    // The page's check runs on the way out: the box appears during this call and the tab goes back
    // to 1.
    sheet->Tabs()->setCurrentIndex(2);
    EXPECT_EQ(shown, QStringLiteral("The number of points must be greater than zero."));
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 1);
    // Text that is no number is refused before any check.
    sweep->points->setText(QStringLiteral("abc"));
    // The assignment empties the string and passes that same variable on. If no box appeared, the
    // comparison would then fail on an empty text instead of passing on the message left from
    // before.
    CloseNextBox(shown = QString());
    QTest::mouseClick(sheet->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Please enter an integer."));
    EXPECT_EQ(Active().sweep.numPoints, before);
}

TEST_F(SheetWindow, ModelAndHolderChangeTheTabs) {
    LineSetupDialog* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    sheet->Tabs()->setCurrentIndex(2);
    auto* model = static_cast<ModelPageWidget*>(sheet->Widget(SheetPage::Model));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->description->text().startsWith(
        QStringLiteral("Reflection/Transmission μ and ε Nicolson-Ross Model\n\n")));
    EXPECT_FALSE(model->orderGroup->isEnabled());
    EXPECT_FALSE(model->buttons[9]->isVisible());
    // Model 6 swaps the holder page for the stack page. Widget() gives null for a page the sheet
    // does not have at the moment, so a page pointer has to be fetched again after such a change.
    QTest::mouseClick(model->buttons[6], Qt::LeftButton);
    EXPECT_NE(sheet->Widget(SheetPage::Stack), nullptr);
    EXPECT_EQ(sheet->Widget(SheetPage::Holder), nullptr);
    EXPECT_TRUE(model->description->text().startsWith(QStringLiteral("Two Transmission")));
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    // Model 7 brings the holder page back, which the steps below need, and turns on the polynomial
    // options with six orders to choose from.
    QTest::mouseClick(model->buttons[7], Qt::LeftButton);
    EXPECT_TRUE(model->orderGroup->isEnabled());
    EXPECT_TRUE(model->statistics->isEnabled());
    EXPECT_EQ(model->order->count(), 6);
    // The holder page: a waveguide brings its correction page.
    sheet->Tabs()->setCurrentIndex(3);
    auto* holder = static_cast<HolderPageWidget*>(sheet->Widget(SheetPage::Holder));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->note->text().left(26), QStringLiteral("Note: This sample holder s"));
    // Each kind decides the last tab: 1 brings the waveguide correction and 3 the time domain
    // gating, while 2 brings none, so five tabs become four. Going from 3 to 2 also shows that the
    // hidden length field returns, under another label.
    holder->kinds[1]->click();
    EXPECT_EQ(Captions(sheet).last(), QStringLiteral("Gap Correction - waveguide"));
    EXPECT_TRUE(holder->cutoff->isEnabled());
    holder->kinds[3]->click();
    EXPECT_EQ(Captions(sheet).last(), QStringLiteral("Time Domain Gating"));
    EXPECT_FALSE(holder->holderLength->isVisible());
    EXPECT_EQ(holder->cutoff->text(), QStringLiteral("0.0"));
    holder->kinds[2]->click();
    EXPECT_EQ(Captions(sheet).size(), 4);
    EXPECT_EQ(holder->holderLengthLabel->text(), QStringLiteral("Metal plate thickness"));
    EXPECT_TRUE(holder->holderLength->isVisible());
}

TEST_F(SheetWindow, BandPageSetsTheOtherPages) {
    LineSetupDialog* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    sheet->Tabs()->setCurrentIndex(0);
    auto* band = sheet->Widget(SheetPage::Band);
    // The band page is handled as a plain widget, so its table is found by type and its button by
    // caption.
    auto* list = band->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 31);
    EXPECT_EQ(list->topLevelItem(6)->text(0), QStringLiteral("X Band"));
    EXPECT_EQ(list->topLevelItem(6)->text(2), QStringLiteral("8.20 - 12.40"));
    list->setCurrentItem(list->topLevelItem(6));
    QPushButton* apply = nullptr;
    // The search stays inside the band page, because the sheet has an Apply button of its own. The
    // page's button fills in the other pages; the sheet's button then writes them to the channel.
    for (auto* b : band->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Apply")) {
            apply = b;
        }
    }
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(Captions(sheet).last(), QStringLiteral("Gap Correction - waveguide"));
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    // Applying the sheet straight away keeps the band's values in the pages already shown.
    QTest::mouseClick(sheet->ApplyButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(Active().sweep.startFrequency, 8.2);
    EXPECT_EQ(Active().sweep.startUnit, "GHz");
    EXPECT_EQ(Active().holder.holderType, 1);
    // The tolerance is half a unit in the fifth decimal, so the value has to agree to five
    // decimals.
    EXPECT_NEAR(Active().holder.cutoffFrequency, 6.56001, 5e-6);
    EXPECT_DOUBLE_EQ(Active().holder.waveguideWidth, 10.16);
    sheet->Tabs()->setCurrentIndex(1);
    auto* sweep = static_cast<SweepPageWidget*>(sheet->Widget(SheetPage::Sweep));
    EXPECT_EQ(sweep->start->text(), QStringLiteral("8.2"));
    EXPECT_EQ(sweep->startUnit->currentText(), QStringLiteral("GHz"));
    EXPECT_EQ(sweep->stop->text(), QStringLiteral("12.4"));
}

TEST_F(SheetWindow, PrecisionModelUnavailableFallsBackToNicolsonRoss) {
    Active().options.forwardOnly = 1;
    Active().options.model = 1;
    LineSetupDialog* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    // The model page can be fetched without being shown first; the sheet has already settled its
    // choice by then.
    auto* model = static_cast<ModelPageWidget*>(sheet->Widget(SheetPage::Model));
    EXPECT_FALSE(model->buttons[1]->isEnabled());
    EXPECT_TRUE(model->buttons[0]->isChecked());
    // The fall-back counts as an edit: the sheet now says 0 while the channel was given 1, so
    // there is something to apply, and OK writes the 0.
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    EXPECT_EQ(Active().options.model, 0);
}

TEST_F(SheetWindow, OperatorModeLeavesOnlyTheSampleThickness) {
    // Switched before the sheet opens, so its pages come up already restricted.
    app->Frame().MenuAction(33207)->trigger(); // Operator
    LineSetupDialog* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    sheet->Tabs()->setCurrentIndex(3);
    auto* holder = static_cast<HolderPageWidget*>(sheet->Widget(SheetPage::Holder));
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->thickness->isEnabled());
    EXPECT_FALSE(holder->holderLength->isEnabled());
    EXPECT_FALSE(holder->kinds[1]->isEnabled());
    EXPECT_FALSE(holder->cutoff->isEnabled());
}

TEST_F(SheetWindow, FitReportOpensFromTheChannel) {
    QString shown;
    QString title;
    // The title and text are copied while the report is open, because ShowFitStatistics returns
    // only after the dialog has been accepted.
    WhenModal([&](QWidget* modal) {
        if (auto* report = dynamic_cast<FitReportDialog*>(modal)) {
            title = report->windowTitle();
            shown = report->Text()->text();
            report->accept();
        }
    });
    Active().options.showFitStatistics = 1;
    // Decibels are cut toward zero, not rounded: -41.7 is reported as -41, where rounding would
    // give -42, and -0.4 as 0 without a minus sign.
    Active().ShowFitStatistics(2, 8, -41.7, -30.0, -0.4, -50.0, 0.0, 0.0);
    EXPECT_EQ(title, QStringLiteral("Measurement Statistics"));
    EXPECT_TRUE(shown.startsWith(
        QStringLiteral("Measurement Model : Transmission Epsilon Polynomial Fit\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Maximum difference between the measured and "
                                              "calculated transmission coefficient : -41 dB")));
    EXPECT_TRUE(shown.contains(QStringLiteral(
        "Average difference between the measured and calculated transmission coefficient : 0 dB")));
    EXPECT_FALSE(shown.contains(QStringLiteral("reflection")));
}

TEST_F(SheetWindow, SampleThicknessOpensTheCalculatorOnTheChannelsSweep) {
    CLine& line = Active();
    line.sweep.startFrequency = 200.0;
    line.sweep.startUnit = "MHz";
    line.sweep.stopFrequency = 20.0;
    line.sweep.stopUnit = "GHz";
    line.sweep.numPoints = 201;
    QString start, startUnit, stop, points;
    WhenModal([&](QWidget* modal) {
        if (auto* calculator = dynamic_cast<SampleLengthDialog*>(modal)) {
            start = calculator->start->text();
            startUnit = calculator->startUnit->currentText();
            stop = calculator->stop->text();
            points = calculator->points->text();
            calculator->accept();
        }
    });
    // The calculator is modal, so trigger() comes back after the handler above has read the fields
    // and accepted it.
    app->Frame().MenuAction(33185)->trigger(); // "Sample Thickness..."
    // Numbers keep the channel's own units, 200 with MHz and not 0.2 with GHz, and are written
    // with six decimals, unlike the 8.2 of the sweep page.
    EXPECT_EQ(start, QStringLiteral("200.000000"));
    EXPECT_EQ(startUnit, QStringLiteral("MHz"));
    EXPECT_EQ(stop, QStringLiteral("20.000000"));
    EXPECT_EQ(points, QStringLiteral("201"));
}

} // namespace
