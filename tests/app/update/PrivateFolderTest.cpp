/*
 * Makes real folders, files and links with chosen modes and owners below a fresh temporary folder
 * and asks the checks of the update code whether they accept them. Each check returns its verdict
 * and puts its reason into the string passed along, which the tests show on failure and in places
 * search. A Folder owns the temporary tree of one test and removes it at the end of the scope. The
 * last test works on the environment of the process instead and has to put it back.
 */
#include "app/update/PrivateFolder.h"
#include "app/update/UpdateSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velloran::update;
namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder() {
        // mkdtemp replaces the X characters in place, so it needs a writable string and not a
        // literal; the new folder has mode 0700.
        std::string pattern = (fs::temp_directory_path() / "vprivate-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        // With an error code remove_all reports failures without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

} // namespace

// Only what no one else can change passes, down the whole way from the root.
TEST(PrivateFolder, OnlyAFolderNoOneElseCanChangePasses) {
    Folder top;
    struct Case {
        const char* name;
        // In the last case the leading 1 of 01777 is the sticky bit: others may add entries but
        // cannot rename or delete a folder that is not theirs.
        mode_t above; // of the folder above the download folder
        mode_t own;
        bool passes;
    } cases[] = {
        {"private below private", 0700, 0700, true},
        {"readable by others", 0755, 0755, true},
        {"writable by others", 0755, 0777, false},
        {"writable by the group", 0755, 0770, false},
        {"below a folder anyone may write", 0777, 0700, false},
        {"below a sticky folder anyone may write, as /tmp", 01777, 0700, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path above = top / c.name;
        const fs::path own = above / "Updates";
        // The folders are made first and get their modes by chmod afterwards, because the umask
        // would take bits such as the write bits of 0777 away at creation.
        fs::create_directories(own);
        ::chmod(own.c_str(), c.own);
        ::chmod(above.c_str(), c.above);
        std::string why;
        EXPECT_EQ(IsPrivateFolder(own.string(), why), c.passes) << why;
        if (!c.passes) {
            EXPECT_NE(why.find("other users may write in it"), std::string::npos) << why;
        }
        ::chmod(above.c_str(), 0700);
    }
}

TEST(PrivateFolder, AFolderOfAnotherUserOrALinkToOneFails) {
    Folder top;
    const fs::path shared = top / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 0777);
    fs::create_directory_symlink(shared, top / "link");
    std::string why;
    // The link is followed to its target, whose mode 0777 is what has to fail.
    EXPECT_FALSE(IsPrivateFolder((top / "link").string(), why));
    EXPECT_FALSE(MakePrivateFolder((top / "link" / "Updates").string(), why)) << why;
    // Only root may give a folder to another user, so this part runs for root alone.
    if (::geteuid() == 0) {
        const fs::path theirs = top / "theirs";
        fs::create_directories(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(IsPrivateFolder(theirs.string(), why));
        EXPECT_NE(why.find("owned by another user"), std::string::npos) << why;
        // Someone else made the folder first: it is not taken over.
        EXPECT_FALSE(MakePrivateFolder((theirs / "Updates").string(), why));
    }
    EXPECT_FALSE(IsPrivateFolder("", why));
    EXPECT_FALSE(IsPrivateFolder("relative/Updates", why));
}

TEST(PrivateFolder, APackageIsAFileOfTheUsersAlone) {
    Folder top;
    const fs::path folder = top / "Updates";
    std::string why;
    ASSERT_TRUE(MakePrivateFolder(folder.string(), why)) << why;
    // The unnamed stream closes at the end of the statement, so the byte is on disk before the
    // check. The mode comes from the umask: 022 gives 0644, while 0 would give the 0666 refused
    // below.
    std::ofstream(folder / "p.deb") << "x";
    EXPECT_TRUE(IsPrivateFile((folder / "p.deb").string(), why)) << why;
    ::chmod((folder / "p.deb").c_str(), 0666);
    EXPECT_FALSE(IsPrivateFile((folder / "p.deb").string(), why));
    fs::create_symlink(folder / "p.deb", folder / "q.deb");
    EXPECT_FALSE(IsPrivateFile((folder / "q.deb").string(), why));
    EXPECT_FALSE(IsPrivateFile((folder / "none.deb").string(), why));
}

// Without HOME the account's home folder is used, never a folder of /tmp that another user
// could have made first.
TEST(PrivateFolder, WithoutHomeTheAccountsHomeIsUsed) {
    const char* oldHome = std::getenv("HOME");
    // The value is copied before unsetenv, which may invalidate the pointer; afterwards the
    // pointer only tells whether the variable was set.
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::string savedCache = oldCache ? oldCache : "";
    unsetenv("HOME");
    unsetenv("XDG_CACHE_HOME");
    const std::string folder = DefaultDownloadFolder();
    const passwd* account = ::getpwuid(::getuid());
    if (account != nullptr && account->pw_dir[0] == '/') {
        EXPECT_EQ(folder, std::string(account->pw_dir) + "/.cache/Corvane/Velloran/Updates");
    } else {
        EXPECT_EQ(folder, "");
    }
    // rfind from position 0 matches at the start only, so a home folder with /tmp further along
    // would pass.
    EXPECT_EQ(folder.rfind("/tmp", 0), std::string::npos) << folder;
    if (oldHome) {
        setenv("HOME", savedHome.c_str(), 1);
    }
    if (oldCache) {
        setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    }
}
