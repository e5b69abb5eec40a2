/*
 * Drives the progress and message dialogs by hand against a real updater that talks to a local
 * HTTPS peer. The updater works on its own thread, the tests poll it until it leaves kRunning, and
 * a call to Tick() then lets the dialog catch up with that state. No event loop runs here, so the
 * dialogs move only when a test calls Tick(), clicks a button or sends an event. App() has to come
 * before the first widget in each test.
 */
#include "HttpsPeer.h"
#include "app/update/ui/UpdateMessageDlg.h"
#include "app/update/ui/UpdateProgressDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace velloran::update;

namespace {
// QApplication keeps references to argc and argv, so they are static and outlive the call. The
// first call builds the application, later calls return the same one, and it is not deleted at
// exit.
QApplication& App() {
    static int argc = 1;
    static char name[] = "update-dialogs-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The peer's own authority file lets its certificate verify, and downloads land below the peer's
// scratch folder. The public key and the limits keep their defaults.
UpdateSettings SettingsFor(const velloran::testing::HttpsPeer& peer) {
    UpdateSettings s;
    s.baseUrl = peer.Url("/materials/Q7360R");
    s.certificateFile = peer.Authority().string();
    s.downloadFolder = (peer.Scratch() / "downloads").string();
    return s;
}

// Call this only after StartCheck(): an updater that has not started also reports kRunning, so the
// loop would not end.
void WaitForCheck(CSoftwareUpdater& updater) {
    std::string version;
    while (updater.GetCheckResult(version) == CSoftwareUpdater::kRunning) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
} // namespace

TEST(UpdateProgressDlg, ChecksWithADotPerTickAndCannotBeClosedWhileTheThreadRuns) {
    App();
    velloran::testing::HttpsPeer peer;
    peer.Serve("/materials/Q7360R/index.html", "v2018");
    peer.Serve("/materials/Q7360R/v2018/index.html", "Corvane_Q7360R_1.0.0.deb");
    // The slow mark is on the second listing, the one the check reads after the year folder is
    // known.
    peer.Mark("/materials/Q7360R/v2018/index.html", "slow");
    CSoftwareUpdater updater(SettingsFor(peer));
    CUpdateProgressDlg dialog(0, updater);
    dialog.show();
    EXPECT_EQ(dialog.text->text(), QStringLiteral("Checking for Updates..."));
    EXPECT_FALSE(dialog.progress->isVisible());
    EXPECT_TRUE(dialog.stop->isVisible()) << "the check can be stopped as the download can";
    // The check has not started: the thread counts as running.
    dialog.Tick();
    dialog.Tick();
    // Three dots from the start plus one for each of the two ticks make five.
    EXPECT_EQ(dialog.text->text(), QStringLiteral("Checking for Updates....."));
    // Escape and close() take different routes through QDialog, and both must be refused while the
    // check counts as running.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    updater.StartCheck();
    WaitForCheck(updater);
    // The end of the check is noticed only by a tick, which closes the dialog as accepted.
    dialog.Tick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(UpdateProgressDlg, AnUnknownOrZeroLengthShowsNothingUntilTheEndThenFull) {
    App();
    velloran::testing::HttpsPeer peer;
    peer.Serve("/materials/Q7360R/index.html", "v2018");
    peer.Serve("/materials/Q7360R/v2018/index.html", "Corvane_Q7360R_1.0.0.deb");
    // An empty package gives a total of 0, so a position worked out as done / total would divide
    // by zero.
    peer.Serve("/materials/Q7360R/v2018/Corvane_Q7360R_1.0.0.deb", "");
    peer.Serve("/materials/Q7360R/v2018/Corvane_Q7360R_1.0.0.deb.sig", "");
    CSoftwareUpdater updater(SettingsFor(peer));
    updater.StartCheck();
    WaitForCheck(updater);
    CUpdateProgressDlg dialog(1, updater);
    dialog.show();
    EXPECT_EQ(dialog.text->text(), QStringLiteral("Downloading Updates..."));
    EXPECT_EQ(dialog.progress->maximum(), 1000);
    // The download has not started and there is no length yet, so the bar has to stay at 0.
    dialog.Tick();
    EXPECT_EQ(dialog.progress->value(), 0);
    updater.StartDownload();
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    while (updater.GetDownloadProgress(done, total) == CSoftwareUpdater::kRunning) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    dialog.Tick();
    // With a zero length the full bar comes from the download having ended, not from a byte count.
    EXPECT_EQ(dialog.progress->value(), 1000);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(UpdateProgressDlg, StopSaysSoAndTheDownloadFails) {
    App();
    velloran::testing::HttpsPeer peer;
    peer.Serve("/materials/Q7360R/index.html", "v2018");
    peer.Serve("/materials/Q7360R/v2018/index.html", "Corvane_Q7360R_1.0.0.deb");
    peer.Serve("/materials/Q7360R/v2018/Corvane_Q7360R_1.0.0.deb", std::string(300000, 'x'));
    peer.Mark("/materials/Q7360R/v2018/Corvane_Q7360R_1.0.0.deb", "slow");
    CSoftwareUpdater updater(SettingsFor(peer));
    updater.StartCheck();
    WaitForCheck(updater);
    updater.StartDownload();
    CUpdateProgressDlg dialog(1, updater);
    dialog.show();
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    // Leaves the loop at the first bytes, while the slow body is still arriving, so the position
    // compared below is that of a download in progress.
    while (updater.GetDownloadProgress(done, total) == CSoftwareUpdater::kRunning && done == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    dialog.Tick();
    // The bar runs from 0 to 1000 and the fraction is cut off, not rounded: 150000 of 300000 bytes
    // gives 500.
    EXPECT_EQ(dialog.progress->value(), static_cast<int>(static_cast<double>(done) / 300000 * 1000))
        << "the position follows the bytes of the tick";
    dialog.stop->click();
    // The click only changes the text and asks the thread to stop. The dialog closes at a tick
    // after the thread has ended.
    EXPECT_EQ(dialog.text->text(), QStringLiteral("Cancelling Download..."));
    while (updater.GetDownloadProgress(done, total) == CSoftwareUpdater::kRunning) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(updater.GetDownloadProgress(done, total), CSoftwareUpdater::kFailed);
    // Fewer bytes than the whole package shows that the transfer was cut short, not completed and
    // then reported as failed.
    EXPECT_LT(done, 300000u);
    dialog.Tick();
    EXPECT_FALSE(dialog.isVisible());
}

// A server that never answers: Stop ends the check within a second or two, not at the
// check's time limit.
TEST(UpdateProgressDlg, StopEndsACheckTheServerNeverAnswers) {
    App();
    velloran::testing::HttpsPeer peer;
    peer.Serve("/materials/Q7360R/index.html", "v2018");
    peer.Mark("/materials/Q7360R/index.html", "mute");
    CSoftwareUpdater updater(SettingsFor(peer));
    CUpdateProgressDlg dialog(0, updater);
    dialog.show();
    updater.StartCheck();
    // Gives the check time to get as far as waiting for the mute server, so that Stop has a
    // blocked request to interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Taken before the click, so time spent inside the click handler counts towards the limit too.
    const auto pressed = std::chrono::steady_clock::now();
    dialog.stop->click();
    EXPECT_EQ(dialog.text->text(), QStringLiteral("Cancelling Check..."));
    WaitForCheck(updater);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(2500));
    std::string version;
    EXPECT_EQ(updater.GetCheckResult(version), CSoftwareUpdater::kFailed);
    dialog.Tick();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(UpdateMessageDlg, ButtonsOfEachCode) {
    App();
    // Codes 2 and 3 leave nothing to decide: yes is hidden and the no button serves as OK.
    struct Case {
        int code;
        bool yes, no, more;
        const char* noText;
    };
    const Case cases[] = {
        {0, true, true, true, "No"},
        {1, true, true, false, "No"},
        {2, false, true, true, "OK"},
        {3, false, true, true, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CUpdateMessageDlg dialog(c.code, "6.1.10", "https://127.0.0.1:1/downloads.html");
        // isVisible() is false for the children of a hidden dialog, so the dialog must be shown
        // before its buttons are checked.
        dialog.show();
        EXPECT_EQ(dialog.yes->isVisible(), c.yes);
        EXPECT_EQ(dialog.no->isVisible(), c.no);
        EXPECT_EQ(dialog.more->isVisible(), c.more);
        EXPECT_EQ(dialog.no->text(), QString::fromLatin1(c.noText));
    }
    CUpdateMessageDlg offer(0, "6.1.10", "");
    EXPECT_EQ(offer.text->text(),
              QStringLiteral("A new version (6.1.10) of Q7360R software is available. Do you want "
                             "to download and install it now?"));
    offer.show();
    offer.yes->click();
    EXPECT_EQ(offer.result(), QDialog::Accepted);
    CUpdateMessageDlg failure(3, "", "");
    failure.show();
    // OK on a failure is the no button, so acknowledging the message yields Rejected, not
    // Accepted.
    failure.no->click();
    EXPECT_EQ(failure.result(), QDialog::Rejected);
}
