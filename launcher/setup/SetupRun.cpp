/*
 * Leads the operator through the installation and returns the exit code for the process. RunSetup
 * checks the I/O library and then hands over to Install, which checks the package and the rights
 * before it asks for the go-ahead. All system access goes through SetupSystem and all messages
 * through op::Current(), so both can be replaced.
 */
#include "launcher/setup/SetupRun.h"

#include "platform/operator/Operator.h"

namespace velloran::setup {

std::string PackagePath(const std::string& folder) {
    // The root folder already ends in a slash: "/" gives "/Install/Q7360R.deb" and "/media" gives
    // "/media/Install/Q7360R.deb".
    return (folder == "/" ? std::string() : folder) + "/" + kPackageFolder + "/" + kPackageName;
}

std::string PackageMissingText(const std::string& path) {
    return "The installation package was not found.\nLooked for: " + path +
           "\nStart the setup from the top folder of the installation medium, the one that "
           "holds the \"" + kPackageFolder + "\" folder. Nothing was installed.";
}

std::string InstallQuestion(const std::string& path) {
    return "Install the Velloran suite from\n" + path + "?";
}

namespace {
int Install(SetupSystem& system) {
    // apt-get would only report a missing file after asking for the rights to install it.
    const std::string package = PackagePath(system.CurrentFolder());
    if (!system.FileExists(package)) {
        op::Current().MessageBox(PackageMissingText(package), kPackageMissingTitle,
                                 op::kOk | op::kIconStop);
        return 1;
    }
    const bool root = system.IsRoot();
    if (!root && !system.HasPkexec()) {
        op::Current().MessageBox(kRightsText, kRightsTitle, op::kOk | op::kIconStop);
        return 1;
    }
    if (op::Current().MessageBox(InstallQuestion(package), kInstallTitle,
                                 op::kYesNo | op::kIconQuestion) != op::kAnswerYes) {
        return 0;
    }
    // The operator has already agreed, so -y keeps apt-get from asking again.
    const std::vector<std::string> install = {"install", "-y", kPackage};
    op::Current().BeginWaitCursor();
    std::optional<int> code;
    if (root) {
        code = system.Run(kAptGet, install);
    } else {
        // pkexec takes the program to run as its first argument, followed by that program's own
        // arguments.
        std::vector<std::string> elevated = {kAptGet};
        elevated.insert(elevated.end(), install.begin(), install.end());
        code = system.Run(kPkexec, elevated);
    }
    op::Current().EndWaitCursor();
    // The installer reports its own failures; its code becomes ours, so a script sees them.
    return code ? *code : 1;
}
} // namespace

int RunSetup(SetupSystem& system) {
    const std::string library = system.LibraryFolder() + "/" + kIoLibrary;
    if (!system.FileExists(library)) {
        const int answer = op::Current().MessageBox(kIoMissingText, kIoMissingTitle, op::kYesNo);
        // The text asks whether to cancel, so Yes ends the run and No goes on without the library.
        if (answer == op::kAnswerYes) {
            return 0;
        }
    }
    return Install(system);
}

} // namespace velloran::setup
