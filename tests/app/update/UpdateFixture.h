/*
 * Stands in for the user and the host application around the updater, and publishes packages for
 * it to find. ScriptedDialogs polls the updater and answers questions from a list, RecordingHost
 * logs what it is asked to do, and the SoftwareUpdate fixture serves listings, a package and its
 * signature from a real HTTPS peer. A test publishes first, then builds an updater from
 * Settings(), and afterwards compares the recorded calls and the download folder with what it
 * expects.
 */
#pragma once
// The update tests' scripted dialogs and host, and a fixture with a real HTTPS peer that
// publishes a listing, a package and its signature.

#include "HttpsPeer.h"
#include "SigningKey.h"
#include "app/update/SoftwareUpdater.h"
#include "app/update/UpdateFlow.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace velloran::update::testing {

using velloran::testing::HttpsPeer;
namespace fs = std::filesystem;


// Dialogs that poll the updater as the progress dialog's timer does and answer from a script.
class ScriptedDialogs : public UpdateDialogs {
public:
    // Blocks the caller until the updater leaves kRunning. Mode 0 watches the check and other
    // modes watch the download; after a check lastDone and lastTotal are 0, because only the
    // download fills them.
    void RunProgress(int mode, CSoftwareUpdater& updater) override {
        modes.push_back(mode);
        const auto started = std::chrono::steady_clock::now();
        for (;;) {
            std::string version;
            std::uint64_t done = 0;
            std::uint64_t total = 0;
            const int result = mode == 0 ? updater.GetCheckResult(version)
                                         : updater.GetDownloadProgress(done, total);
            if (result != CSoftwareUpdater::kRunning) {
                lastTotal = total;
                lastDone = done;
                return;
            }
            // The condition stays true once reached, so Stop() is called again at each poll until
            // the thread has ended and must bear repetition.
            if (mode == 1 && stopAfter > 0 && done >= stopAfter) {
                updater.Stop();
            }
            if (mode == 0 && stopCheckAfter.count() > 0 &&
                std::chrono::steady_clock::now() - started >= stopCheckAfter) {
                updater.Stop();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool RunMessage(int code, const std::string& version) override {
        codes.push_back(code);
        versions.push_back(version);
        // An exhausted script answers no: with answers {true}, the first message gets true and the
        // second false.
        const bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty()) {
            answers.erase(answers.begin());
        }
        return answer;
    }

    std::vector<bool> answers;
    std::vector<int> modes;
    std::vector<int> codes;
    std::vector<std::string> versions;
    // Zero means that Stop is not pressed during a download.
    std::uint64_t stopAfter = 0;
    std::chrono::milliseconds stopCheckAfter{0}; // Stop pressed this long into the check
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
};

// Puts the host's calls in one list, so a test can check their order as well as their presence,
// for example save, then start with the path, then quit.
class RecordingHost : public InstallHost {
public:
    bool SaveModified() override {
        calls.push_back("save");
        // Runs after the call is recorded and before the answer is returned, so a test can change
        // things while the question is pending.
        if (duringSave) {
            duringSave();
        }
        return saveAnswer;
    }
    bool StartInstaller(const std::string& path) override {
        calls.push_back("start " + path);
        return startWorks;
    }
    void Quit() override { calls.push_back("quit"); }

    bool saveAnswer = true;
    std::function<void()> duringSave; // what happens while the save question is open
    bool startWorks = true;
    std::vector<std::string> calls;
};

// The bytes depend only on their index: 17, 148, 23 and so on, as 2 * 131 + 17 = 279 wraps to 23.
// The pattern repeats after 256 bytes, and a shorter package is a prefix of a longer one.
inline std::string Package(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + 17) & 0xFF);
    }
    return bytes;
}

class SoftwareUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        key_ = std::make_unique<SigningKey>(peer_.Scratch() / "key");
        // Only the path is set; the folder is not created here.
        downloads_ = peer_.Scratch() / "downloads";
    }

    // Needs SetUp() to have run, since it reads the public key from key_.
    UpdateSettings Settings() const {
        UpdateSettings s;
        s.baseUrl = peer_.Url("/materials/Q7360R");
        s.downloadsPageUrl = peer_.Url("/materials/downloads.html");
        s.publicKeyPem = key_->PublicPem();
        s.certificateFile = peer_.Authority().string();
        s.downloadFolder = downloads_.string();
        return s;
    }

    // A listing of three year folders; the newest names two packages, 6.1.9 and 6.1.10.
    void PublishNewer(const std::string& bytes, bool sign = true) {
        // v2018 stands between the other two, so taking the first or the last entry would choose
        // the wrong folder.
        peer_.Serve("/materials/Q7360R/index.html",
                    "<a href=\"v2016\">v2016</a><a href=\"v2018\">v2018</a>"
                    "<a href=\"v2017\">v2017</a>");
        // The highest version number sits in the oldest folder, so an updater that compared
        // versions across folders would pick 99.0.0.
        peer_.Serve("/materials/Q7360R/v2016/index.html", "Corvane_Q7360R_99.0.0.deb");
        // As text 6.1.9 sorts after 6.1.10; only a numeric comparison chooses 6.1.10, the one
        // package that is served.
        peer_.Serve("/materials/Q7360R/v2018/index.html",
                    "<a>Corvane_Q7360R_6.1.9.deb</a> <a>Corvane_Q7360R_6.1.10.deb</a>");
        peer_.Serve(kPackagePath, bytes);
        const fs::path signed_ = peer_.Scratch() / "signed.deb";
        WriteFile(signed_, bytes);
        if (sign) {
            key_->Sign(signed_, peer_.Scratch() / "signed.deb.sig");
            peer_.Serve(std::string(kPackagePath) + ".sig",
                        ReadFile(peer_.Scratch() / "signed.deb.sig"));
        } else {
            // Takes away a signature left by an earlier signed call in the same test.
            peer_.Remove(std::string(kPackagePath) + ".sig");
        }
    }

    // The file name must match the last part of kPackagePath.
    fs::path Downloaded() const { return downloads_ / "Corvane_Q7360R_6.1.10.deb"; }
    // Nothing but what a finished download keeps: no partial file, no stray signature.
    std::vector<std::string> DownloadFolderEntries() const {
        std::vector<std::string> names;
        if (fs::exists(downloads_)) {
            for (const auto& entry : fs::directory_iterator(downloads_)) {
                names.push_back(entry.path().filename().string());
            }
        }
        // Directory iteration has no fixed order, so the names are sorted for comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

    static constexpr const char* kPackagePath = "/materials/Q7360R/v2018/Corvane_Q7360R_6.1.10.deb";

    // Declared before key_, so it is destroyed after it; the key is made in this peer's scratch
    // folder.
    HttpsPeer peer_;
    std::unique_ptr<SigningKey> key_;
    fs::path downloads_;
};


} // namespace velloran::update::testing
