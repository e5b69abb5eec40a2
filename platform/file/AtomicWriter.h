#pragma once

#include "platform/file/AtomicFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace velloran::file {

// writeFileAtomically for a file made in pieces, so that it is never held in memory whole:
// the same temporary in the target's folder, the same flush, rename and folder flush, and
// the same guarantees. The temporary is opened (and, when the target exists, given its
// permission bits) at construction; the bytes go into it as they are written, in order or
// at any offset; commit() puts the file in place. The first failure ends the write: the
// temporary is removed at once, later writes do nothing, and commit() answers that failure.
// A writer destroyed without commit() removes its temporary and leaves the target as it was.
// One thread at a time.
class AtomicWriter {
public:
    explicit AtomicWriter(std::filesystem::path target);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    // False once a step failed (or after commit); failure() then tells which and why.
    bool ok() const { return fd_ >= 0 && failure_.ok(); }
    const WriteResult& failure() const { return failure_; }

    // Writes size bytes where the last write ended (at 0 first). False when they could not
    // be written, or when an earlier step had failed.
    bool write(const void* data, std::size_t size);
    // Writes size bytes at offset (bytes, from the file's start); a gap before it reads as
    // zeros. The next write() continues after them.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);

    // A name under which a library that writes only to a named file fills the temporary
    // itself (it opens, writes and closes it; /proc/self/fd/N for an unnamed one). Its bytes
    // count as written; commit() then works as after write(). Empty once a step failed. The
    // owner may write the temporary until commit(), which gives it the kept permissions.
    std::filesystem::path fillName();

    // Flushes the bytes to disk, renames the temporary over the target and flushes the
    // folder: the result as writeFileAtomically's. Called once; a second call answers the
    // first one's failure, or a failure of its own when the first succeeded.
    WriteResult commit();

private:
    void abandon(int err, const std::string& step);

    std::filesystem::path target_;
    std::filesystem::path temp_; // empty while the file has no name
    int fd_ = -1;
    std::uint64_t position_ = 0;
    mode_t keptMode_ = 0; // the old file's permission bits, when a replacement keeps them
    bool widened_ = false; // owner write added for fillName()
    WriteResult failure_;
};

} // namespace velloran::file
