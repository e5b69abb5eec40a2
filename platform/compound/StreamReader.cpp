/*
 * Opens one named stream of a compound file and hands out its bytes in order, without loading the
 * file. The constructor measures the file, checks its first bytes, then has open() build a chain
 * in which the library's stream reads through its root, the root through its input, and the input
 * through the FileSource. The whole stream is probed once before the first byte is given out. A
 * failure while opening is kept as text in error, and read() throws it; a failure during a later
 * read is thrown at once.
 */
#include "platform/compound/CompoundFile.h"
#include "platform/compound/FileInput.h"
#include "platform/compound/Library.h"

#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <istream>
#include <stdexcept>

namespace velloran::compound {

struct RootStreamReader::Impl {
    Impl(std::istream& in, std::uint64_t size) : source(in, size) {}
    // Declared first, so that it outlives the library's objects that read through it.
    detail::FileSource source;
    // Members are destroyed in reverse order, so the stream goes before the root and the root
    // before the input it reads.
    detail::Ref<GsfInput> input;
    detail::Ref<GsfInfile> root;
    detail::Ref<GsfInput> stream;
    std::uint64_t size = 0;
    std::string error;

    void open(std::string_view streamName, detail::LibraryChecks& checks);
};

// The steps of viewRootStream's reading, in its order and with its errors, over the file.
void RootStreamReader::Impl::open(std::string_view streamName, detail::LibraryChecks& checks) {
    input.reset(detail::newFileInput(source));
    GError* failure = nullptr;
    root.reset(gsf_infile_msole_new(input.get(), &failure));
    if (!root) {
        error = detail::takeError(failure, "damaged compound file");
        return;
    }
    const std::string name(streamName);
    stream.reset(gsf_infile_child_by_name(root.get(), name.c_str()));
    if (!stream) {
        error = "the file holds no \"" + name + "\" stream";
        return;
    }
    const gsf_off_t n = gsf_input_size(stream.get());
    // A stream's sectors lie inside the file, so a longer one can only be a damaged entry.
    if (n < 0 || static_cast<std::uint64_t>(n) > source.size()) {
        error = "damaged compound file: stream longer than the file";
        return;
    }
    size = static_cast<std::uint64_t>(n);
    if (size == 0)
        return;
    // The whole stream read as viewRootStream reads it, with the file's bytes left where
    // they are: the same damage is refused here, before any of it is used.
    source.setProbing(true);
    // With probing on, the source only checks ranges, so the bytes behind this pointer mean
    // nothing; it is compared with null and then dropped.
    const guint8* whole = gsf_input_read(stream.get(), static_cast<std::size_t>(size), nullptr);
    source.setProbing(false);
    // gsf_input_seek returns TRUE on failure. The rewind is needed because the probe left the
    // stream at its end, where remaining() would be 0.
    if (whole == nullptr || checks.failed() || gsf_input_seek(stream.get(), 0, G_SEEK_SET)) {
        error = "damaged compound file: the stream cannot be read";
        return;
    }
}

RootStreamReader::RootStreamReader(std::istream& file, std::string_view streamName) {
    detail::initLibrary();
    // A stream left in a failed state by earlier use would refuse the seek that measures it.
    file.clear();
    const bool seekable = static_cast<bool>(file.seekg(0, std::ios::end));
    const std::streamoff end = seekable ? static_cast<std::streamoff>(file.tellg()) : -1;
    impl_ = std::make_unique<Impl>(file, end > 0 ? static_cast<std::uint64_t>(end) : 0);
    if (end < 0) {
        impl_->error = "cannot read the file";
        return;
    }
    char head[8] = {};
    // A file shorter than 8 bytes fails the source's range check and gives null, so it is reported
    // as not a compound file.
    const guint8* read = impl_->source.read(0, sizeof head, reinterpret_cast<guint8*>(head));
    if (read == nullptr || !isCompoundFile(std::string_view(head, sizeof head))) {
        impl_->error = "not a compound file";
        return;
    }
    {
        detail::LibraryChecks checks;
        impl_->open(streamName, checks);
        // A recorded library check wins over whatever open() answered: it replaces a more precise
        // message and also turns an apparent success into an error.
        if (checks.failed())
            impl_->error = "damaged compound file";
    }
    if (!impl_->error.empty()) {
        impl_->stream.reset();
        impl_->root.reset();
        impl_->input.reset();
        impl_->size = 0;
    }
}

RootStreamReader::~RootStreamReader() = default;

const std::string& RootStreamReader::error() const {
    return impl_->error;
}

std::uint64_t RootStreamReader::size() const {
    return impl_->size;
}

std::uint64_t RootStreamReader::remaining() const {
    if (!impl_->stream)
        return 0;
    return impl_->size - static_cast<std::uint64_t>(gsf_input_tell(impl_->stream.get()));
}

std::size_t RootStreamReader::read(void* buffer, std::size_t size) {
    if (!impl_->error.empty())
        throw std::runtime_error(impl_->error);
    const std::uint64_t left = remaining();
    // With 30 bytes left, a request for 100 reads 30, and the next call returns 0, which marks the
    // end.
    const std::size_t n = size < left ? size : static_cast<std::size_t>(left);
    if (n == 0)
        return 0;
    auto* to = static_cast<guint8*>(buffer);
    bool damaged = false;
    const guint8* got = nullptr;
    {
        detail::LibraryChecks checks;
        got = gsf_input_read(impl_->stream.get(), n, to);
        damaged = checks.failed();
    }
    if (got == nullptr || damaged)
        throw std::runtime_error("cannot read the file");
    if (got != to)
        std::memcpy(to, got, n);
    return n;
}

} // namespace velloran::compound
