#pragma once

#include "app/update/UpdateSettings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace velloran::update {

// One software update check: finds the newest package on the support server, downloads it
// with its signature, on two worker threads that the caller polls. Made for one menu command.
// The check ends within the settings' time limit; each page is at most kMaxListingBytes;
// the package is at most its announced length and the settings' bound, and is refused
// before its first byte when the disk cannot hold what was announced. Packages are kept only
// in a folder of this user's alone (PrivateFolder.h).
//
// The check thread's results (RemoteVersion, InstallerPath, the URL) may be read only after
// GetCheckResult has stopped answering -2, the download's files only after
// GetDownloadProgress has. The destructor stops a running transfer and waits for both.
class CSoftwareUpdater {
public:
    static constexpr int kRunning = -2;
    static constexpr int kFailed = -1;

    explicit CSoftwareUpdater(UpdateSettings settings);
    ~CSoftwareUpdater();
    CSoftwareUpdater(const CSoftwareUpdater&) = delete;
    CSoftwareUpdater& operator=(const CSoftwareUpdater&) = delete;

    // Each starts its thread once; a second call does nothing.
    void StartCheck();
    void StartDownload();

    // -2 while the check runs (or before it started), -1 when it failed, else 0 with the
    // remote version (empty when the server names none).
    int GetCheckResult(std::string& version) const;
    // The bytes so far and the Content-Length (0 when unknown); -2 while the download
    // runs, -1 when it failed or was stopped, else 0.
    int GetDownloadProgress(std::uint64_t& done, std::uint64_t& total) const;
    // The check or the download ends after the read in progress (or the wait for the
    // server) and counts as failed.
    void Stop();

    const UpdateSettings& Settings() const { return settings_; }
    const std::string& Url() const { return url_; }
    const std::string& InstallerName() const { return installerName_; }
    const std::string& InstallerPath() const { return installerPath_; }
    std::string SignaturePath() const { return installerPath_ + ".sig"; }
    const std::string& RemoteVersion() const { return remoteVersion_; }

private:
    static constexpr int kStillActive = 259;

    int CheckThreadProc();
    int DownloadThreadProc();
    int FetchPage(const std::string& url, std::string& text);
    bool DownloadFile(const std::string& url, const std::string& path, std::uint64_t limit,
                      bool counted);

    UpdateSettings settings_;
    std::string baseUrl_;
    std::string url_;
    std::string downloadFolder_;
    std::string installerName_;
    std::string installerPath_;
    std::string remoteVersion_;
    std::atomic<std::uint64_t> bytesDone_{0};
    std::atomic<std::uint64_t> bytesTotal_{0};
    std::thread checkThread_;
    std::thread downloadThread_;
    std::atomic<int> checkExit_{kStillActive};
    std::atomic<int> downloadExit_{kStillActive};
    std::atomic<bool> keepGoing_{true};
    std::chrono::steady_clock::time_point checkDeadline_;
    std::atomic<bool> alive_{true};
};

} // namespace velloran::update
