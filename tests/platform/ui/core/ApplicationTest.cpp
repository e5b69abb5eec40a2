#include "platform/ui/core/Application.h"

#include "platform/operator/CallOperator.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/FileDialog.h"

#include <gtest/gtest.h>

namespace {

using namespace velloran;
using namespace velloran::ui;

// A document that refuses data files as its own file, as the applications do with ".prn".
class SetupDoc : public Document {
public:
    std::vector<std::string> opened, saved;
    bool saveFails = false;
    bool OnOpenDocument(const std::string& path) override {
        opened.push_back(path);
        return path.find(".prn") == std::string::npos && path.find("missing") == std::string::npos;
    }
    bool OnSaveDocument(const std::string& path) override {
        saved.push_back(path);
        return !saveFails;
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest()
        : app(DocTemplate::Parse("Transmission Vudo\n\nTransmission Vudo Setup\nTransmission "
                                 "Vudo Setup Files (*.tst)\n.tst\nDadu.Dadavivu\nDadu.Dadavivu"),
              profile),
          useOp(op), useFiles(files) {
        app.SetDocument(&doc);
        router.AddTarget(&app);
    }
    MemoryProfile profile;
    Application app;
    SetupDoc doc;
    CommandRouter router;
    op::ScriptedOperator op;
    op::ScopedOperator useOp;
    ScriptedFileChooser files;
    ScopedFileChooser useFiles;
};

TEST_F(ApplicationTest, OpenMakesTheFileTheDocumentsButADataFileLeavesPathAndListAlone) {
    files.Answer(std::string("/s/run.tst"));
    EXPECT_TRUE(router.Execute(kFileOpen));
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].filter,
              "Transmission Vudo Setup Files (*.tst)|*.tst|All Files (*.*)|*.*||");
    EXPECT_EQ(doc.GetPathName(), "/s/run.tst");
    EXPECT_EQ(doc.GetTitle(), "run.tst");
    EXPECT_EQ(app.RecentFiles().Entries(), (std::vector<std::string>{"/s/run.tst"}));

    EXPECT_FALSE(app.OpenDocumentFile("/s/data.prn"));
    EXPECT_EQ(doc.opened.back(), "/s/data.prn");
    EXPECT_EQ(doc.GetPathName(), "/s/run.tst");
    EXPECT_EQ(app.RecentFiles().Entries().size(), 1u);
}

TEST_F(ApplicationTest, SaveQuestionDecidesWhetherNewGoesOn) {
    struct Case {
        int answer;
        bool saveFails;
        bool renewed;
        size_t saves;
    } cases[] = {{op::kAnswerNo, false, true, 0},
                 {op::kAnswerCancel, false, false, 0},
                 {op::kAnswerYes, false, true, 1},
                 {op::kAnswerYes, true, false, 1}};
    for (const Case& c : cases) {
        doc.saved.clear();
        doc.saveFails = c.saveFails;
        doc.SetPathName("/s/a.tst");
        doc.SetModifiedFlag(true);
        op.AnswerMessage(c.answer);
        router.Execute(kFileNew);
        EXPECT_EQ(doc.GetPathName().empty(), c.renewed) << c.answer;
        EXPECT_EQ(doc.saved.size(), c.saves) << c.answer;
    }
    ASSERT_EQ(op.Messages().size(), 4u);
    EXPECT_EQ(op.Messages()[0].text, "Save changes to /s/a.tst?");
    EXPECT_EQ(op.Messages()[0].caption, "Transmission Vudo");
    EXPECT_EQ(op.Messages()[0].style & op::kButtonMask, op::kYesNoCancel);
    // Unmodified: no question (the failed save above left the flag set).
    doc.SetModifiedFlag(false);
    router.Execute(kFileNew);
    EXPECT_EQ(op.Messages().size(), 4u);
}

