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

std::string ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes) {
    // Only a regular file: a FIFO would hold the open and a device could be read for ever.
    std::string bytes;
    std::string why;
    if (!velloran::file::readRegularFile(path, maxBytes, bytes, why)) {
        // The reason without the path in front, which FileError puts there: "x: it is a
        // folder, not a file", "x: No such file or directory".
        const std::string named = path.string();
        std::string reason = why;
        if (reason.rfind(named + ": ", 0) == 0)
            reason.erase(0, named.size() + 2);
        else if (reason.rfind(named + " ", 0) == 0)
            reason = "it" + reason.substr(named.size());
        throw FileError(path, reason);
    }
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

std::string ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
    return FromCrlf(ReadFileBytes(path, maxBytes));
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
