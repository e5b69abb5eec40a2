#pragma once
// Compound files in the published structured-storage format (OLE compound file binary
// format), reduced to what the setup files need: one named stream at the root, read from and
// written to bytes in memory, or read from and written to a file in pieces.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::compound {

// True when bytes begin with the compound-file signature D0 CF 11 E0 A1 B1 1A E1.
bool isCompoundFile(std::string_view bytes);

struct StreamRead {
    std::optional<std::string> bytes; // the stream's contents; empty on failure
    std::string error;                // why it failed, for the operator
};

// The stream streamName at the root of the compound file held in file. Fails (without
// throwing) when file is no well-formed compound file, lacks the stream, or promises a
// stream longer than the file itself could hold.
StreamRead readRootStream(std::string_view file, std::string_view streamName);

// The same stream without a copy where its sectors lie in one run inside file (as in a file
// written in one go); otherwise its bytes are copied and held here. bytes is valid while file
// and this object live (moving the object keeps it valid).
struct StreamView {
    std::optional<std::string_view> bytes; // empty on failure
    std::string error;                     // why it failed, for the operator
    std::unique_ptr<char[]> held;          // the copy bytes points into, if one was needed
};
StreamView viewRootStream(std::string_view file, std::string_view streamName);

// A compound file holding one root stream streamName with contents. Throws
// std::runtime_error when the library fails.
std::string writeSingleStream(std::string_view streamName, std::string_view contents);

// Where a compound file goes as it is made. The writer completes the header last, so writes
// come at any offset (most of them one after the other); a gap reads as zeros.
class FileSink {
public:
    virtual ~FileSink() = default;
    // Writes size bytes at offset (bytes from the file's start). False when they could not
    // be written; the sink keeps the cause.
    virtual bool writeAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
};

// The file writeSingleStream(streamName, contents) makes, byte for byte, without holding the
// contents or the file: produce writes the stream's bytes through the function it is given
// (any number of calls) and the file goes into sink as it is made. Throws std::runtime_error
// when the library fails or the sink refuses a write (the write that produce was making, so
// that nothing more is made); exceptions of produce pass through.
using StreamWrite = std::function<void(const void* data, std::size_t size)>;
void writeSingleStream(std::string_view streamName,
                       const std::function<void(const StreamWrite&)>& produce, FileSink& sink);

// The stream streamName at the root of the compound file that file holds (from its first
// byte; it must be seekable and outlive the reader), read in pieces straight from the file,
// which is never held in memory whole. It refuses what viewRootStream refuses, with the same
// error, before the first read: the whole stream's sectors are checked to lie in the file.
class RootStreamReader {
public:
    RootStreamReader(std::istream& file, std::string_view streamName);
    ~RootStreamReader();
    RootStreamReader(const RootStreamReader&) = delete;
    RootStreamReader& operator=(const RootStreamReader&) = delete;

    // Empty when the stream is open; otherwise why it is not, for the operator.
    const std::string& error() const;
    // The stream's bytes in all, and those not read yet.
    std::uint64_t size() const;
    std::uint64_t remaining() const;
    // Reads the next min(size, remaining()) bytes into buffer and returns their count.
    // Throws std::runtime_error when the file cannot be read (the disk failed, or the file
    // changed since it was opened), or when the stream is not open.
    std::size_t read(void* buffer, std::size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace velloran::compound
