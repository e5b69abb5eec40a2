#pragma once
// The recent files of a method program's real window: an entry of a very long name keeps the
// File menu within the screen, tells the whole path and opens by it; Cancel at the save
// question leaves the list as it was, and only a file that cannot be opened leaves it.

#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/core/Application.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace recentwindow {

namespace op = velloran::op;

// Entry index of the open File menu shows the recent file path, of a very long name: its
// start and extension, its whole path as tips, and the menu no wider than half the screen.
inline void ExpectEntryWithinTheScreen(velloran::ui::MainFrame& frame, QMenu& fileMenu, int index,
                                       const std::string& path) {
    emit fileMenu.aboutToShow();
    QAction* entry = frame.MenuAction(velloran::ui::kFileMruFirst + index);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isVisible());
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string extension = std::filesystem::path(path).extension().string();
    const QString text = entry->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("&%1 ").arg(index + 1) +
                                QString::fromStdString(name.substr(0, 6))))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromStdString(extension))) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    EXPECT_EQ(entry->statusTip().toStdString(), path);
    EXPECT_EQ(entry->toolTip().toStdString(), path);
    const QScreen* screen = frame.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_LE(fileMenu.sizeHint().width(), screen->availableGeometry().width() / 2)
        << "a screen of " << screen->availableGeometry().width() << " pixels";
}

// existing: a file the window opens, of a very long name; current: the document's file, some
// other one; missing: a file that is not there.
inline void ExpectRecentFileEntries(velloran::ui::Application& files,
                                    velloran::ui::MainFrame& frame, QMenu& fileMenu,
                                    const std::string& existing, const std::string& current,
                                    const std::string& missing) {
    velloran::ui::RecentFileList& recent = files.RecentFiles();
    recent.Clear();
    recent.Add(existing);
    recent.Add(missing);
    const std::vector<std::string> listed{missing, existing};
    ASSERT_EQ(recent.Entries(), listed);
    ExpectEntryWithinTheScreen(frame, fileMenu, 1, existing);
    EXPECT_EQ(frame.MenuAction(velloran::ui::kFileMruFirst)->text().toStdString(),
              "&1 " + std::filesystem::path(missing).filename().string());
    QAction* entry = frame.MenuAction(velloran::ui::kFileMruFirst + 1);
    ASSERT_NE(entry, nullptr);

    op::ScriptedOperator scripted;
    op::ScopedOperator use(scripted);
    files.GetDocument()->SetModifiedFlag(true);
    scripted.AnswerMessage(op::kAnswerCancel);
    entry->trigger();
    ASSERT_EQ(scripted.Messages().size(), 1u);
    EXPECT_EQ(scripted.Messages()[0].text, "Save changes to " + current + "?");
    EXPECT_EQ(recent.Entries(), listed);
    EXPECT_EQ(files.GetDocument()->GetPathName(), current);
    scripted.AnswerMessage(op::kAnswerNo);
    entry->trigger(); // by its whole path, whatever the entry shows
    EXPECT_EQ(files.GetDocument()->GetPathName(), existing);
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{existing, missing}));

    emit fileMenu.aboutToShow();
    frame.MenuAction(velloran::ui::kFileMruFirst + 1)->trigger(); // the missing one
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{existing}));
    EXPECT_EQ(files.GetDocument()->GetPathName(), existing);
}

// A name long enough to make any menu wider than a screen.
inline std::string LongFileName(const std::string& extension) {
    return "sample-" + std::string(200, 'm') + "-end" + extension;
}

} // namespace recentwindow
