// The document framework under a document of another method application: its own channel
// class, default setup file and command numbers.

#include "platform/ui/core/CommandUi.h"
#include "tests/app/frame/TrivialApplication.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace {

class RecordingWindow : public frame::NoFrameDocumentHost {
public:
    bool HasMainWindow() const override { return true; }
    void SetTopmost(bool on) override { topmost.push_back(on); }
    std::vector<bool> topmost;
};

class FrameDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("velloran-framedoc-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        doc = std::make_unique<trivial::Document>(profile, velloran::registry::Store(dir / "r.txt"),
                                                  &window);
        doc->SetDocumentsFolder(dir / "Documents");
    }
    void TearDown() override {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
    velloran::ui::MemoryProfile profile;
    RecordingWindow window;
    std::unique_ptr<trivial::Document> doc;
};

TEST_F(FrameDocumentTest, ChannelsComeThroughTheManagerOfItsOwnChannelClass) {
    ASSERT_EQ(doc->channels.GetChannelCount(), 1);
    const trivial::Channel* active = doc->channels.GetActiveChannel();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetDocument(), doc.get());
    EXPECT_EQ(active->frequencies.size(), 11U);
}

TEST_F(FrameDocumentTest, DefaultSetupIsItsOwnFileAndRoundTripsItsChannels) {
    const std::filesystem::path path = doc->DefaultSetupPath();
    EXPECT_EQ(path, dir / "Documents" / "Corvane Velloran" / "Data and Setup" / "trivial.dft");

    ASSERT_TRUE(doc->ExecuteCommand(trivial::kAddChannel));
    doc->channels.GetChannel(2)->points = 7;
    ASSERT_TRUE(doc->ExecuteCommand(trivial::kSaveAsDefault));
    ASSERT_TRUE(std::filesystem::exists(path));

    doc->ResetDocument();
    ASSERT_EQ(doc->channels.GetChannelCount(), 1);
    doc->LoadDefaultSetup();
    EXPECT_TRUE(doc->setupLoaded);
    ASSERT_EQ(doc->channels.GetChannelCount(), 2);
    EXPECT_EQ(doc->channels.GetChannel(2)->points, 7);
}

TEST_F(FrameDocumentTest, AnUnreadableDefaultSetupResetsTheDocument) {
    doc->ExecuteCommand(trivial::kAddChannel);
    std::ofstream(doc->DefaultSetupPath(), std::ios::binary) << "no";
    doc->LoadDefaultSetup();
    EXPECT_FALSE(doc->setupLoaded);
    EXPECT_EQ(doc->channels.GetChannelCount(), 1);
}

// The framework serves the preferences under the numbers this application gave it; a number
// that means something else in another application means nothing here.
TEST_F(FrameDocumentTest, PreferencesAnswerTheApplicationsOwnNumbers) {
    ASSERT_TRUE(doc->ExecuteCommand(trivial::kAlwaysOnTop));
    EXPECT_TRUE(doc->alwaysOnTop);
    EXPECT_EQ(profile.GetInt("Preferences", "AlwaysOnTop", 0), 1);
    EXPECT_EQ(window.topmost, std::vector<bool>{true});
    velloran::ui::CommandUi onTop(trivial::kAlwaysOnTop);
    EXPECT_EQ(doc->UpdateCommand(onTop), velloran::ui::UpdateResult::Updated);
    EXPECT_TRUE(onTop.CheckSet() && onTop.IsChecked());

    ASSERT_TRUE(doc->ExecuteCommand(trivial::kOperator));
    EXPECT_TRUE(doc->IsOperatorMode());

    struct Case {
        velloran::ui::CommandId id;
        const char* elsewhere;
    } const foreign[] = {{32786, "Default Scale"},
                         {33207, "Operator"},
                         {33197, "Always On Top"},
                         {32860, "Save as Default"},
                         {0, "no command"}};
    for (const Case& c : foreign) {
        EXPECT_FALSE(doc->ExecuteCommand(c.id)) << c.elsewhere;
        velloran::ui::CommandUi ui(c.id);
        EXPECT_EQ(doc->UpdateCommand(ui), velloran::ui::UpdateResult::NoHandler) << c.elsewhere;
    }
}

} // namespace

namespace {
// The trivial document with the hook an application sets for what the operator is told.
class ToldDocument : public trivial::Document {
public:
    using frame::CFrameDocument::FileHooks;
    using frame::CFrameDocument::SetFileHooks;
    using trivial::Document::Document;
};
} // namespace

// A named pipe opened as a setup file once blocked the program for ever: it is refused at
// once, as the default setup and as a file the operator opens, and the refusal is told.
TEST_F(FrameDocumentTest, ANamedPipeIsNoSetupFile) {
    std::filesystem::create_directories(doc->DefaultSetupPath().parent_path());
    ASSERT_EQ(::mkfifo(doc->DefaultSetupPath().c_str(), 0600), 0);
    doc->LoadDefaultSetup();
    EXPECT_FALSE(doc->setupLoaded);

    ToldDocument told_doc(profile, velloran::registry::Store(dir / "r.txt"), &window);
    std::vector<std::string> told;
    ToldDocument::FileHooks hooks;
    hooks.report = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            told.push_back(e.what());
        }
    };
    told_doc.SetFileHooks(hooks);
    const std::filesystem::path pipe = dir / "setup.tst";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(told_doc.OnOpenDocument(pipe.string()));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], pipe.string() + " is a named pipe, not a file");
    // A file that is not there is told as well, by its name.
    EXPECT_FALSE(told_doc.OnOpenDocument((dir / "none.tst").string()));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], (dir / "none.tst").string() + ": No such file or directory");
}
