#include "launcher/core/MethodChoice.h"

#include "launcher/core/MethodTable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace velloran::launcher;
namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {"Transmission Vudo And Free Space Method", "Dera Reflectivity Method",
                              "Resonant Cavity Method", "Coaxial Vovur Method"};

// A launcher folder holding some of the methods' programs, a fresh profile and the caller's
// variables set or unset.
class Choice : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("velloran-launcher-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
        unsetenv("TamrixOptionRunning");
        unsetenv("TamrixIgnoreDefault");
    }
    void TearDown() override {
        fs::remove_all(folder_);
        unsetenv("TamrixOptionRunning");
        unsetenv("TamrixIgnoreDefault");
    }
    void Install(const char* program) const { std::ofstream(folder_ / program) << "#!/bin/sh\n"; }
    std::string Folder() const { return folder_.string() + "/"; }

    fs::path folder_;
    velloran::ui::MemoryProfile profile_;
};

} // namespace

TEST_F(Choice, NamesIndexesAndTexts) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MethodChoice::GetOptionName(i), kNames[i]);
        EXPECT_EQ(MethodChoice::GetOptionIndex(kNames[i]), i);
    }
    EXPECT_EQ(MethodChoice::GetOptionName(4), "Not Supported");
    EXPECT_EQ(MethodChoice::GetOptionName(-1), "Not Supported");
    EXPECT_EQ(MethodChoice::GetOptionIndex("dera reflectivity method"), 4);
    EXPECT_EQ(MethodChoice::GetOptionIndex(""), 4);
    EXPECT_EQ(MethodChoice::GetOptionFromText("Dera Reflectivity Method [Uninstalled]"),
              "Dera Reflectivity Method");
    EXPECT_EQ(MethodChoice::GetOptionFromText("nothing"), "");
    EXPECT_EQ(MethodChoice::GetDescription("Resonant Cavity Method"),
              "Description:\r\nResonant cavities are high Q structures that resonate at certain "
              "frequencies. A sample of the material affects the center frequency and Q factor "
              "of the cavity. The permittivity can be calculated from these parameters.");
    EXPECT_EQ(MethodChoice::GetDescription("Not Supported"), "");
}

TEST_F(Choice, APathOnlyForAProgramThatIsThere) {
    Install("dera");
    MethodChoice choice(profile_, Folder());
    EXPECT_EQ(choice.GetOptionPath(1), Folder() + "dera");
    EXPECT_EQ(choice.GetOptionPath(0), "");
    EXPECT_EQ(choice.GetOptionPath(4), "");
    EXPECT_EQ(choice.GetOptionPath(17), "");
}

TEST_F(Choice, TheCallersVariablesAreReadOnceAndExactly) {
    struct Case {
        const char* running; // nullptr: unset
        const char* ignore;
        std::string expectRunning;
        bool expectIgnore;
    };
    const std::string longTitle(200, 'x');
    const std::string longestTitle(199, 'x');
    const Case cases[] = {
        {nullptr, nullptr, "", false},
        {"Coaxial Vovur Method", "YES", "Coaxial Vovur Method", true},
        {"Coaxial Vovur Method", "yes", "Coaxial Vovur Method", false},
        {"", "Yes", "", false},
        {longTitle.c_str(), "YES ", "", false},
        {longestTitle.c_str(), "YES", longestTitle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectRunning.size());
        c.running ? setenv("TamrixOptionRunning", c.running, 1) : unsetenv("TamrixOptionRunning");
        c.ignore ? setenv("TamrixIgnoreDefault", c.ignore, 1) : unsetenv("TamrixIgnoreDefault");
        MethodChoice choice(profile_, Folder());
        EXPECT_EQ(choice.GetRunningOption(), c.expectRunning);
        EXPECT_EQ(choice.IsIgnoreDefault(), c.expectIgnore);
        // Kept for the dialog's life.
        setenv("TamrixOptionRunning", "Dera Reflectivity Method", 1);
        setenv("TamrixIgnoreDefault", c.expectIgnore ? "no" : "YES", 1);
        EXPECT_EQ(choice.GetRunningOption(), c.expectRunning);
        EXPECT_EQ(choice.IsIgnoreDefault(), c.expectIgnore);
    }
}

