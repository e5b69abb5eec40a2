/*
 * Pins down how version strings are ordered: by the numbers between the dots, with a missing
 * component counting as zero and a trailing letter ranking higher. The updater's question, whether
 * its own version is older, is checked on top of that order.
 */
#include "app/update/VersionOrder.h"

#include <gtest/gtest.h>

using velloran::update::CompareVersions;
using velloran::update::IsOlderVersion;

struct OrderCase {
    const char* a;
    const char* b;
    int order; // sign of a compared with b
};

TEST(VersionOrder, NumericComponentsDecide) {
    const OrderCase cases[] = {
        {"6.1.2", "6.1.2", 0},   {"6.1.2", "6.1.3", -1},
        {"6.1.2", "6.1", 1},     {"6.1.10", "6.1.9", 1},
        {"10.0.0", "9.1.0", 1},  {"9.1.0", "10.0.0", -1},
        {"6.1", "6.1.0", 0},     {"6.01.2", "6.1.2", 0},
        {"", "0.0.1", -1},       {"", "", 0},
        {"1.2.3", "1.2.3a", -1}, {"123456789012345678.0", "9.0", 1},
        {"2.0.0", "1.99.99", 1},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order);
        // Swapping the arguments must flip the sign, and the result must be exactly -1, 0 or 1.
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order);
    }
}

TEST(VersionOrder, OwnVersionOlderThanTheServersOnly) {
    EXPECT_FALSE(IsOlderVersion("6.1.2", "6.1.2"));
    EXPECT_TRUE(IsOlderVersion("6.1.2", "6.1.3"));
    // 6.1 counts as 6.1.0, which is below 6.1.2.
    EXPECT_FALSE(IsOlderVersion("6.1.2", "6.1"));
    EXPECT_FALSE(IsOlderVersion("6.1.10", "6.1.9"));
    EXPECT_TRUE(IsOlderVersion("6.1.9", "6.1.10"));
}
