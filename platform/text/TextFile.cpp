#include "platform/text/TextFile.h"

#include "platform/file/AtomicFile.h"
#include "platform/file/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace velloran::text {

FileError::FileError(const std::filesystem::path& path, const std::string& what)
    : std::runtime_error(path.string() + ": " + what), path_(path) {}

std::string ToCrlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

std::string FromCrlf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t cr = text.find("\r\n", start);
        if (cr == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, cr - start));
        start = cr + 1; // the line feed is kept
    }
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    // Only a regular file: a FIFO would hold the open and a device could be read for ever.
    std::string why;
    const int fd = velloran::file::openRegularFile(path, why);
    if (fd < 0)
        throw FileError(path, why);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(::fdopen(fd, "rb"), std::fclose);
    if (!f) {
        const int error = errno;
        ::close(fd);
        throw FileError(path, std::strerror(error));
    }
    std::string bytes;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    }
    // Whatever the size said (files that grow, pseudo-files), read on to the end.
    char chunk[1 << 14];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0)
        bytes.append(chunk, n);
    if (std::ferror(f.get()))
        throw FileError(path, "read error");
    return bytes;
}

bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t maxLength) {
    line.clear();
    bool any = false;
    // get(), not the stream buffer: a read error becomes the stream's bad bit, not an
    // exception out of the buffer.
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n') {
            return true;
        }
        if (line.size() < maxLength) {
            line.push_back(static_cast<char>(c));
        }
    }
    return any && !in.bad();
}

std::string ReadTextFile(const std::filesystem::path& path) {
    return FromCrlf(ReadFileBytes(path));
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (const file::WriteResult r = file::writeFileAtomically(path, bytes); !r.ok())
        throw FileError(path, r.what);
}

CrlfTextFile::CrlfTextFile(std::filesystem::path target) : target_(std::move(target)) {}

void CrlfTextFile::Write(std::string_view text) {
    for (const char c : text) {
        if (c == '\n')
            buffer_ += '\r';
        buffer_ += c;
    }
}

void CrlfTextFile::WriteLine(std::string_view line) {
    Write(line);
    buffer_ += "\r\n";
}

void CrlfTextFile::Commit() {
    if (committed_)
        return;
    WriteFileAtomically(target_, buffer_);
    committed_ = true;
}

} // namespace velloran::text
