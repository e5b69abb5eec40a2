#pragma once
// libgsf's view of a FileSink (CompoundFile.h): the compound-file writer's output, passed on
// as it comes. Its many small writes (allocation tables, the header completed last) are
// gathered into pieces; a large one (a stream's bytes) goes to the sink as it is.

#include "platform/compound/CompoundFile.h"

#include <cstdint>
#include <gsf/gsf-output.h>
#include <vector>

namespace velloran::compound::detail {

class SinkWriter {
public:
    explicit SinkWriter(FileSink& sink) : sink_(sink) {}
    // False once anything failed, this write or an earlier one.
    bool write(std::uint64_t at, const guint8* data, std::size_t size) noexcept;
    bool flush() noexcept;
    bool failed() const { return failed_; }

private:
    bool pass(std::uint64_t at, const void* data, std::size_t size) noexcept;

    FileSink& sink_;
    std::vector<guint8> pending_;
    std::uint64_t pendingAt_ = 0;
    bool failed_ = false;
};

// A new output writing through writer (which must outlive it).
GsfOutput* newSinkOutput(SinkWriter& writer);

} // namespace velloran::compound::detail
