#pragma once
// libgsf's view of a file on disk, read through a seekable std::istream in pieces: what the
// compound-file reader asks for without a buffer of its own (header, allocation tables,
// directory) comes from a window kept here; a read into the caller's buffer goes straight
// from the file into it unless the window already holds its bytes. While probing, reads only
// check that their bytes lie inside the file and move nothing, so that a stream can be
// checked whole before it is read.

#include <cstddef>
#include <cstdint>
#include <gsf/gsf-input.h>
#include <iosfwd>
#include <optional>
#include <vector>

namespace velloran::compound::detail {

class FileSource {
public:
    // in must be seekable and outlive this object; size is its length in bytes.
    FileSource(std::istream& in, std::uint64_t size) : in_(in), size_(size) {}
    std::uint64_t size() const { return size_; }
    void setProbing(bool probing) { probing_ = probing; }

    // size bytes at offset at: into buffer when it is given, else into the window; null when
    // they cannot be read. A window pointer is valid until the next read.
    const guint8* read(std::uint64_t at, std::size_t size, guint8* buffer) noexcept;

private:
    bool readRaw(std::uint64_t at, void* to, std::size_t size);

    std::istream& in_;
    std::uint64_t size_;
    bool probing_ = false;
    std::vector<guint8> window_;
    std::uint64_t windowAt_ = 0;
    std::size_t windowSize_ = 0;   // bytes of the window that hold the file's
    std::optional<std::uint64_t> inAt_; // where in_ stands, when known
};

// A new input over source (which must outlive it), sized as the file.
GsfInput* newFileInput(FileSource& source);

} // namespace velloran::compound::detail
