/*
 * Hands out lines from either of two sources: a view of text in memory, which Next shortens from
 * the front, or a file, which Fill reads into buffer_ piece by piece. The lines are views into the
 * caller's text or into buffer_, so text in memory must outlive the object. Unread only sets a
 * flag; the following Next then answers from last_ without touching either source.
 */
#include "model/touchstone/TouchstoneLines.h"

#include "platform/file/RegularFile.h"
#include "platform/text/TextFile.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
constexpr std::size_t kPiece = 1 << 16;
}

TouchstoneLines::TouchstoneLines(std::string_view text) : text_(text) {}

TouchstoneLines::TouchstoneLines(const std::filesystem::path& path)
    : path_(path), file_(nullptr, std::fclose) {
    // Only a regular file: a FIFO would hold the open and a device could be read for ever.
    std::string why;
    const int fd = velloran::file::openRegularFile(path, why);
    if (fd < 0)
        throw velloran::text::FileError(path, why);
    file_.reset(::fdopen(fd, "rb"));
    if (!file_) {
        // errno is saved first because close may overwrite it. The descriptor is closed by hand
        // since file_ owns it only once fdopen has succeeded.
        const int error = errno;
        ::close(fd);
        throw velloran::text::FileError(path, std::strerror(error));
    }
}

bool TouchstoneLines::Fill() {
    if (!file_ || std::feof(file_.get()))
        return false;
    buffer_.erase(0, start_); // the lines handed out are done with
    start_ = 0;
    const std::size_t held = buffer_.size();
    // Grown by a full piece for fread to write into, then cut back to what arrived: 10 bytes held
    // and 300 read leave 310.
    buffer_.resize(held + kPiece);
    const std::size_t n = std::fread(buffer_.data() + held, 1, kPiece, file_.get());
    buffer_.resize(held + n);
    if (std::ferror(file_.get()))
        throw velloran::text::FileError(path_, "read error");
    return n > 0 || !std::feof(file_.get());
}

void TouchstoneLines::TooLong() const {
    throw velloran::text::FileError(
        path_, "line " + std::to_string(number_ + 1) + " is longer than " +
                   std::to_string(kLongestLine) +
                   " characters, which no Touchstone line is: the file was not read.");
}

bool TouchstoneLines::Next(std::string_view& line) {
    if (repeat_) {
        repeat_ = false;
        line = last_;
        ++number_;
        return true;
    }
    if (!file_) {
        if (text_.empty())
            return false;
        const std::size_t end = text_.find('\n');
        last_ = text_.substr(0, end);
        text_ = end == std::string_view::npos ? std::string_view() : text_.substr(end + 1);
    } else {
        std::size_t searched = start_;
        std::size_t end;
        while ((end = buffer_.find('\n', searched)) == std::string::npos) {
            if (buffer_.size() - start_ > kLongestLine)
                TooLong();
            // With start_ at 100 and 150 bytes held, the search resumes at 50, past the bytes
            // already searched.
            searched = buffer_.size() - start_; // offsets move when Fill drops the done lines
            if (!Fill()) {
                end = buffer_.size();
                break;
            }
        }
        if (end - start_ > kLongestLine)
            TooLong();
        if (start_ >= buffer_.size() && end >= buffer_.size())
            return false;
        last_ = std::string_view(buffer_).substr(start_, end - start_);
        start_ = end + 1;
    }
    line = last_;
    ++number_;
    return true;
}

// Call it only after a Next that returned true, and once per line: a second call in a row would
// lower the number twice but repeat the line once.
void TouchstoneLines::Unread() {
    repeat_ = true;
    --number_;
}
