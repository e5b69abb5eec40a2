#include "platform/process/SuitePrograms.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace velloran::process {

namespace {

bool IsProgram(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::string FindSuiteProgram(const std::string& folder, std::string_view name) {
    if (folder.empty() || name.empty())
        return {};
    const std::filesystem::path beside = std::filesystem::path(folder) / name;
    if (IsProgram(beside))
        return beside.string();
    const std::filesystem::path list =
        std::filesystem::path(folder).parent_path().parent_path() / kBuildProgramList;
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos || std::string_view(line).substr(0, equals) != name)
            continue;
        std::filesystem::path listed = line.substr(equals + 1);
        if (listed.is_relative())
            listed = list.parent_path() / listed;
        return IsProgram(listed) ? listed.lexically_normal().string() : std::string();
    }
    return {};
}

std::string SuiteLauncherPath(const std::string& folder) {
    const std::string found = FindSuiteProgram(folder, "hubrane");
    return found.empty() ? folder + "hubrane" : found;
}

} // namespace velloran::process