TEST_F(Choice, OnlyExactlyNoTurnsTheDialogOff) {
    MethodChoice choice(profile_, Folder());
    EXPECT_TRUE(choice.IsShowAtStartup());
    for (const char* value : {"yes", "No", "NO", "", "no "}) {
        profile_.WriteString("Settings", "ShowAtStartup", value);
        EXPECT_TRUE(choice.IsShowAtStartup()) << value;
    }
    choice.SetShowAtStartup(false);
    EXPECT_EQ(profile_.GetString("Settings", "ShowAtStartup"), "no");
    EXPECT_FALSE(choice.IsShowAtStartup());
    choice.SetShowAtStartup(true);
    EXPECT_EQ(profile_.GetString("Settings", "ShowAtStartup"), "yes");
}

TEST_F(Choice, TheListLeavesOutTheCallerAndMarksMissingPrograms) {
    Install("vudo");
    Install("cavity");
    setenv("TamrixOptionRunning", "Coaxial Vovur Method", 1);
    MethodChoice choice(profile_, Folder());
    const std::vector<ListEntry> entries = choice.ListEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, kNames[0]);
    EXPECT_TRUE(entries[0].installed);
    EXPECT_EQ(entries[1].text, std::string(kNames[1]) + " [Uninstalled]");
    EXPECT_FALSE(entries[1].installed);
    EXPECT_EQ(entries[2].text, kNames[2]);
    EXPECT_TRUE(entries[2].installed);
}

TEST_F(Choice, AllMissingAndNoCallerListsFourGreyEntries) {
    setenv("TamrixOptionRunning", "Some Other Program", 1);
    MethodChoice choice(profile_, Folder());
    const std::vector<ListEntry> entries = choice.ListEntries();
    ASSERT_EQ(entries.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].text, std::string(kNames[i]) + " [Uninstalled]");
        EXPECT_FALSE(entries[i].installed);
    }
}

TEST_F(Choice, TheRememberedMethodStartsOnlyWhenTheDialogIsOffAndNobodyAsked) {
    // The program is a script that leaves a mark, so a start is seen.
    const fs::path mark = folder_ / "started";
    { std::ofstream(folder_ / "dera") << "#!/bin/sh\ntouch '" << mark.string() << "'\n"; }
    fs::permissions(folder_ / "dera", fs::perms::owner_all);
    struct Case {
        const char* name;
        const char* show;
        const char* option;
        const char* ignore;
        bool starts;
    };
    const Case cases[] = {
        {"dialog off", "no", "Dera Reflectivity Method", nullptr, true},
        {"dialog on", "yes", "Dera Reflectivity Method", nullptr, false},
        {"asked by an application", "no", "Dera Reflectivity Method", "YES", false},
        {"program missing", "no", "Resonant Cavity Method", nullptr, false},
        {"no remembered method", "no", "", nullptr, false},
        {"remembered text names no method", "no", "Dera", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(mark);
        velloran::ui::MemoryProfile profile;
        profile.WriteString("Settings", "ShowAtStartup", c.show);
        profile.WriteString("Settings", "DefaultOption", c.option);
        c.ignore ? setenv("TamrixIgnoreDefault", c.ignore, 1) : unsetenv("TamrixIgnoreDefault");
        MethodChoice choice(profile, Folder());
        EXPECT_EQ(choice.AutoStart(), c.starts);
        if (c.starts) {
            for (int i = 0; i < 500 && !fs::exists(mark); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_EQ(fs::exists(mark), c.starts);
        EXPECT_EQ(profile.GetString("Settings", "DefaultOption"), c.option);
    }
}

TEST_F(Choice, AProgramThatCannotRunIsNotStarted) {
    Install("vovur"); // not executable
    MethodChoice choice(profile_, Folder());
    EXPECT_FALSE(choice.StartOption("Coaxial Vovur Method"));
    EXPECT_FALSE(choice.StartOption("Coaxial Vovur Method [Uninstalled]") &&
                 choice.GetOptionPath(3).empty());
    EXPECT_FALSE(choice.StartOption("no method"));
}
