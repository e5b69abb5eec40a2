#include "platform/ui/core/DocTemplate.h"
#include "platform/ui/core/Document.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/Profile.h"
#include "platform/ui/core/RecentFileList.h"
#include "platform/ui/core/RegistryProfile.h"
#include "platform/ui/core/StringTable.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace velloran::ui;

TEST(StringTable, LoadsByNumberAndSplitsCommandStrings) {
    StringTable strings{{57344, "Transmission Vudo And Free Space Method"},
                        {32784, "Autoscale the active chart\nAutoscale"},
                        {32812, "Set verticle axis"}};
    EXPECT_EQ(strings.Load(57344), "Transmission Vudo And Free Space Method");
    EXPECT_EQ(strings.Load(1), "");
    EXPECT_EQ(strings.Prompt(32784), "Autoscale the active chart");
    EXPECT_EQ(strings.ToolTip(32784), "Autoscale");
    EXPECT_EQ(strings.Prompt(32812), "Set verticle axis");
    EXPECT_EQ(strings.ToolTip(32812), "");
    strings.Merge(StringTable{{1, "one"}, {32812, "x"}});
    EXPECT_EQ(strings.Load(1), "one");
    EXPECT_EQ(strings.Load(32812), "x");
}

TEST(DocTemplate, ParsesTheSevenFieldsAndBuildsTheFilter) {
    const DocTemplate t = DocTemplate::Parse(
        "Transmission Vudo\n\nTransmission Vudo Setup\nTransmission Vudo Setup Files "
        "(*.tst)\n.tst\nDadu.Dadavivu\nDadu.Dadavivu");
    EXPECT_EQ(t.windowTitle, "Transmission Vudo");
    EXPECT_EQ(t.docName, "");
    EXPECT_EQ(t.fileNewName, "Transmission Vudo Setup");
    EXPECT_EQ(t.filterName, "Transmission Vudo Setup Files (*.tst)");
    EXPECT_EQ(t.filterExt, ".tst");
    EXPECT_EQ(t.fileTypeId, "Dadu.Dadavivu");
    EXPECT_EQ(t.fileTypeName, "Dadu.Dadavivu");
    EXPECT_EQ(t.DefaultTitle(), "Untitled");
    EXPECT_EQ(t.FileFilter(), "Transmission Vudo Setup Files (*.tst)|*.tst|All Files (*.*)|*.*||");
    EXPECT_EQ(DocTemplate::Parse("A").FileFilter(), "All Files (*.*)|*.*||");
}

TEST(RecentFileList, KeepsEightNewestWithoutDuplicatesAndRoundTripsThroughTheProfile) {
    RecentFileList list;
    for (int i = 1; i <= 10; ++i) {
        list.Add("/data/f" + std::to_string(i) + ".tst");
    }
    list.Add("/data/f5.tst"); // moves to the front
    list.Add("");
    ASSERT_EQ(list.Entries().size(), 8u);
    EXPECT_EQ(list.Entries()[0], "/data/f5.tst");
    EXPECT_EQ(list.Entries()[1], "/data/f10.tst");
    EXPECT_EQ(list.Entries()[6], "/data/f4.tst"); // f5 left a gap that closed
    EXPECT_EQ(list.Entries()[7], "/data/f3.tst");
    EXPECT_EQ(list.PathOf(57616), "/data/f5.tst");
    EXPECT_EQ(list.PathOf(57623), "/data/f3.tst");
    EXPECT_EQ(list.PathOf(57624), "");
    EXPECT_EQ(list.PathOf(100), "");
    EXPECT_EQ(list.MenuText(0), "&1 f5.tst");

    MemoryProfile profile;
    profile.WriteString("Recent File List", "File8", "stale");
    list.Remove(7);
    list.Save(profile);
    EXPECT_FALSE(profile.ReadString("Recent File List", "File8").has_value());
    RecentFileList again;
    again.Load(profile);
    EXPECT_EQ(again.Entries(), list.Entries());

    RecentFileList amp;
    amp.Add("/x/a&b.tst");
    EXPECT_EQ(amp.MenuText(0), "&1 a&&b.tst");
}

TEST(Profile, TellsIntegersAndStringsApart) {
    MemoryProfile profile;
    profile.WriteString("Preferences", "OperatorMode", "1");
    EXPECT_FALSE(profile.ReadInt("Preferences", "OperatorMode").has_value());
    EXPECT_EQ(profile.GetInt("Preferences", "OperatorMode", 0), 0);
    profile.WriteInt("Preferences", "OperatorMode", 1);
    EXPECT_EQ(profile.GetInt("Preferences", "OperatorMode", 0), 1);
    EXPECT_FALSE(profile.ReadString("Preferences", "OperatorMode").has_value());
    EXPECT_TRUE(profile.Remove("Preferences", "OperatorMode"));
    EXPECT_FALSE(profile.Remove("Preferences", "OperatorMode"));
}

