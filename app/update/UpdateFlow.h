#pragma once

#include "app/update/SoftwareUpdater.h"

#include <chrono>
#include <string>

namespace velloran::update {

// Message codes of the update's message dialog.
enum MessageCode {
    kNewVersion = 0,   // Yes, No, More Information
    kDownloadDone = 1, // Yes, No
    kLatest = 2,       // More Information, OK
    kCommFailure = 3,  // More Information, OK
};

// The texts of the message codes ("%s" of code 0 already filled in).
std::string MessageText(int code, const std::string& version);

// The dialogs the update runs: the Qt ones in the application, scripted ones in tests.
class UpdateDialogs {
public:
    virtual ~UpdateDialogs() = default;
    // Modal until the thread of the mode (0 check, 1 download) has ended; it polls the
    // updater and offers Stop while downloading.
    virtual void RunProgress(int mode, CSoftwareUpdater& updater) = 0;
    // True when the operator answered Yes.
    virtual bool RunMessage(int code, const std::string& version) = 0;
};

// What installing asks of the application.
class InstallHost {
public:
    virtual ~InstallHost() = default;
    // The normal close's save question; false when the operator cancelled it.
    virtual bool SaveModified() = 0;
    // Starts the package's installer; false when it could not be started.
    virtual bool StartInstaller(const std::string& packagePath) = 0;
    // Ends the application without asking again.
    virtual void Quit() = 0;
};

// "Check for Updates...": check, offer, download, offer to install, install. `own` is the
// program's product version.
void RunSoftwareUpdate(CSoftwareUpdater& updater, const std::string& own, UpdateDialogs& dialogs,
                       InstallHost& host);

// Installing a downloaded package: nothing unsigned or mismatched, and nothing in a folder
// that others could change (PrivateFolder.h), is started (both files are deleted and code 3
// shown); the folder is checked again right before the start. A cancelled save question
// starts nothing, a failed start leaves the application running; a started installer ends
// the application.
void Install(const CSoftwareUpdater& updater, UpdateDialogs& dialogs, InstallHost& host);

// Starts "pkexec apt-get install" on the package in a session of its own, so it outlives
// the application, and waits until it runs, at most `limit`; false when it did not start.
bool StartPackageInstaller(const std::string& packagePath,
                           std::chrono::milliseconds limit = std::chrono::seconds(3));

} // namespace velloran::update
