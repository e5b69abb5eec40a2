/*
 * Answers the installer's questions from the file system and the process's user, and runs child
 * programs to their end.
 */
#include "launcher/setup/SetupSystem.h"

#include "platform/process/ChildProcess.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace velloran::setup {

std::string RealSetupSystem::LibraryFolder() const {
    return VELLORAN_SYSTEM_LIBRARY_FOLDER;
}

bool RealSetupSystem::FileExists(const std::string& path) const {
    std::error_code error;
    // The error_code form reports a failed lookup as false instead of throwing.
    return std::filesystem::exists(path, error);
}

std::string RealSetupSystem::CurrentFolder() const {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    // If the folder cannot be read, "." still gives a usable relative package path.
    return error ? std::string(".") : here.string();
}

bool RealSetupSystem::IsRoot() const {
    return geteuid() == 0;
}

bool RealSetupSystem::HasPkexec() const {
    return access("/usr/bin/pkexec", X_OK) == 0;
}

std::optional<int> RealSetupSystem::Run(const std::string& program,
                                        const std::vector<std::string>& arguments) {
    const process::Started started = process::Start(program, arguments);
    if (!started.ok()) {
        // An empty result means the program never started, which keeps it apart from any exit
        // code.
        return std::nullopt;
    }
    return process::WaitForExit(started.pid);
}

} // namespace velloran::setup
