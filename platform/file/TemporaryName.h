#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The name of the temporary file that an atomic write fills before renaming it over its
// target: "<target name>.tmp-<writer pid>-<n>" in the target's folder. The pid in the
// name lets the owner of a folder tell the leftovers of dead writers from live ones.
namespace velloran::file {

std::filesystem::path temporaryName(const std::filesystem::path& target, long pid, unsigned n);

// The writer's pid when `candidate` (a file name, without folder) is a temporary of
// `target`; nothing for every other name.
std::optional<long> temporaryWriter(const std::filesystem::path& target,
                                    const std::string& candidate);

} // namespace velloran::file