TEST_F(ApplicationTest, SaveAsAsksForAPathAndAppendsTheExtension) {
    files.Answer(std::string("/s/new setup"));
    EXPECT_TRUE(router.Execute(kFileSave)); // no path yet: asks
    EXPECT_EQ(doc.saved, (std::vector<std::string>{"/s/new setup.tst"}));
    EXPECT_EQ(doc.GetPathName(), "/s/new setup.tst");
    EXPECT_FALSE(files.Requests()[0].open);
    router.Execute(kFileSave); // has a path: no dialog
    EXPECT_EQ(files.Requests().size(), 1u);
    router.Execute(kFileSaveAs); // cancelled: nothing saved
    EXPECT_EQ(doc.saved.size(), 2u);
}

TEST_F(ApplicationTest, RecentFileCommandsOpenShowAndDropEntries) {
    profile.WriteString("Recent File List", "File1", "/s/b.tst");
    profile.WriteString("Recent File List", "File2", "/s/missing.tst");
    app.LoadStdProfileSettings(8);
    ASSERT_EQ(app.RecentFiles().Entries().size(), 2u);

    CommandUi first = router.Query(kFileMruFirst);
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_EQ(first.Text(), std::optional<std::string>("&1 b.tst"));
    CommandUi third = router.Query(kFileMruFirst + 2);
    EXPECT_FALSE(third.IsVisible());

    router.Execute(kFileMruFirst + 1); // fails to open: leaves the list
    EXPECT_EQ(app.RecentFiles().Entries(), (std::vector<std::string>{"/s/b.tst"}));
    router.Execute(kFileMruFirst);
    EXPECT_EQ(doc.GetPathName(), "/s/b.tst");

    app.RecentFiles().Clear();
    CommandUi empty = router.Query(kFileMruFirst);
    EXPECT_FALSE(empty.IsEnabled());
    EXPECT_EQ(empty.Text(), std::optional<std::string>("Recent File"));
    app.SaveStdProfileSettings();
    EXPECT_FALSE(profile.ReadString("Recent File List", "File1").has_value());
}

