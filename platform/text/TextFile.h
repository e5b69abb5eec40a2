#pragma once
// Text files as the suite writes and reads them: lines end in carriage return plus line
// feed on disk and in a bare line feed inside the program, whatever the platform.

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velloran::text {

// A file that could not be opened, read or written; what() names the file and the cause.
class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& path, const std::string& what);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Every "\n" of `text` becomes "\r\n" (a "\r\n" already there is kept as it is).
std::string ToCrlf(std::string_view text);

// Every "\r\n" becomes "\n"; lone carriage returns stay.
std::string FromCrlf(std::string_view text);

// The next line of `in` without its "\n", cut to at most `maxLength` characters: the rest of a
// longer line is read past, never held, so a file without line ends costs no memory. False at
// the end of the stream (a last line without "\n" still counts).
bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t maxLength);

// What a reader takes when its format names no smaller bound.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{256} << 20;

// The whole file, line ends turned into "\n". Throws FileError, also for a file of more than
// maxBytes (what the format read can hold), before more than that is read.
std::string ReadTextFile(const std::filesystem::path& path,
                         std::size_t maxBytes = kMaxTextFileBytes);

// The whole file as it lies on disk, read in one piece; only a regular file of at most
// maxBytes. Throws FileError.
std::string ReadFileBytes(const std::filesystem::path& path,
                          std::size_t maxBytes = kMaxTextFileBytes);

// Collects text in memory and replaces the target in one step on Commit
// (WriteFileAtomically), so a failed or abandoned write never leaves a half-written file.
// Without Commit nothing reaches the disk.
class CrlfTextFile {
public:
    explicit CrlfTextFile(std::filesystem::path target);
    CrlfTextFile(const CrlfTextFile&) = delete;
    CrlfTextFile& operator=(const CrlfTextFile&) = delete;

    // Appends text; each "\n" is written as "\r\n".
    void Write(std::string_view text);
    // Appends the line and its line end.
    void WriteLine(std::string_view line);
    // Appends bytes unchanged (already in their file form).
    void WriteRaw(std::string_view bytes) { buffer_.append(bytes); }
    std::string& raw() { return buffer_; }

    // Writes and renames; throws FileError. Calling it twice writes once.
    void Commit();

private:
    std::filesystem::path target_;
    std::string buffer_;
    bool committed_ = false;
};

// Replaces `path` with `bytes` through platform/file/AtomicFile.h: a temporary file beside
// it, flushed to disk and renamed over it. Throws FileError; the old file then stays as it was
// (unless only the final flush of the folder failed, after the rename).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace velloran::text
