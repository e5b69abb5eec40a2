#include "app/update/ListingScan.h"

#include <gtest/gtest.h>

using namespace velloran::update;

TEST(ListingScan, TheGreatestYearFolderWins) {
    EXPECT_EQ(NewestYearFolder("<a href=\"v2016/\">v2016</a> <a href=\"v2018/\">v2018</a> "
                               "<a href=\"v2017/\">v2017</a>"),
              "v2018");
    EXPECT_EQ(NewestYearFolder("v1999 2018 V2019 v21"), "");
    EXPECT_EQ(NewestYearFolder(""), "");
}

TEST(ListingScan, TheNewestPackageByItsVersionNumbers) {
    EXPECT_EQ(NewestInstallerName("Corvane_Q7360R_9.1.0.deb Corvane_Q7360R_10.0.0.deb"),
              "Corvane_Q7360R_10.0.0.deb");
    EXPECT_EQ(NewestInstallerName("Corvane_Q7360R_6.1.9.deb Corvane_Q7360R_6.1.10.deb "
                                  "Corvane_Q7360R_6.1.2.deb"),
              "Corvane_Q7360R_6.1.10.deb");
    // Windows installers and other products are no packages of this suite.
    EXPECT_EQ(NewestInstallerName("Corvane_Q7360R_9.9.9.exe Corvane_Q7361R_9.9.9.deb "
                                  "Corvane_Q7360R_9.9.deb"),
              "");
}

TEST(ListingScan, VersionOfAPackageName) {
    EXPECT_EQ(VersionOfInstaller("Corvane_Q7360R_6.1.10.deb"), "6.1.10");
    EXPECT_EQ(VersionOfInstaller("Corvane_Q7360R.deb"), "");
}
