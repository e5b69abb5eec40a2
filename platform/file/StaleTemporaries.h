#pragma once

#include <cstddef>
#include <filesystem>

namespace velloran::file {

// Removes the temporaries of `target` (TemporaryName.h) whose writer process is gone: a
// writer killed between writing and renaming leaves its temporary for good otherwise. A
// temporary of a live process, or of a process this one may not signal, is left alone.
// Call it only where no writer of the same pid can be mid-write, that is under the lock
// that every writer of the target takes. Returns the number removed; a folder that cannot
// be listed or a file that cannot be removed is skipped.
std::size_t removeStaleTemporaries(const std::filesystem::path& target);

// Whether a process with this pid exists (a zombie counts as existing).
bool processExists(long pid);

} // namespace velloran::file
