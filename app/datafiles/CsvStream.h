#pragma once
// The CSV export's text as it is made: kept whole for a caller that wants one string, or handed
// on in pieces of about 64 KiB to a file, so that a long table never sits in memory whole.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace datafiles {

class CsvStream {
public:
    // Takes one piece; false ends the export (the text after it is dropped).
    using Sink = std::function<bool(std::string_view)>;
    static constexpr std::size_t kPiece = 64 * 1024;

    CsvStream() = default; // keeps the whole text for Take
    explicit CsvStream(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(2 * kPiece); }

    CsvStream& operator+=(std::string_view text) {
        if (ok_) {
            buffer_.append(text);
            if (sink_ && buffer_.size() >= kPiece)
                Flush();
        }
        return *this;
    }
    CsvStream& operator+=(char c) { return *this += std::string_view(&c, 1); }

    // Hands what is kept to the sink; false once it refused a piece.
    bool Flush() {
        if (sink_ && ok_ && !buffer_.empty())
            ok_ = sink_(buffer_);
        buffer_.clear();
        return ok_;
    }
    bool ok() const { return ok_; }
    // The whole text of a stream without sink.
    std::string Take() { return std::move(buffer_); }

private:
    Sink sink_;
    std::string buffer_;
    bool ok_ = true;
};

} // namespace datafiles