TEST(FileDialog, ParsesClassicFiltersAndMatchesPatterns) {
    const auto filters = ParseFilter("PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "PRN Files (*.prn)");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.prn"}));
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));

    const auto multi = ParseFilter("Data (*.prn;*.csv)|*.prn; *.csv|");
    ASSERT_EQ(multi.size(), 1u);
    EXPECT_EQ(multi[0].patterns, (std::vector<std::string>{"*.prn", "*.csv"}));
    EXPECT_TRUE(ParseFilter("").empty());
    EXPECT_EQ(ParseFilter("s2p (*.s2p)").size(), 1u);

    struct Case {
        const char* name;
        bool prn;
        bool all;
    } cases[] = {{"a.prn", true, true},  {"A.PRN", true, true}, {"a.prn.bak", false, true},
                 {"noext", false, true}, {".prn", true, true},  {"a.pr", false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesFilter(filters[0], c.name), c.prn) << c.name;
        EXPECT_EQ(MatchesFilter(filters[1], c.name), c.all) << c.name;
    }
}

TEST(FileDialog, DefaultExtensionAndScriptedChooser) {
    EXPECT_EQ(WithDefaultExtension("/d/x", "prn"), "/d/x.prn");
    EXPECT_EQ(WithDefaultExtension("/d.v/x", "prn"), "/d.v/x.prn");
    EXPECT_EQ(WithDefaultExtension("/d/x.csv", "prn"), "/d/x.csv");
    EXPECT_EQ(WithDefaultExtension("/d/x", ""), "/d/x");

    EXPECT_FALSE(CurrentFileChooser().Choose({}).has_value());
    ScriptedFileChooser chooser;
    ScopedFileChooser use(chooser);
    chooser.Answer(std::string("/tmp/a.prn"));
    FileRequest request;
    request.filter = "PRN Files (*.prn)|*.prn||";
    EXPECT_EQ(CurrentFileChooser().Choose(request), std::optional<std::string>("/tmp/a.prn"));
    EXPECT_FALSE(CurrentFileChooser().Choose(request).has_value());
    ASSERT_EQ(chooser.Requests().size(), 2u);
    EXPECT_EQ(chooser.Requests()[0].filter, request.filter);
}

TEST(Document, TitlePathAndModifiedFlag) {
    struct CountingView : View {
        int updates = 0;
        void OnUpdate(View*, long) override { ++updates; }
    } a, b;
    Document doc("Untitled");
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    doc.SetPathName("/home/op/setups/run 1.tst");
    EXPECT_EQ(doc.GetTitle(), "run 1.tst");
    EXPECT_EQ(doc.GetPathName(), "/home/op/setups/run 1.tst");
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_FALSE(doc.IsModified());

    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(&a);
    EXPECT_EQ(doc.FirstView(), &a);
    doc.UpdateAllViews(&a);
    EXPECT_EQ(a.updates, 0);
    EXPECT_EQ(b.updates, 1);
    doc.RemoveView(&a);
    doc.UpdateAllViews(nullptr);
    EXPECT_EQ(a.updates, 0);
    EXPECT_EQ(b.updates, 2);
}

} // namespace

namespace {

TEST(RegistryProfile, KeepsTypedValuesInTheSettingsStore) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velloran-profile-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    velloran::registry::Store store(dir / "registry.txt");
    velloran::ui::RegistryProfile profile(
        velloran::registry::Profile("Corvane\\Velloran", "Vudo", store));
    EXPECT_FALSE(profile.ReadInt("Preferences", "OperatorMode").has_value());
    EXPECT_TRUE(profile.WriteInt("Preferences", "OperatorMode", 1));
    EXPECT_TRUE(profile.WriteString("Recent File List", "File1", "/s/a.tst"));
    // Read back through a second profile on the same store, as another process would.
    velloran::ui::RegistryProfile again(
        velloran::registry::Profile("Corvane\\Velloran", "Vudo", store));
    EXPECT_EQ(again.ReadInt("Preferences", "OperatorMode"), std::optional<int>(1));
    EXPECT_FALSE(again.ReadString("Preferences", "OperatorMode").has_value());
    EXPECT_EQ(again.ReadString("Recent File List", "File1"),
              std::optional<std::string>("/s/a.tst"));
    EXPECT_FALSE(again.ReadInt("Recent File List", "File1").has_value());
    std::string raw;
    EXPECT_EQ(store.getString("Software\\Corvane\\Velloran\\Vudo\\Recent File List", "File1", raw),
              velloran::registry::Status::Ok);
    EXPECT_EQ(raw, "/s/a.tst");
    EXPECT_TRUE(again.Remove("Recent File List", "File1"));
    EXPECT_FALSE(profile.ReadString("Recent File List", "File1").has_value());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
