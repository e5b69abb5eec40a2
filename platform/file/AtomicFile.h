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
    std::string cause;     // the same for the operator, in plain words: "the disk is full",
                           // "the folder /data/x does not exist"
    bool ok() const { return error == 0; }
};

// Writes `bytes` to an unnamed file in the target's folder (O_TMPFILE), flushes it to disk,
// links it in under a temporary name (TemporaryName.h), renames that over `target` and
// flushes the folder. A writer killed before the link leaves nothing behind; one killed
// between link and rename, or on a file system without unnamed files (where the temporary
// is named from the start), leaves a temporary that removeStaleTemporaries clears. A
// replaced file keeps its permission bits; a new one has mode 0666 less the umask. Until
// the rename the target is untouched, and on any failure the temporary is removed. The
// folder must exist.
WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Whether a replacement of `target` holding `bytes` bytes could be written now: the write
// runs as writeFileAtomically's does up to the flush, into a file that is never linked in
// (or a named temporary, removed). Tells why a write elsewhere failed (another copy of
// this library, in a module, does not share its answer).
WriteResult probeReplacement(const std::filesystem::path& target, std::size_t bytes);

// One line for a message box: the file and why it could not be written,
// "/data/x/a.tst: the folder /data/x does not exist".
std::string describeFailure(const std::filesystem::path& target, const WriteResult& result);

} // namespace velloran::file
