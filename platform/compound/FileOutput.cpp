#include "platform/compound/FileOutput.h"

#include <gsf/gsf-output-impl.h>

namespace velloran::compound::detail {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 16;

struct SinkOutput {
    GsfOutput base;
    SinkWriter* writer;
};
struct SinkOutputClass {
    GsfOutputClass base;
};

SinkWriter& writerOf(GsfOutput* output) {
    return *reinterpret_cast<SinkOutput*>(output)->writer;
}

// A refused write is kept by the writer and told at the next write of the stream and at the
// close; to the library it is written, so that its accounting of offsets stays whole (it
// does not look for failed writes, and one that fails leaves its position where it was).
gboolean writeOutput(GsfOutput* output, size_t size, const guint8* data) {
    writerOf(output).write(static_cast<std::uint64_t>(output->cur_offset), data, size);
    return TRUE;
}

// Every write says where it writes, so a seek has nothing to do.
gboolean seekOutput(GsfOutput*, gsf_off_t, GSeekType) {
    return TRUE;
}

gboolean closeOutput(GsfOutput* output) {
    return writerOf(output).flush();
}

void initClass(gpointer klass, gpointer) {
    auto* output = static_cast<GsfOutputClass*>(klass);
    output->Write = writeOutput;
    output->Seek = seekOutput;
    output->Close = closeOutput;
}

GType sinkOutputType() {
    static const GType type = g_type_register_static_simple(
        GSF_OUTPUT_TYPE, "VelloranCompoundSinkOutput", sizeof(SinkOutputClass), initClass,
        sizeof(SinkOutput), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

} // namespace

GsfOutput* newSinkOutput(SinkWriter& writer) {
    auto* output = static_cast<SinkOutput*>(g_object_new(sinkOutputType(), nullptr));
    output->writer = &writer;
    return &output->base;
}

bool SinkWriter::pass(std::uint64_t at, const void* data, std::size_t size) noexcept {
    try {
        failed_ = failed_ || !sink_.writeAt(at, data, size);
    } catch (...) {
        failed_ = true; // nothing may pass through the library's C frames
    }
    return !failed_;
}

bool SinkWriter::flush() noexcept {
    if (!pending_.empty() && !failed_)
        pass(pendingAt_, pending_.data(), pending_.size());
    pending_.clear();
    return !failed_;
}

bool SinkWriter::write(std::uint64_t at, const guint8* data, std::size_t size) noexcept {
    if (failed_)
        return false;
    const bool follows = !pending_.empty() && at == pendingAt_ + pending_.size();
    if (follows && pending_.size() + size <= kPiece) {
        pending_.insert(pending_.end(), data, data + size);
        return true;
    }
    if (!flush())
        return false;
    if (size >= kPiece)
        return pass(at, data, size);
    try {
        pending_.reserve(kPiece);
    } catch (...) {
        return pass(at, data, size);
    }
    pendingAt_ = at;
    pending_.insert(pending_.end(), data, data + size);
    return true;
}

} // namespace velloran::compound::detail
