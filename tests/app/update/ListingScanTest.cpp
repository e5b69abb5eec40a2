#include "app/update/ListingScan.h"

#include "app/update/VersionOrder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <string>
#include <vector>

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

namespace {
// The patterns the scan stands for, as regular expressions: a second way to the same answer,
// safe on the short texts it is given here.
std::vector<std::string> RegexMatches(const std::string& text, const char* pattern) {
    const std::regex re(pattern);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re);
         it != std::sregex_iterator(); ++it) {
        out.push_back(it->str());
    }
    return out;
}
} // namespace

// Random texts over the letters that matter: the scan finds what the regular expressions find.
TEST(ListingScan, FindsWhatTheRegularExpressionsFind) {
    const std::vector<std::string> pieces = {"v20", "v2", "0", "1", "9", ".", "deb", ".deb",
                                             "Corvane_Q7360R_", "Corvane_Q7360", "x", " ", "v"};
    std::mt19937 random(1234);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) {
            text += pieces[random() % pieces.size()];
        }
        std::string year;
        for (const std::string& m : RegexMatches(text, "v20[0-9][0-9]")) {
            year = std::max(year, m);
        }
        EXPECT_EQ(NewestYearFolder(text), year) << text;
        std::string name;
        for (const std::string& m :
             RegexMatches(text, "Corvane_Q7360R_[0-9]+\\.[0-9]+\\.[0-9]+\\.deb")) {
            if (name.empty() || CompareVersions(VersionOfInstaller(m), VersionOfInstaller(name)) > 0) {
                name = m;
            }
        }
        EXPECT_EQ(NewestInstallerName(text), name) << text;
        const std::vector<std::string> version = RegexMatches(text, "[0-9]+\\.[0-9]+\\.[0-9]+");
        EXPECT_EQ(VersionOfInstaller(text), version.empty() ? "" : version.front()) << text;
    }
}

// Lengths that made the regular expressions overflow the stack: one pass, no recursion.
TEST(ListingScan, LongVersionsAndLongPagesScanInOnePass) {
    const std::string digits(200000, '7');
    const std::string hostile = "Corvane_Q7360R_" + digits + "." + digits + "." + digits + ".deb";
    EXPECT_EQ(NewestInstallerName(hostile), "") << "longer than a file name may be";
    EXPECT_EQ(VersionOfInstaller(hostile), digits + "." + digits + "." + digits);
    EXPECT_EQ(NewestInstallerName(hostile + " Corvane_Q7360R_1.2.3.deb"),
              "Corvane_Q7360R_1.2.3.deb");
    // The longest name a file may have is still a name.
    const std::string longest =
        "Corvane_Q7360R_1.2." + std::string(kMaxInstallerName - 23, '4') + ".deb";
    ASSERT_EQ(longest.size(), kMaxInstallerName);
    EXPECT_EQ(NewestInstallerName(longest), longest);
    EXPECT_EQ(NewestInstallerName(longest.substr(0, 19) + "4" + longest.substr(19)), "");

    // A listing of 300,000 entries, at the size bound.
    std::string page;
    for (int i = 0; page.size() + 40 < kMaxListingBytes; ++i) {
        page += "<a>Corvane_Q7360R_6.1." + std::to_string(i % 1000) + ".deb</a>\n";
    }
    EXPECT_EQ(NewestInstallerName(page), "Corvane_Q7360R_6.1.999.deb");
    EXPECT_EQ(NewestYearFolder(std::string(kMaxListingBytes, 'v') + "v2099"), "v2099");
    EXPECT_EQ(VersionOfInstaller(std::string(kMaxListingBytes, '1') + ".2"), "");
}
