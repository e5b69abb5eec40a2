// The update client against a server that lies: pages and packages that never end, lengths
// beyond reason, a server that drips or never answers, and download folders that others
// could change. Each ends in a communication failure (or, for a name too long to be a
// file, in no update), within its bound, with nothing left and nothing started.

#include "UpdateFixture.h"
#include "app/update/ListingScan.h"
#include "tests/platform/file/SmallDisk.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace velloran::update;
using namespace velloran::update::testing;
using Clock = std::chrono::steady_clock;

namespace {

// Whole milliseconds, rounded down, on a clock that changes of the system time do not move.
std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Mark names a page by its path; the mark itself is the path with a suffix such as .drip, which is
// how the loop at the end of the test removes it.
constexpr const char* kListing = "/materials/Q7360R/index.html";
constexpr const char* kYearPage = "/materials/Q7360R/v2018/index.html";

} // namespace

TEST_F(SoftwareUpdate, AListingThatLiesEndsTheCheckWithinItsBounds) {
    struct Case {
        const char* name;
        std::function<void(HttpsPeer&)> lie;
        int code;                        // of the message after the check
        std::chrono::milliseconds stop;  // Stop pressed this long into the check; 0: never
        std::chrono::milliseconds limit; // the check's time limit
        // Where Stop is not pressed and the limit is 30 seconds, this is 20 seconds: the check has
        // to end by its size bounds and not by running out of time. The dripping cases have a
        // limit of 2 seconds and must end within 4, and Stop after half a second must work within
        // 2.5.
        std::chrono::milliseconds within;
    };
    using std::chrono::milliseconds;
    // The first name is too long to count, which leaves 1.0.0. That is older than the 6.1.2 of the
    // run, so the answer is kLatest.
    const std::string longVersion =
        "Corvane_Q7360R_" + std::string(60000, '7') + ".0.0.deb Corvane_Q7360R_1.0.0.deb";
    const Case cases[] = {
        {"a version of 60,000 digits next to a sound name",
         [&](HttpsPeer& p) { p.Serve(kYearPage, longVersion); }, kLatest, milliseconds(0),
         milliseconds(30000), milliseconds(20000)},
        {"a name too long to be a file only",
         [&](HttpsPeer& p) {
             // Version 9 would be newer than 6.1.2; only the length of the name makes this no
             // update.
             p.Serve(kYearPage, "Corvane_Q7360R_9." + std::string(300, '1') + ".0.deb");
         },
         kLatest, milliseconds(0), milliseconds(30000), milliseconds(20000)},
        {"a listing without end", [](HttpsPeer& p) { p.Mark(kListing, "endless"); },
         kCommFailure, milliseconds(0), milliseconds(30000), milliseconds(20000)},
        {"a listing announced at 1 TiB", [](HttpsPeer& p) { p.Mark(kListing, "huge"); },
         kCommFailure, milliseconds(0), milliseconds(30000), milliseconds(20000)},
        {"a listing over 4 MB",
         [](HttpsPeer& p) { p.Serve(kListing, std::string(kMaxListingBytes + 1, 'v')); },
         kCommFailure, milliseconds(0), milliseconds(30000), milliseconds(20000)},
        {"a dripping listing against the time limit",
         [](HttpsPeer& p) { p.Mark(kListing, "drip"); }, kCommFailure, milliseconds(0),
         milliseconds(2000), milliseconds(4000)},
        {"a dripping year page against the time limit",
         [](HttpsPeer& p) { p.Mark(kYearPage, "drip"); }, kCommFailure, milliseconds(0),
         milliseconds(2000), milliseconds(4000)},
        {"Stop while the server says nothing", [](HttpsPeer& p) { p.Mark(kListing, "mute"); },
         kCommFailure, milliseconds(500), milliseconds(30000), milliseconds(2500)},
        {"Stop while the listing drips", [](HttpsPeer& p) { p.Mark(kListing, "drip"); },
         kCommFailure, milliseconds(500), milliseconds(30000), milliseconds(2500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublishNewer(Package(1000));
        // The lie comes after the sound pages are published, so it replaces or marks one of them
        // and the rest stay good.
        c.lie(peer_);
        UpdateSettings settings = Settings();
        settings.checkTimeLimit = c.limit;
        CSoftwareUpdater updater(settings);
        ScriptedDialogs dialogs;
        // Both answers are yes, so an offer made by mistake would be accepted and show up in the
        // codes and the download folder.
        dialogs.answers = {true, true};
        dialogs.stopCheckAfter = c.stop;
        RecordingHost host;
        const auto start = Clock::now();
        RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
        EXPECT_LT(Since(start).count(), c.within.count());
        EXPECT_EQ(dialogs.codes, std::vector<int>{c.code});
        // A full update leaves the modes 0 and 1; a single 0 shows that the download stage was not
        // reached.
        EXPECT_EQ(dialogs.modes, std::vector<int>{0});
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(DownloadFolderEntries(), std::vector<std::string>{});
        // The same server goes on to the next case, where a mark left behind would spoil a page
        // meant to be sound.
        for (const char* how : {"endless", "huge", "drip", "mute"}) {
            peer_.Remove(std::string(kListing) + "." + how);
            peer_.Remove(std::string(kYearPage) + "." + how);
        }
    }
}

TEST_F(SoftwareUpdate, APackageBeyondItsBoundIsRefusedAndLeavesNothing) {
    struct Case {
        const char* name;
        const char* mark;
        std::uint64_t maxBytes;
        std::uint64_t atMostReceived; // bytes the progress may have counted
    };
    // Without an announced length the excess shows only while bytes arrive, so up to 1,048,576 +
    // 2,048 may be counted. With a length the refusal comes before the first byte: 1 TiB is over
    // the bound of 1 GiB, and 100,001 bytes are one over 100,000.
    const Case cases[] = {
        {"no length, no end, past the settings' bound", "endless", 1 << 20, (1 << 20) + 2048},
        {"1 TiB announced", "huge", std::uint64_t{1} << 30, 0},
        {"just over the settings' bound", nullptr, 100000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(downloads_);
        PublishNewer(Package(100001));
        if (c.mark != nullptr) {
            peer_.Mark(kPackagePath, c.mark);
        }
        UpdateSettings settings = Settings();
        settings.maxPackageBytes = c.maxBytes;
        CSoftwareUpdater updater(settings);
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        RecordingHost host;
        RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
        // The check itself succeeds and the offer is made; the failure belongs to the download
        // alone.
        EXPECT_EQ(dialogs.codes, (std::vector<int>{kNewVersion, kCommFailure}));
        EXPECT_LE(dialogs.lastDone, c.atMostReceived);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(DownloadFolderEntries(), std::vector<std::string>{});
        if (c.mark != nullptr) {
            peer_.Remove(std::string(kPackagePath) + "." + c.mark);
        }
    }
}

// A disk that cannot hold the announced package is never written to.
TEST_F(SoftwareUpdate, APackageLargerThanTheFreeSpaceIsRefusedBeforeItsFirstByte) {
    PublishNewer(Package(600000));
    fs::create_directories(downloads_);
    // The disk has 262,144 bytes for a package of 600,000. The body reports by its return value,
    // which comes back as the result: 3 for wrong messages, 4 for bytes received or a call to the
    // host, 5 for files left behind.
    const int code = velloran::testing::onSmallDisk(downloads_, 256 * 1024, [&] {
        CSoftwareUpdater updater(Settings());
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        RecordingHost host;
        RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
        if (dialogs.codes != std::vector<int>{kNewVersion, kCommFailure})
            return 3;
        if (dialogs.lastDone != 0 || !host.calls.empty())
            return 4;
        return DownloadFolderEntries().empty() ? 0 : 5;
    });
    // A machine that cannot make such a disk proves nothing either way, so the test is skipped and
    // not failed.
    if (code == velloran::testing::kNoSmallDisk) {
        GTEST_SKIP() << "no mount namespace for a small tmpfs";
    }
    EXPECT_EQ(code, 0);
}

TEST_F(SoftwareUpdate, ADownloadFolderOthersCouldChangeIsNeverUsed) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> spoil; // false: cannot be made here, skipped
    };
    const Case cases[] = {
        {"writable by everyone", [](const fs::path& f) { return ::chmod(f.c_str(), 0777) == 0; }},
        {"writable by the group", [](const fs::path& f) { return ::chmod(f.c_str(), 0770) == 0; }},
        {"owned by another user",
         [](const fs::path& f) { return ::geteuid() == 0 && ::chown(f.c_str(), 65534, 65534) == 0; }},
        {"a link to a shared folder",
         [this](const fs::path& f) {
             const fs::path shared = peer_.Scratch() / "shared";
             fs::create_directories(shared);
             ::chmod(shared.c_str(), 0777);
             // The name must be free before the link can take it; remove works here because the
             // folder is still empty.
             fs::remove(f);
             fs::create_directory_symlink(shared, f);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(downloads_);
        // Removing the download folder of the case before deletes a link but not its target, so
        // the shared folder is removed separately.
        fs::remove_all(peer_.Scratch() / "shared");
        fs::create_directories(downloads_);
        // The change of owner needs root; for other users that case is passed over.
        if (!c.spoil(downloads_)) {
            continue;
        }
        PublishNewer(Package(3000));
        CSoftwareUpdater updater(Settings());
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        RecordingHost host;
        RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
        EXPECT_EQ(dialogs.codes, (std::vector<int>{kNewVersion, kCommFailure}));
        EXPECT_TRUE(host.calls.empty());
        // The log covers all cases so far. No package was ever asked for, so the folder is judged
        // before the request goes out.
        EXPECT_EQ(peer_.Requests().find(".deb "), std::string::npos);
    }
}

// The folder is checked again right before the installer starts: a folder opened to others
// while the save question was up hands nothing to the installer.
TEST_F(SoftwareUpdate, AFolderOpenedToOthersBeforeTheStartStartsNothing) {
    PublishNewer(Package(3000));
    CSoftwareUpdater updater(Settings());
    ScriptedDialogs dialogs;
    dialogs.answers = {true, true};
    RecordingHost host;
    // Opens the folder while the save question is up, when the download has already been accepted
    // as finished.
    host.duringSave = [&] { ::chmod(downloads_.c_str(), 0777); };
    RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
    // The save question was asked, but neither a start nor a quit follows it.
    EXPECT_EQ(host.calls, std::vector<std::string>{"save"});
    EXPECT_EQ(dialogs.codes, (std::vector<int>{kNewVersion, kDownloadDone, kCommFailure}));
}

TEST_F(SoftwareUpdate, ANewDownloadFolderIsTheUsersAlone) {
    PublishNewer(Package(3000));
    // Set before Settings() is called, so that the updater gets this path. None of its three
    // levels exists yet.
    downloads_ = peer_.Scratch() / "new" / "Corvane" / "Updates";
    CSoftwareUpdater updater(Settings());
    ScriptedDialogs dialogs;
    // No to the install question ends the run after the download, with the folders still there to
    // be looked at.
    dialogs.answers = {true, false};
    RecordingHost host;
    RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
    EXPECT_EQ(dialogs.codes, (std::vector<int>{kNewVersion, kDownloadDone}));
    // Looks at the topmost and the lowest folder made, since an open one higher up would let
    // others replace what lies below.
    for (const fs::path& made : {peer_.Scratch() / "new", downloads_}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        // The mask drops the file type, leaving the permission bits, which must be exactly 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}
