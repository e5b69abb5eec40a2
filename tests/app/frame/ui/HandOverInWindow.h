#pragma once
// A second start of a method program (its own process, on a bus of the test's own) hands a
// file over to the program's real window while the window's document has changes. The window
// asks "Save changes to ...?" as File > Open asks: Yes saves and opens, No opens, Cancel keeps
// the document and the window says that nothing was opened.

#include "app/frame/ui/FrameApp.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Application.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/support/bus/TestBus.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace handoverwindow {

namespace op = velloran::op;

inline void ExpectHandOverAsksAsOpen(frame::FrameApp& app, const QString& program,
                                     const std::filesystem::path& dir,
                                     const std::string& extension) {
    velloran::testing::PrivateBus bus;
    ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
    ASSERT_EQ(app.RegisterAutomation(), velloran::automation::BusServer::Registration::Registered);
    velloran::ui::Application& files = app.App();
    velloran::ui::Document& document = *files.GetDocument();
    const std::string kept = (dir / ("kept" + extension)).string();
    const std::string handed = (dir / ("handed" + extension)).string();
    ASSERT_TRUE(files.DoSave(handed));
    const QString second = QString::fromStdString((dir / "second").string());
    std::filesystem::create_directories(dir / "second" / "config");
    const QProcessEnvironment env = bus.ProgramEnvironment(second, second + "/config");

    op::ScriptedOperator scripted;
    op::ScopedOperator use(scripted);
    struct Case {
        int answer;
        bool opens;
        bool saves; // the document's own file is written first
    } cases[] = {{op::kAnswerCancel, false, false},
                 {op::kAnswerNo, true, false},
                 {op::kAnswerYes, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(files.DoSave(kept));
        std::filesystem::remove(kept); // written again only by a Yes
        document.SetModifiedFlag(true);
        const std::size_t before = scripted.Messages().size();
        scripted.AnswerMessage(c.answer);
        QProcess start;
        start.setProcessEnvironment(env);
        start.start(program, {QString::fromStdString(handed)});
        ASSERT_TRUE(start.waitForStarted(10000));
        // The question and what follows it come in the one call that the second start posts.
        EXPECT_TRUE(velloran::ui::test::WaitUntil(
            [&] {
                return start.state() == QProcess::NotRunning && scripted.Messages().size() > before;
            },
            60000));
        EXPECT_EQ(start.exitCode(), 0);
        ASSERT_GT(scripted.Messages().size(), before);
        const op::ScriptedOperator::Message& asked = scripted.Messages()[before];
        EXPECT_EQ(asked.text, "Save changes to " + kept + "?");
        EXPECT_EQ(asked.caption, files.Template().windowTitle);
        EXPECT_EQ(asked.style & op::kButtonMask, op::kYesNoCancel);
        EXPECT_EQ(document.GetPathName(), c.opens ? handed : kept);
        EXPECT_EQ(std::filesystem::exists(kept), c.saves);
        if (!c.opens) {
            EXPECT_TRUE(document.IsModified());
            ASSERT_EQ(scripted.Messages().size(), before + 2);
            EXPECT_EQ(scripted.Messages()[before + 1].text, "Could not open the setup file.");
        }
    }
}

} // namespace handoverwindow