TEST_F(ApplicationTest, ARecentFileLeavesTheListOnlyWhenItCannotBeOpened) {
    // The save question that keeps the document (Cancel, or Yes with a save that fails) is no
    // failure of the file: the entry stays where it was.
    struct Case {
        int answer;
        bool saveFails;
        const char* path; // the document's afterwards
        std::vector<std::string> list;
    } cases[] = {
        {op::kAnswerCancel, false, "/s/a.tst", {"/s/b.tst", "/s/a.tst"}},
        {op::kAnswerYes, true, "/s/a.tst", {"/s/b.tst", "/s/a.tst"}},
        {op::kAnswerNo, false, "/s/b.tst", {"/s/b.tst", "/s/a.tst"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        app.RecentFiles().Clear();
        app.RecentFiles().Add("/s/a.tst");
        app.RecentFiles().Add("/s/b.tst");
        doc.SetPathName("/s/a.tst");
        doc.saveFails = c.saveFails;
        doc.SetModifiedFlag(true);
        op.AnswerMessage(c.answer);
        router.Execute(kFileMruFirst); // "/s/b.tst"
        EXPECT_EQ(doc.GetPathName(), c.path);
        EXPECT_EQ(app.RecentFiles().Entries(), c.list);
    }
    EXPECT_EQ(op.Messages().size(), 3u);

    // The entry's tip is its whole path; the empty list's placeholder has its own prompt.
    CommandUi entry = router.Query(kFileMruFirst + 1);
    EXPECT_EQ(entry.Tip(), std::optional<std::string>("/s/a.tst"));
    app.RecentFiles().Clear();
    EXPECT_EQ(router.Query(kFileMruFirst).Tip(), std::optional<std::string>(""));
}

TEST_F(ApplicationTest, AFileHandedOverByTheOperatorAsksTheSaveQuestionAsOpenDoes) {
    // A second start's hand-over is the operator's own request: "Save changes?" is theirs to
    // answer; Yes saves first, an untitled document asking for its file name.
    struct Case {
        const char* path;
        int answer;
        bool opens;
        std::vector<std::string> saved;
    } cases[] = {
        {"/s/mine.tst", op::kAnswerCancel, false, {}},
        {"/s/mine.tst", op::kAnswerNo, true, {}},
        {"/s/mine.tst", op::kAnswerYes, true, {"/s/mine.tst"}},
        {"", op::kAnswerYes, true, {"/s/chosen.tst"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.answer));
        doc.saved.clear();
        doc.SetPathName(c.path);
        doc.SetTitle("Untitled");
        doc.SetModifiedFlag(true);
        op.AnswerMessage(c.answer);
        files.Answer(std::string("/s/chosen.tst"));
        const std::size_t asked = op.Messages().size();
        std::string notes;
        bool opened = false;
        {
            op::CallOperator call(op::CallOperator::Asked::TheOperator);
            opened = app.OpenDocumentFile("/s/other.tst");
            notes = call.Text();
        }
        EXPECT_EQ(opened, c.opens);
        ASSERT_EQ(op.Messages().size(), asked + 1);
        EXPECT_EQ(op.Messages().back().text,
                  std::string("Save changes to ") + (*c.path ? c.path : "Untitled") + "?");
        EXPECT_EQ(op.Messages().back().style & op::kButtonMask, op::kYesNoCancel);
        EXPECT_EQ(doc.saved, c.saved);
        EXPECT_EQ(doc.GetPathName(), c.opens ? "/s/other.tst" : c.path);
        EXPECT_EQ(notes, "");
    }
}

TEST_F(ApplicationTest, ExitAsksFirstThenQuits) {
    int quits = 0;
    app.SetQuitHandler([&] { ++quits; });
    doc.SetModifiedFlag(true);
    op.AnswerMessage(op::kAnswerCancel);
    router.Execute(kAppExit);
    EXPECT_EQ(quits, 0);
    op.AnswerMessage(op::kAnswerNo);
    router.Execute(kAppExit);
    EXPECT_EQ(quits, 1);
}

TEST_F(ApplicationTest, ACallFromAnotherProgramNeitherSavesNorDiscardsTheOperatorsWork) {
    // Nobody answers "Save changes?" during a call: a titled document is not saved over, an
    // untitled one asks for no file, and neither is replaced; the reason is in the answer.
    struct Case {
        const char* path;
        const char* named;
    } cases[] = {{"/s/mine.tst", "/s/mine.tst has changes that are not saved"},
                 {"", "Untitled has changes that are not saved"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        doc.opened.clear();
        doc.saved.clear();
        doc.SetPathName(c.path);
        if (*c.path == 0) {
            doc.SetTitle("Untitled");
        }
        doc.SetModifiedFlag(true);
        std::string notes;
        {
            op::CallOperator call;
            EXPECT_FALSE(app.OpenDocumentFile("/s/other.tst"));
            notes = call.Text();
        }
        EXPECT_NE(notes.find(c.named), std::string::npos) << notes;
        EXPECT_TRUE(doc.saved.empty());
        EXPECT_TRUE(doc.opened.empty());
        EXPECT_TRUE(files.Requests().empty());
        EXPECT_TRUE(op.Messages().empty());
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetPathName(), c.path);
    }
    // Saved first, the document opens the other file as asked.
    doc.SetModifiedFlag(false);
    {
        op::CallOperator call;
        EXPECT_TRUE(app.OpenDocumentFile("/s/other.tst"));
    }
    EXPECT_EQ(doc.GetPathName(), "/s/other.tst");
}

TEST_F(ApplicationTest, SavingAnUntitledDocumentDuringACallIsRefusedWithItsCause) {
    doc.SetPathName("");
    doc.SetTitle("Untitled");
    doc.SetModifiedFlag(true);
    files.Answer(std::string("/s/chosen.tst"));
    std::string notes;
    {
        op::CallOperator call;
        EXPECT_FALSE(router.Execute(kFileSave) && !doc.IsModified());
        notes = call.Text();
    }
    EXPECT_NE(notes.find("Untitled has no file name, and choosing one needs the operator"),
              std::string::npos)
        << notes;
    EXPECT_TRUE(files.Requests().empty());
    EXPECT_TRUE(doc.saved.empty());
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
