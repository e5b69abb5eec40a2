#pragma once

#include "launcher/setup/SetupSystem.h"

#include <string>

namespace velloran::setup {

// The instrument I/O library the suite's VXI-11 instrument connections need (ONC RPC),
// looked for in the system's library folder.
inline constexpr const char* kIoLibrary = "libtirpc.so.3";
// The suite's package on the installation medium, relative to the current folder.
inline constexpr const char* kPackage = "./Install/Q7360R.deb";
inline constexpr const char* kPackageFolder = "Install";
inline constexpr const char* kPackageName = "Q7360R.deb";
inline constexpr const char* kAptGet = "/usr/bin/apt-get";
inline constexpr const char* kPkexec = "/usr/bin/pkexec";

inline constexpr const char* kIoMissingTitle = "Brisdel Conduxa Not Found";
inline constexpr const char* kIoMissingText =
    "Brisdel Conduxa not found.\nIf you want to run the LumexE Software on a PC,\nplease exit "
    "and install the Brisdel Conduxa first.\nThe Brisdel Conduxa can be installed from the "
    "CD.\nDouble click the file \"conduxa_suite_14_2_8931_1_multimedia\" to install. \nWould "
    "you like to cancel the current installation?";
inline constexpr const char* kRightsTitle = "Administrator Privilege Required";
inline constexpr const char* kRightsText =
    "You need to run this application using the \"Run as administrator\" option.";
inline constexpr const char* kPackageMissingTitle = "Installation Package Not Found";
inline constexpr const char* kInstallTitle = "Install Velloran";

// Where the package is looked for: the folder's Install subfolder.
std::string PackagePath(const std::string& folder);
// The message when the package is missing, naming where it was looked for.
std::string PackageMissingText(const std::string& path);
// The question before anything is installed.
std::string InstallQuestion(const std::string& path);

// The front end's run: the I/O library (asking whether to cancel when it is missing), the
// package (nothing is run when it is not there), the rights to install (root, or pkexec to
// ask for them), the operator's go-ahead, then apt-get on the package, waited for. Returns
// the program's exit code: the installer's, 0 when nothing was installed by the operator's
// choice, 1 when the package is missing, it lacked the rights or could not start the
// installer.
int RunSetup(SetupSystem& system);

} // namespace velloran::setup
