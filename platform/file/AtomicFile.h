#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The suite's one way to replace a file: every reader sees either the old file or the
// whole new one, and once the write reports success the new one survives a crash.
namespace velloran::file {

struct WriteResult {
    int error = 0;         // errno of the step that failed; 0 on success
    bool replaced = false; // the target already holds the new bytes (also when the
                           // last step, flushing the folder, failed)
    std::string what;      // the failed step and its cause, without the target's name:
                           // "cannot write (temporary file x.tmp-12-0): No space left on device"
    bool ok() const { return error == 0; }
};

// Writes `bytes` to a temporary file in the target's folder (TemporaryName.h), flushes it
// to disk, renames it over `target` and flushes the folder. The new file has mode 0666
// less the umask. Until the rename the target is untouched, and on any failure the
// temporary is removed. The folder must exist.
WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

} // namespace velloran::file
