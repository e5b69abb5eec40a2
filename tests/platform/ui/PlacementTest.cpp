// What a desktop program remembers between its runs, offscreen: the folder the last file went
// to, where the next file dialog opens, and the main window's size, place and maximised state.
#include "platform/ui/QtFileChooser.h"
#include "platform/ui/WindowPlacement.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace velloran::ui;
using velloran::ui::test::QtApp;
using velloran::ui::test::WhenModal;

// Answers the next file dialog with `file` and notes the folder it opened in.
void AnswerWith(const QString& file, QString& openedIn) {
    WhenModal([file, &openedIn](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        openedIn = dialog->directory().absolutePath();
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(RememberedFolder, TheNextDialogOpensWhereTheLastFileWentAlsoInTheNextRun) {
    QtApp();
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    MemoryProfile profile;
    QtFileChooser chooser;
    chooser.SetProfile(&profile);
    FileRequest save;
    save.open = false;
    save.defaultExt = "prn";
    save.filter = "PRN Files (*.prn)|*.prn||";
    save.fileName = "result";
    QString openedIn;
    AnswerWith(first.path() + QStringLiteral("/result.prn"), openedIn);
    ASSERT_EQ(chooser.Choose(save), (first.path() + QStringLiteral("/result.prn")).toStdString());
    EXPECT_EQ(profile.GetString("Settings", "LastFolder"),
              QDir(first.path()).absolutePath().toStdString());

    // A bare name: the folder of the last file, in this run and in a chooser of the next.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QtFileChooser next;
        next.SetProfile(&profile);
        QtFileChooser& used = run == 0 ? chooser : next;
        AnswerWith(first.path() + QStringLiteral("/again.prn"), openedIn);
        ASSERT_TRUE(used.Choose(save).has_value());
        EXPECT_EQ(openedIn, QDir(first.path()).absolutePath());
    }
    // A name with a folder of its own opens there, and that folder is kept next.
    FileRequest open;
    open.fileName = (second.path() + QStringLiteral("/setup.tst")).toStdString();
    open.filter = "Setup Files|*.tst||";
    QFile(second.path() + QStringLiteral("/setup.tst")).open(QIODevice::WriteOnly);
    AnswerWith(second.path() + QStringLiteral("/setup.tst"), openedIn);
    ASSERT_TRUE(chooser.Choose(open).has_value());
    EXPECT_EQ(openedIn, QDir(second.path()).absolutePath());
    AnswerWith(second.path() + QStringLiteral("/third.prn"), openedIn);
    ASSERT_TRUE(chooser.Choose(save).has_value());
    EXPECT_EQ(openedIn, QDir(second.path()).absolutePath());
}

TEST(RememberedPlacement, FirstAtASizeThatFitsThenWhereTheOperatorLeftIt) {
    QtApp();
    MemoryProfile profile;
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize wanted(1024, 768);
    {
        QMainWindow window;
        EXPECT_TRUE(RestorePlacement(window, profile, wanted));
        EXPECT_EQ(window.size(), wanted.boundedTo(free.size()));
        EXPECT_TRUE(free.contains(window.geometry()));
        window.show();
        window.setGeometry(free.x() + 20, free.y() + 30, 500, 400);
        SavePlacement(window, profile);
    }
    EXPECT_EQ(profile.GetInt("Window", "Width", 0), 500);
    EXPECT_EQ(profile.GetInt("Window", "Maximized", -1), 0);
    {
        QMainWindow window;
        EXPECT_FALSE(RestorePlacement(window, profile, wanted)); // left not maximised
        EXPECT_EQ(window.geometry(), QRect(free.x() + 20, free.y() + 30, 500, 400));
    }
    // A place on no screen (one since removed) is no place: the first size again.
    profile.WriteInt("Window", "Left", free.right() + 5000);
    {
        QMainWindow window;
        EXPECT_TRUE(RestorePlacement(window, profile, wanted));
        EXPECT_EQ(window.size(), wanted.boundedTo(free.size()));
    }
}

} // namespace
