/*
 * Runs the complete update against a local HTTPS server, with scripted answers in place of the
 * user and a recording host in place of the application. PublishNewer puts the pages and the
 * package on the server, then RunSoftwareUpdate leads a CSoftwareUpdater through check, offer,
 * download, signature check, save question, start and quit. The tests read the outcome from the
 * messages in dialogs.codes, the actions in host.calls, the request log of the server and the
 * files left in the download folder. Two tests do without this run: one drives the updater
 * directly, the other calls the installer start alone.
 */
#include "app/update/SoftwareUpdater.h"

#include "UpdateFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace velloran::update;
using namespace velloran::update::testing;

TEST_F(SoftwareUpdate, UpToDateSaysSoAndDownloadsNothing) {
    PublishNewer(Package(1000));
    // The server offers 6.1.10: an equal version is no update, and neither is a greater one in the
    // last or the first number.
    for (const char* own : {"6.1.10", "6.1.11", "7.0.0"}) {
        SCOPED_TRACE(own);
        CSoftwareUpdater updater(Settings());
        ScriptedDialogs dialogs;
        RecordingHost host;
        RunSoftwareUpdate(updater, own, dialogs, host);
        EXPECT_EQ(dialogs.codes, std::vector<int>{kLatest});
        EXPECT_EQ(dialogs.modes, std::vector<int>{0});
    }
    // The space ends the path in the log, so this finds requests for the package but not for its
    // .deb.sig file.
    EXPECT_EQ(peer_.Requests().find(".deb "), std::string::npos) << peer_.Requests();
}

TEST_F(SoftwareUpdate, NewerIsFetchedFromTheNewestYearVerifiedAndInstalled) {
    const std::string bytes = Package(70000);
    PublishNewer(bytes);
    CSoftwareUpdater updater(Settings());
    ScriptedDialogs dialogs;
    dialogs.answers = {true, true};
    RecordingHost host;
    // As text 6.1.9 sorts after 6.1.10, so the offer appears only if the numbers are compared as
    // numbers.
    RunSoftwareUpdate(updater, "6.1.9", dialogs, host);

    EXPECT_EQ(dialogs.codes, (std::vector<int>{kNewVersion, kDownloadDone}));
    EXPECT_EQ(dialogs.versions.front(), "6.1.10");
    EXPECT_EQ(dialogs.modes, (std::vector<int>{0, 1}));
    EXPECT_EQ(dialogs.lastDone, bytes.size());
    EXPECT_EQ(dialogs.lastTotal, bytes.size());
    EXPECT_EQ(updater.Url(), peer_.Url(kPackagePath));
    EXPECT_EQ(updater.InstallerPath(), Downloaded().string());
    // Compared inside EXPECT_TRUE so that a mismatch does not print 70,000 bytes twice.
    EXPECT_TRUE(ReadFile(Downloaded()) == bytes);
    // The order matters: work is saved before the installer starts, and the application quits only
    // once the start has worked.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"save", "start " + Downloaded().string(), "quit"}));
    const std::string log = peer_.Requests();
    EXPECT_NE(log.find("/materials/Q7360R/v2018 no-cache"), std::string::npos) << log;
    // Only the page of the newest year is opened; the older folder in the listing costs no
    // request.
    EXPECT_EQ(log.find("/materials/Q7360R/v2016"), std::string::npos) << log;
}

