#pragma once
// The steps an atomic replacement is made of, shared by the one-shot and the streaming writer:
// a temporary in the target's folder, its bytes, its name, the rename and the folder's flush.
// Each failure is described as WriteResult says (AtomicFile.h).

#include "platform/file/AtomicFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace velloran::file::detail {

std::filesystem::path folderOf(const std::filesystem::path& target);

// A failed step: errno, "<step>: <strerror>" and the operator's plain words.
WriteResult failure(int err, const std::string& step, const std::filesystem::path& target);

// An unnamed file in the target's folder, or, on a file system without them, a named
// temporary created empty (its name in `temp`, which stays empty otherwise); -1 with the
// failure in `failed` when neither could be made.
int openTemporary(const std::filesystem::path& target, mode_t mode, std::filesystem::path& temp,
                  WriteResult& failed);

// 0, or the errno of the write that failed. Writes all size bytes at offset.
int writeAllAt(int fd, const void* data, std::size_t size, std::uint64_t offset);

// Links the unnamed file under a free temporary name; the name, or empty with `err` set.
std::filesystem::path linkUnnamed(int fd, const std::filesystem::path& target, int& err);

// Makes a rename in the folder durable; 0 or the errno.
int flushFolder(const std::filesystem::path& folder);

} // namespace velloran::file::detail
