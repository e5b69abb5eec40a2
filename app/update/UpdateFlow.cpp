/*
 * Leads the operator from the check through the offer and download to the installation, using
 * interfaces for the dialogs and the application. The steps run in sequence on the calling thread;
 * each progress dialog must return only after its worker has ended, because the result is read
 * right after it. Install trusts nothing from the download step and examines the files on disk
 * itself before the installer gets the path.
 */
#include "app/update/UpdateFlow.h"

#include "app/update/PrivateFolder.h"
#include "app/update/SignatureCheck.h"
#include "app/update/VersionOrder.h"
#include "platform/process/ChildProcess.h"

#include <filesystem>
#include <system_error>

namespace velloran::update {

std::string MessageText(int code, const std::string& version) {
    switch (code) {
    case kNewVersion:
        return "A new version (" + version +
               ") of Q7360R software is available. Do you want to download and install it now?";
    case kDownloadDone:
        return "Download is complete. Do you want to install it now?";
    case kLatest:
        return "You are using the latest version of Q7360R software.";
    // Serves kCommFailure and also any code without a case of its own.
    default:
        return "A communication failure with the web server has occured. You may wish to try "
               "again at a later time.";
    }
}

void RunSoftwareUpdate(CSoftwareUpdater& updater, const std::string& own, UpdateDialogs& dialogs,
                       InstallHost& host) {
    updater.StartCheck();
    dialogs.RunProgress(0, updater);
    std::string remote;
    const int result = updater.GetCheckResult(remote);
    int code = kLatest;
    if (result == CSoftwareUpdater::kFailed) {
        // A failed check is told apart from an empty version, which keeps kLatest. An own version
        // equal to or newer than the remote one keeps it too.
        code = kCommFailure;
    } else if (result == 0 && !remote.empty() && IsOlderVersion(own, remote)) {
        code = kNewVersion;
    }
    // The message is shown for every outcome, but only a Yes to kNewVersion leads on to the
    // download.
    if (!dialogs.RunMessage(code, remote) || code != kNewVersion) {
        return;
    }
    updater.StartDownload();
    dialogs.RunProgress(1, updater);
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    const int download = updater.GetDownloadProgress(done, total);
    if (download == 0) {
        if (dialogs.RunMessage(kDownloadDone, remote)) {
            Install(updater, dialogs, host);
        }
    } else {
        dialogs.RunMessage(kCommFailure, remote);
    }
}

void Install(const CSoftwareUpdater& updater, UpdateDialogs& dialogs, InstallHost& host) {
    const std::string package = updater.InstallerPath();
    const std::string signature = updater.SignaturePath();
    std::string why;
    // The tests stop at the first failure, so the signature is computed only over files that
    // already passed the ownership check. An empty path comes first, as there is then nothing to
    // examine or delete.
    if (package.empty() || !IsPrivateFile(package, why) || !IsPrivateFile(signature, why) ||
        CheckSignature(package, signature, updater.Settings().publicKeyPem) != Signature::Valid) {
        std::error_code ignored;
        if (!package.empty()) {
            std::filesystem::remove(package, ignored);
            std::filesystem::remove(signature, ignored);
        }
        dialogs.RunMessage(kCommFailure, updater.RemoteVersion());
        return;
    }
    // Asked only after the package has passed. A cancel leaves both files in the folder.
    if (!host.SaveModified()) {
        return;
    }
    // The save question may have waited long: the folder is checked again at the start, so
    // what the installer takes is what was verified.
    if (!IsPrivateFile(package, why)) {
        dialogs.RunMessage(kCommFailure, updater.RemoteVersion());
        return;
    }
    if (!host.StartInstaller(package)) {
        return;
    }
    // Reached only when the installer has started, so a failed start never closes the application.
    host.Quit();
}

bool StartPackageInstaller(const std::string& packagePath, std::chrono::milliseconds limit) {
    const process::Started started = process::Start(
        "pkexec", {"/usr/bin/apt-get", "install", "-y", packagePath}, process::Group::Session);
    if (!started.ok()) {
        return false;
    }
    // pkexec's own refusal (no agent, not authorised: 126 and 127) comes back at once;
    // a dialog asking for the password keeps it running past the limit.
    const std::optional<int> ended = process::WaitForExit(started.pid, limit);
    // Still running at the limit counts as started, and so does an early exit with 0. An exit with
    // 126 after half a second gives false, while a password dialog still open after the default
    // three seconds gives true.
    return !ended || *ended == 0;
}

} // namespace velloran::update