TEST_F(SoftwareUpdate, NoToTheOfferDownloadsNothing) {
    PublishNewer(Package(1000));
    CSoftwareUpdater updater(Settings());
    ScriptedDialogs dialogs;
    dialogs.answers = {false};
    RecordingHost host;
    RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
    EXPECT_EQ(dialogs.codes, std::vector<int>{kNewVersion});
    EXPECT_EQ(peer_.Requests().find(".deb "), std::string::npos);
    EXPECT_TRUE(DownloadFolderEntries().empty());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(SoftwareUpdate, ListingsWithoutYearsOrPackagesAreUpToDate) {
    struct Case {
        const char* name;
        const char* listing;
        const char* year;
    };
    // An empty server is no failure: without a year folder, or with only a Windows installer in
    // it, the answer is that the program is up to date.
    const Case cases[] = {
        {"no year folder", "<html>nothing yet</html>", ""},
        {"no package in the year", "v2019", "Corvane_Q7360R_7.0.0.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer_.Serve("/materials/Q7360R/index.html", c.listing);
        peer_.Serve("/materials/Q7360R/v2019/index.html", c.year);
        CSoftwareUpdater updater(Settings());
        ScriptedDialogs dialogs;
        RecordingHost host;
        RunSoftwareUpdate(updater, "1.0.0", dialogs, host);
        EXPECT_EQ(dialogs.codes, std::vector<int>{kLatest});
        EXPECT_EQ(dialogs.versions, std::vector<std::string>{""});
    }
}

TEST_F(SoftwareUpdate, AServerThatCannotBeReachedOrTrustedIsACommunicationFailure) {
    PublishNewer(Package(1000));
    struct Case {
        const char* name;
        std::string baseUrl;
        std::string authority;
    };
    // Each case breaks one thing: the path, the port, the authority the client trusts, or the
    // scheme. The last one uses the host and port of the running server, so only the missing TLS
    // can make it fail.
    const Case cases[] = {
        {"listing 404", peer_.Url("/materials/Q7361R"), peer_.Authority().string()},
        {"unreachable", "https://127.0.0.1:1/materials/Q7360R", peer_.Authority().string()},
        {"untrusted", peer_.Url("/materials/Q7360R"), peer_.StrangerAuthority().string()},
        {"plain http", "http://" + peer_.HostPort() + "/materials/Q7360R",
         peer_.Authority().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSettings s = Settings();
        s.baseUrl = c.baseUrl;
        s.certificateFile = c.authority;
        CSoftwareUpdater updater(s);
        ScriptedDialogs dialogs;
        dialogs.answers = {true};
        RecordingHost host;
        RunSoftwareUpdate(updater, "1.0.0", dialogs, host);
        EXPECT_EQ(dialogs.codes, std::vector<int>{kCommFailure});
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST_F(SoftwareUpdate, AMissingYearPageIsACommunicationFailure) {
    // The listing names a year whose page does not exist. Unlike a year page without packages,
    // this must not pass for up to date.
    peer_.Serve("/materials/Q7360R/index.html", "v2031");
    CSoftwareUpdater updater(Settings());
    ScriptedDialogs dialogs;
    RecordingHost host;
    RunSoftwareUpdate(updater, "1.0.0", dialogs, host);
    EXPECT_EQ(dialogs.codes, std::vector<int>{kCommFailure});
}

// Every way a download can fail ends with code 3, starts nothing and leaves no file behind.
TEST_F(SoftwareUpdate, AFailedDownloadLeavesNothingAndStartsNothing) {
    struct Case {
        const char* name;
        std::function<void(HttpsPeer&)> spoil;
        // 0 lets the download run on. The 20000 stops it partway through the 120,000 bytes, and
        // the slow mark keeps it from finishing first.
        std::uint64_t stopAfter;
    };
    const std::string package = std::string(kPackagePath);
    const Case cases[] = {
        {"package 404", [&](HttpsPeer& p) { p.Remove(package); }, 0},
        {"truncated package", [&](HttpsPeer& p) { p.Mark(package, "truncate"); }, 0},
        {"stopped in the middle", [&](HttpsPeer& p) { p.Mark(package, "slow"); }, 20000},
        {"no signature", [](HttpsPeer&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(downloads_);
        // The name of the case decides whether a signature is published, so renaming "no
        // signature" here or in the table alone would change what is tested.
        PublishNewer(Package(120000), std::string(c.name) != "no signature");
        c.spoil(peer_);
        // A copy left by an earlier run never passes for this one.
        fs::create_directories(downloads_);
        WriteFile(Downloaded(), "old");
        CSoftwareUpdater updater(Settings());
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        dialogs.stopAfter = c.stopAfter;
        RecordingHost host;
        RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
        EXPECT_EQ(dialogs.codes, (std::vector<int>{kNewVersion, kCommFailure}));
        EXPECT_TRUE(host.calls.empty());
        // The old copy written above must be gone too, not just the new partial file.
        EXPECT_EQ(DownloadFolderEntries(), std::vector<std::string>{});
        peer_.Remove(package + ".truncate");
        peer_.Remove(package + ".slow");
    }
}

TEST_F(SoftwareUpdate, ABadSignatureIsDeletedAndNeverStarted) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> served; // the package as served
        bool otherKey;
    };
    const Case cases[] = {
        {"package altered after signing",
         [](const std::string& b) {
             std::string x = b;
             // Flips one bit in the middle and keeps the length, so only the signature can tell
             // the difference.
             x[x.size() / 2] ^= 1;
             return x;
         },
         false},
        {"signed by another key", [](const std::string& b) { return b; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Package(50000);
        PublishNewer(bytes);
        // Replaces the package after it was signed; the signature on the server still belongs to
        // the original bytes.
        peer_.Serve(kPackagePath, c.served(bytes));
        UpdateSettings s = Settings();
        if (c.otherKey) {
            // Here the server stays sound and the client is given the public key of another pair.
            s.publicKeyPem = SigningKey(peer_.Scratch() / "other").PublicPem();
        }
        CSoftwareUpdater updater(s);
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        RecordingHost host;
        RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
        // The signature is judged after the message that the download is done and before the save
        // question, so the failure is the third message and the host is not called at all.
        EXPECT_EQ(dialogs.codes, (std::vector<int>{kNewVersion, kDownloadDone, kCommFailure}));
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(DownloadFolderEntries(), std::vector<std::string>{});
    }
}

TEST_F(SoftwareUpdate, ACancelledCloseOrAFailedStartKeepsTheApplication) {
    PublishNewer(Package(3000));
    {
        CSoftwareUpdater updater(Settings());
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        RecordingHost host;
        // The user cancels at the save question: the installer is not started and the application
        // does not quit.
        host.saveAnswer = false;
        RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
        EXPECT_EQ(host.calls, std::vector<std::string>{"save"});
    }
    {
        CSoftwareUpdater updater(Settings());
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        RecordingHost host;
        // The start is tried once and fails; quit must not follow, or the user would be left with
        // neither program nor installer.
        host.startWorks = false;
        RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"save", "start " + Downloaded().string()}));
        EXPECT_EQ(dialogs.codes, (std::vector<int>{kNewVersion, kDownloadDone}));
    }
}

TEST_F(SoftwareUpdate, NoToInstallKeepsTheVerifiedDownload) {
    PublishNewer(Package(3000));
    CSoftwareUpdater updater(Settings());
    ScriptedDialogs dialogs;
    dialogs.answers = {true, false};
    RecordingHost host;
    RunSoftwareUpdate(updater, "6.1.2", dialogs, host);
    EXPECT_TRUE(host.calls.empty());
    // The signature stays beside the package, and both keep the names they have on the server.
    EXPECT_EQ(DownloadFolderEntries(), (std::vector<std::string>{"Corvane_Q7360R_6.1.10.deb",
                                                                 "Corvane_Q7360R_6.1.10.deb.sig"}));
}

TEST_F(SoftwareUpdate, DestroyingTheUpdaterMidDownloadEndsItsThread) {
    PublishNewer(Package(400000));
    peer_.Mark(kPackagePath, "slow");
    {
        CSoftwareUpdater updater(Settings());
        updater.StartCheck();
        std::string version;
        // The check runs on a thread of its own and has to finish first, because the download
        // fetches what the check found.
        while (updater.GetCheckResult(version) == CSoftwareUpdater::kRunning) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        updater.StartDownload();
        // Gives the slow download of 400,000 bytes time to get under way, so that the end of the
        // block destroys the updater in the middle of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Read after the block on purpose: by then the destructor has returned, so no thread may still
    // write and the partial file must be gone.
    EXPECT_EQ(DownloadFolderEntries(), std::vector<std::string>{});
}

TEST(PackageInstaller, AProgramThatCannotStartIsNoInstaller) {
    // pkexec is not installed on the test machines, or refuses a session without an agent:
    // either way the start fails and nothing runs.
    EXPECT_FALSE(StartPackageInstaller("/nonexistent/Corvane_Q7360R_1.0.0.deb",
                                       std::chrono::milliseconds(2000)));
}
