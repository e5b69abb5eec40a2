#pragma once
// The archive bytes of a .tst file's "Contents" stream, read straight from the file: small
// values come from a buffer of a page, a large block (an array) is read from the file into its
// place, past the buffer. The buffer is small because what it reads ahead of an array is
// copied into the array again.

#include "model/archive/ArchiveStream.h"
#include "platform/compound/CompoundFile.h"

#include <memory>

namespace setupfile {

class ContentsStream final : public velloran::ArchiveStream {
public:
    // reader must be open and outlive the stream.
    explicit ContentsStream(velloran::compound::RootStreamReader& reader);
    // Throws CArchiveException(genericException) when the file cannot be read.
    std::size_t Read(void* buffer, std::size_t size) override;
    void Write(const void* data, std::size_t size) override;
    std::optional<std::uint64_t> Remaining() const override;

private:
    std::size_t FromFile(void* buffer, std::size_t size);

    velloran::compound::RootStreamReader& reader_;
    std::unique_ptr<char[]> buffer_;
    std::size_t at_ = 0;   // the next byte of the buffer to read
    std::size_t held_ = 0; // the bytes the buffer holds
};

} // namespace setupfile
