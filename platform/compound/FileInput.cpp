#include "platform/compound/FileInput.h"

#include <algorithm>
#include <cstring>
#include <gsf/gsf-input-impl.h>
#include <istream>

namespace velloran::compound::detail {
namespace {

constexpr std::size_t kWindow = std::size_t{1} << 16;

struct FileInput {
    GsfInput base;
    FileSource* source;
};
struct FileInputClass {
    GsfInputClass base;
};

GType fileInputType();

GsfInput* newInput(FileSource& source) {
    auto* input = static_cast<FileInput*>(g_object_new(fileInputType(), nullptr));
    input->source = &source;
    gsf_input_set_size(&input->base, static_cast<gsf_off_t>(source.size()));
    return &input->base;
}

GsfInput* dupInput(GsfInput* input, GError**) {
    return newInput(*reinterpret_cast<FileInput*>(input)->source);
}

const guint8* readInput(GsfInput* input, size_t size, guint8* buffer) {
    return reinterpret_cast<FileInput*>(input)->source->read(
        static_cast<std::uint64_t>(input->cur_offset), size, buffer);
}

// Every read says where it reads, so a seek has nothing to do; the range is checked above.
gboolean seekInput(GsfInput*, gsf_off_t, GSeekType) {
    return FALSE;
}

void initClass(gpointer klass, gpointer) {
    auto* input = static_cast<GsfInputClass*>(klass);
    input->Dup = dupInput;
    input->Read = readInput;
    input->Seek = seekInput;
}

GType fileInputType() {
    static const GType type = g_type_register_static_simple(
        GSF_INPUT_TYPE, "VelloranCompoundFileInput", sizeof(FileInputClass), initClass,
        sizeof(FileInput), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

} // namespace

GsfInput* newFileInput(FileSource& source) {
    return newInput(source);
}

bool FileSource::readRaw(std::uint64_t at, void* to, std::size_t size) {
    if (inAt_ != at) {
        in_.clear();
        if (!in_.seekg(static_cast<std::streamoff>(at), std::ios::beg)) {
            inAt_.reset();
            return false;
        }
    }
    in_.read(static_cast<char*>(to), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(in_.gcount()) != size) {
        inAt_.reset();
        return false;
    }
    inAt_ = at + size;
    return true;
}

const guint8* FileSource::read(std::uint64_t at, std::size_t size, guint8* buffer) noexcept {
    if (size > size_ || at > size_ - size)
        return nullptr;
    if (probing_) {
        static guint8 nothing;
        return buffer ? buffer : &nothing;
    }
    try {
        const bool inWindow = at >= windowAt_ && at - windowAt_ + size <= windowSize_;
        // A read into the caller's buffer is a stream's own bytes: they go there straight,
        // small ones too, so that no byte is read ahead into the window and then read again.
        if (buffer && !inWindow)
            return readRaw(at, buffer, size) ? buffer : nullptr;
        if (!inWindow) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(std::max(size, kWindow), size_ - at));
            if (window_.size() < want)
                window_.resize(want);
            windowSize_ = 0;
            if (!readRaw(at, window_.data(), want))
                return nullptr;
            windowAt_ = at;
            windowSize_ = want;
        }
        const guint8* from = window_.data() + (at - windowAt_);
        if (!buffer)
            return from;
        std::memcpy(buffer, from, size);
        return buffer;
    } catch (...) {
        // An istream that throws (or memory running out) is a read that failed; nothing
        // may pass through the library's C frames.
        inAt_.reset();
        windowSize_ = 0;
        return nullptr;
    }
}

} // namespace velloran::compound::detail
