#include "platform/compound/CompoundFile.h"

#include "platform/compound/FileOutput.h"
#include "platform/compound/Library.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <stdexcept>

namespace velloran::compound {
namespace {

using detail::LibraryChecks;
using detail::Ref;

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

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
        result.error = detail::takeError(error, "damaged compound file");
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

// Writes one root stream into sink, its bytes from produce; sinkFailed tells, after each
// write, whether the sink below has refused one. Throws as writeSingleStream does.
void writeInto(GsfOutput* sink, std::string_view streamName,
               const std::function<void(const StreamWrite&)>& produce,
               const std::function<bool()>& sinkFailed) {
    // Closing the root closes the sink too; the sink is only released afterwards.
    Ref<GsfOutfile> root(gsf_outfile_msole_new(sink));
    if (!root)
        throw std::runtime_error("cannot create the compound file");
    const std::string name(streamName);
    Ref<GsfOutput> stream(gsf_outfile_new_child(root.get(), name.c_str(), FALSE));
    if (!stream) {
        gsf_output_close(GSF_OUTPUT(root.get()));
        throw std::runtime_error("cannot create the stream \"" + name + "\"");
    }
    bool ok = true;
    try {
        produce([&](const void* data, std::size_t size) {
            if (ok && size > 0)
                ok = gsf_output_write(stream.get(), size, static_cast<const guint8*>(data)) &&
                     !sinkFailed();
            if (!ok)
                throw std::runtime_error("cannot write the compound file");
        });
    } catch (...) {
        gsf_output_close(stream.get());
        gsf_output_close(GSF_OUTPUT(root.get()));
        throw;
    }
    ok = gsf_output_close(stream.get()) && ok;
    ok = gsf_output_close(GSF_OUTPUT(root.get())) && ok;
    if (!ok || sinkFailed())
        throw std::runtime_error("cannot write the compound file");
}

} // namespace

StreamView viewRootStream(std::string_view file, std::string_view streamName) {
    detail::initLibrary();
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
                       const std::function<void(const StreamWrite&)>& produce, FileSink& sink) {
    detail::initLibrary();
    detail::SinkWriter writer(sink);
    Ref<GsfOutput> output(detail::newSinkOutput(writer));
    writeInto(output.get(), streamName, produce, [&] { return writer.failed(); });
}

std::string writeSingleStream(std::string_view streamName, std::string_view contents) {
    detail::initLibrary();
    Ref<GsfOutput> sink(gsf_output_memory_new());
    if (!sink)
        throw std::runtime_error("cannot create the compound file");
    writeInto(
        sink.get(), streamName,
        [&](const StreamWrite& write) {
            constexpr std::size_t kChunk = 1 << 20;
            for (std::size_t done = 0; done < contents.size(); done += kChunk)
                write(contents.data() + done, std::min(kChunk, contents.size() - done));
        },
        [] { return false; });
    const gsf_off_t size = gsf_output_size(sink.get());
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

} // namespace velloran::compound
