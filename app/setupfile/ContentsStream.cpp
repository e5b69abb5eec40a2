/*
 * Feeds an archive from a compound file's stream through a small read-ahead buffer, which is
 * drained before the file is asked again so that the bytes stay in order. Reader failures reach
 * the archive as its own exception type, and writing is refused.
 */
#include "app/setupfile/ContentsStream.h"

#include "model/archive/ArchiveException.h"

#include <cstring>
#include <stdexcept>

namespace setupfile {
namespace {

constexpr std::size_t kBuffer = std::size_t{1} << 12;

} // namespace

ContentsStream::ContentsStream(velloran::compound::RootStreamReader& reader)
    : reader_(reader), buffer_(new char[kBuffer]) {}

std::size_t ContentsStream::FromFile(void* buffer, std::size_t size) {
    try {
        return reader_.read(buffer, size);
    } catch (const std::runtime_error& e) {
        throw CArchiveException(CArchiveException::genericException,
                                CArchiveException::kArchiveName, e.what());
    }
}

std::size_t ContentsStream::Read(void* buffer, std::size_t size) {
    auto* to = static_cast<char*>(buffer);
    std::size_t done = 0;
    // With 100 bytes held, a read of 5000 copies those 100, then takes the other 4900 straight
    // from the file, as they are at least 4096. A short count is returned only when the file gives
    // 0 bytes.
    while (done < size) {
        if (at_ < held_) {
            const std::size_t n = std::min(size - done, held_ - at_);
            std::memcpy(to + done, buffer_.get() + at_, n);
            at_ += n;
            done += n;
            continue;
        }
        if (size - done >= kBuffer) {
            const std::size_t n = FromFile(to + done, size - done);
            done += n;
            if (n == 0)
                break;
            continue;
        }
        at_ = 0;
        held_ = FromFile(buffer_.get(), kBuffer);
        if (held_ == 0)
            break;
    }
    return done;
}

void ContentsStream::Write(const void*, std::size_t) {
    throw CArchiveException(CArchiveException::readOnly);
}

// Bytes read ahead have left the reader but not yet been delivered, so they are added back.
std::optional<std::uint64_t> ContentsStream::Remaining() const {
    return reader_.remaining() + (held_ - at_);
}

} // namespace setupfile
