// Protocol levels from hardware ids and the configuration of the generations' ids.
#include "usbcal/HardwareIds.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace velloran::usbcal;

namespace {

struct IdCase {
    const char* hardwareId;
    bool matches;
    int level; // 1 to 3 when it matches
    const char* revision;
};

int levelOf(const ProtocolInfo& p) {
    return p.sensor ? 3 : p.newProtocol ? 2 : 1;
}

class ProtocolLevel : public ::testing::TestWithParam<IdCase> {};

TEST_P(ProtocolLevel, FollowsFromTheHardwareId) {
    const IdCase& c = GetParam();
    const auto info = matchHardwareId(c.hardwareId, HardwareIds::testValues());
    ASSERT_EQ(info.has_value(), c.matches) << c.hardwareId;
    if (!info)
        return;
    EXPECT_EQ(levelOf(*info), c.level) << c.hardwareId;
    EXPECT_EQ(info->revision, c.revision) << c.hardwareId;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolLevel,
    ::testing::Values(
        // First generation stays at level 1 whatever its revision (and keeps no revision).
        IdCase{"usb\\vid_1e1a&pid_0c01&rev_0300", true, 1, ""},
        // Second generation: level 1 only for revision 0102.
        IdCase{"usb\\vid_1e1a&pid_0c02&rev_0102", true, 1, "0102"},
        IdCase{"usb\\vid_1e1a&pid_0c02&rev_0103", true, 2, "0103"},
        IdCase{"usb\\vid_1e1a&pid_0c02&rev_0900", true, 2, "0900"},
        // Third generation: sensors above revision 50 (read as decimal).
        IdCase{"usb\\vid_1e1a&pid_0c03&rev_0050", true, 2, "0050"},
        IdCase{"usb\\vid_1e1a&pid_0c03&rev_0051", true, 3, "0051"},
        IdCase{"usb\\vid_1e1a&pid_0c03&rev_0210", true, 3, "0210"},
        // A revision whose digits stop early counts its leading digits only.
        IdCase{"usb\\vid_1e1a&pid_0c03&rev_00a9", true, 2, "00a9"},
        // No "&rev_": level 1, whatever the generation.
        IdCase{"usb\\vid_1e1a&pid_0c03", true, 1, ""},
        IdCase{"usb\\vid_1e1a&pid_0c02", true, 1, ""},
        // An id at position 0 does not count; other ids do not match.
        IdCase{"vid_1e1a&pid_0c03&rev_0100", false, 0, ""},
        IdCase{"usb\\vid_1e1a&pid_0c04&rev_0100", false, 0, ""},
        IdCase{"usb\\vid_2e1a&pid_0c03&rev_0100", false, 0, ""}));

TEST(HardwareIds, ParsesThreeIdsInAnyCaseAndRefusesAnythingElse) {
    const auto ids = HardwareIds::parse("VID_ABCD&PID_0001,vid_abcd&pid_0002,vid_abcd&pid_0003");
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->generations[0], "vid_abcd&pid_0001");
    EXPECT_EQ(ids->generations[2], "vid_abcd&pid_0003");
    for (const char* bad :
         {"", "vid_abcd&pid_0001,vid_abcd&pid_0002",
          "vid_abcd&pid_0001,vid_abcd&pid_0002,vid_abcd&pid_0003,vid_abcd&pid_0004",
          "vid_abcd&pid_001,vid_abcd&pid_0002,vid_abcd&pid_0003",
          "vid_abcg&pid_0001,vid_abcd&pid_0002,vid_abcd&pid_0003"})
        EXPECT_FALSE(HardwareIds::parse(bad)) << bad;
}

TEST(HardwareIds, TheEnvironmentOverridesTheBuildsListOnlyWhenWellFormed) {
    ::setenv("VEXLINK_HARDWARE_IDS", "vid_0001&pid_0001,vid_0001&pid_0002,vid_0001&pid_0003", 1);
    EXPECT_EQ(HardwareIds::fromEnvironment().generations[1], "vid_0001&pid_0002");
    ::setenv("VEXLINK_HARDWARE_IDS", "nonsense", 1);
    EXPECT_EQ(HardwareIds::fromEnvironment().generations, HardwareIds::builtIn().generations);
    ::unsetenv("VEXLINK_HARDWARE_IDS");
    EXPECT_EQ(HardwareIds::fromEnvironment().generations, HardwareIds::builtIn().generations);
}

TEST(HardwareIds, TheBuildsListIsTheSettingInGenerationOrder) {
    // The setting as the build was configured with it.
    const std::string list = CALIBRATION_MODULE_IDS;
    const auto ids = HardwareIds::parse(list);
    ASSERT_TRUE(ids) << list;
    EXPECT_EQ(HardwareIds::builtIn().generations, ids->generations);
}

TEST(HardwareIds, ADeviceIsNamedByItsDescriptorIdsAsAnyGenerationsId) {
    const auto ids = *HardwareIds::parse("vid_1e1a&pid_0c01,vid_1e1a&pid_0c02,vid_abcd&pid_00ff");
    EXPECT_TRUE(ids.names(0x1E1A, 0x0C01));
    EXPECT_TRUE(ids.names(0x1E1A, 0x0C02));
    EXPECT_TRUE(ids.names(0xABCD, 0x00FF));
    EXPECT_FALSE(ids.names(0x1E1A, 0x0C03));
    EXPECT_FALSE(ids.names(0xABCD, 0x0C01));
}

} // namespace
