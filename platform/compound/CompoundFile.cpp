#include "platform/compound/CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace velloran::compound {
namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void initOnce() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

struct Unref {
    void operator()(void* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <class T> using Ref = std::unique_ptr<T, Unref>;

// libgsf meets damaged input with its internal checks (GLib criticals) and then returns an
// error value. While a file is read, such a check counts as damage: it is recorded instead of
// printed, and it is not fatal even where criticals are (G_DEBUG=fatal-criticals), since the
// bytes come from outside. Files are read on one thread at a time.
class LibraryChecks {
public:
    LibraryChecks()
        : lock_(mutex()),
          fatal_(g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK))),
          handler_(g_log_set_default_handler(&LibraryChecks::record, this)) {}
    ~LibraryChecks() {
        g_log_set_default_handler(handler_, nullptr);
        g_log_set_always_fatal(fatal_);
    }
    LibraryChecks(const LibraryChecks&) = delete;
    LibraryChecks& operator=(const LibraryChecks&) = delete;
    bool failed() const { return failed_; }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static void record(const gchar*, GLogLevelFlags level, const gchar*, gpointer self) {
        if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR))
            static_cast<LibraryChecks*>(self)->failed_ = true;
    }
    std::lock_guard<std::mutex> lock_;
    GLogLevelFlags fatal_;
    GLogFunc handler_;
    bool failed_ = false;
};

std::string takeError(GError* error, const char* fallback) {
    std::string text = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

bool isCompoundFile(std::string_view bytes) {
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

namespace {

StreamView viewStream(std::string_view file, std::string_view streamName, LibraryChecks& checks) {
    StreamView result;
    if (!isCompoundFile(file)) {
        result.error = "not a compound file";
        return result;
    }
    // The memory input only borrows the bytes; they outlive every object made here.
    Ref<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()),
                                             static_cast<gsf_off_t>(file.size()), FALSE));
    if (!input) {
        result.error = "cannot read the file";
        return result;
    }
    GError* error = nullptr;
    Ref<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
    if (!root) {
        result.error = takeError(error, "damaged compound file");
        return result;
    }
    const std::string name(streamName);
    Ref<GsfInput> stream(gsf_infile_child_by_name(root.get(), name.c_str()));
    if (!stream) {
        result.error = "the file holds no \"" + name + "\" stream";
        return result;
    }
    const gsf_off_t size = gsf_input_size(stream.get());
    // A stream's sectors lie inside the file, so a longer one can only be a damaged entry.
    if (size < 0 || static_cast<std::uint64_t>(size) > file.size()) {
        result.error = "damaged compound file: stream longer than the file";
        return result;
    }
    const auto n = static_cast<std::size_t>(size);
    if (n == 0) {
        result.bytes = std::string_view();
        return result;
    }
    // Without a buffer of ours the library answers with its own bytes: the memory input's,
    // when the stream's sectors follow each other in the file, else a copy it assembled.
    const guint8* data = gsf_input_read(stream.get(), n, nullptr);
    if (data == nullptr || checks.failed()) {
        result.error = "damaged compound file: the stream cannot be read";
        return result;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const auto begin = reinterpret_cast<std::uintptr_t>(file.data());
    if (at >= begin && at - begin <= file.size() - n) {
        result.bytes = file.substr(at - begin, n);
        return result;
    }
    // The library's copy lives only as long as the stream object.
    result.held.reset(new char[n]);
    std::memcpy(result.held.get(), data, n);
    result.bytes = std::string_view(result.held.get(), n);
    return result;
}

} // namespace

StreamView viewRootStream(std::string_view file, std::string_view streamName) {
    initOnce();
    StreamView result;
    {
        LibraryChecks checks;
        result = viewStream(file, streamName, checks);
        if (checks.failed()) {
            result.bytes.reset();
            result.held.reset();
            result.error = "damaged compound file";
        }
    }
    return result;
}

StreamRead readRootStream(std::string_view file, std::string_view streamName) {
    StreamView view = viewRootStream(file, streamName);
    StreamRead result;
    if (view.bytes)
        result.bytes.emplace(*view.bytes);
    result.error = std::move(view.error);
    return result;
}

void writeSingleStream(std::string_view streamName,
                       const std::function<void(const StreamWrite&)>& produce,
                       const std::function<void(std::string_view file)>& consume) {
    initOnce();
    Ref<GsfOutput> sink(gsf_output_memory_new());
    if (!sink)
        throw std::runtime_error("cannot create the compound file");
    // Closing the root closes the sink too; the sink is only released afterwards.
    Ref<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
    if (!root)
        throw std::runtime_error("cannot create the compound file");
    const std::string name(streamName);
    Ref<GsfOutput> stream(gsf_outfile_new_child(root.get(), name.c_str(), FALSE));
    if (!stream)
        throw std::runtime_error("cannot create the stream \"" + name + "\"");
    bool ok = true;
    try {
        produce([&](const void* data, std::size_t size) {
            if (ok && size > 0)
                ok = gsf_output_write(stream.get(), size, static_cast<const guint8*>(data));
        });
    } catch (...) {
        gsf_output_close(stream.get());
        gsf_output_close(GSF_OUTPUT(root.get()));
        throw;
    }
    ok = gsf_output_close(stream.get()) && ok;
    ok = gsf_output_close(GSF_OUTPUT(root.get())) && ok;
    if (!ok)
        throw std::runtime_error("cannot write the compound file");
    const gsf_off_t size = gsf_output_size(sink.get());
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    consume(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)));
}

std::string writeSingleStream(std::string_view streamName, std::string_view contents) {
    std::string file;
    writeSingleStream(
        streamName,
        [&](const StreamWrite& write) {
            constexpr std::size_t kChunk = 1 << 20;
            for (std::size_t done = 0; done < contents.size(); done += kChunk)
                write(contents.data() + done, std::min(kChunk, contents.size() - done));
        },
        [&](std::string_view bytes) { file.assign(bytes); });
    return file;
}

} // namespace velloran::compound
