#include "platform/registry/Profile.h"

#include "tests/platform/registry/TempDir.h"

#include <gtest/gtest.h>

using namespace velloran::registry;

TEST(Profile, SectionsLieUnderTheProgramsKey) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    Profile vudo = Profile::forProgram("Vudo", store);
    EXPECT_EQ(vudo.sectionKey("Preferences"), "Software\\Corvane\\Velloran\\Vudo\\Preferences");
    Profile module("Brisdel", "Brisdel Technologies Lumex", store);
    EXPECT_EQ(module.sectionKey("Preferences"),
              "Software\\Brisdel\\Brisdel Technologies Lumex\\Preferences");

    ASSERT_EQ(module.writeInt("Preferences", "TimeOut", 250000), Status::Ok);
    std::uint32_t raw = 0;
    ASSERT_EQ(store.getDword("Software\\Brisdel\\Brisdel Technologies Lumex\\Preferences",
                             "TimeOut", raw),
              Status::Ok);
    EXPECT_EQ(raw, 250000u);
}

TEST(Profile, ReadsFallBackOnMissingOrOtherType) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    Profile p = Profile::forProgram("Vudo", store);
    ASSERT_EQ(p.writeInt("Preferences", "Offline", -1), Status::Ok);
    ASSERT_EQ(p.writeString("Preferences", "Name", "a \"b\"\n"), Status::Ok);
    ASSERT_EQ(p.writeBinary("Preferences", "Bar", {9, 8}), Status::Ok);

    EXPECT_EQ(p.getInt("Preferences", "Offline", 0), -1);
    EXPECT_EQ(p.getInt("Preferences", "Missing", 42), 42);
    EXPECT_EQ(p.getInt("Preferences", "Name", 42), 42);
    EXPECT_EQ(p.getInt("NoSection", "Offline", 3), 3);
    EXPECT_EQ(p.getString("Preferences", "Name", "x"), "a \"b\"\n");
    EXPECT_EQ(p.getString("Preferences", "Offline", "x"), "x");
    std::vector<std::uint8_t> bytes{1};
    EXPECT_FALSE(p.getBinary("Preferences", "Name", bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>{1});
    EXPECT_TRUE(p.getBinary("Preferences", "Bar", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{9, 8}));
}
