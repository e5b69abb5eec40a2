#include "app/setupfile/SetupFiles.h"

#include "app/document/TamrixDoc.h"
#include "app/setupfile/ContentsStream.h"
#include "app/setupfile/SetupArchive.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveStream.h"
#include "platform/compound/CompoundFile.h"
#include "platform/file/AtomicFile.h"
#include "platform/file/AtomicWriter.h"
#include "platform/operator/Operator.h"

#include <istream>
#include <iterator>
#include <memory>
#include <vector>

namespace setupfile {
namespace {

namespace op = velloran::op;

constexpr const char* kFrameworkCaption = "Vudo";

} // namespace

namespace {

std::vector<std::uint8_t> ArchiveBytes(CTamrixDoc& doc, SetupViewArchive* view) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{1} << 20);
    {
        CArchive ar(bytes);
        WriteSetupArchive(doc, ar, view);
    }
    return bytes;
}

std::string_view View(const std::vector<std::uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

std::string SaveArchive(CTamrixDoc& doc, SetupViewArchive* view) {
    return std::string(View(ArchiveBytes(doc, view)));
}

std::string SaveCompound(CTamrixDoc& doc, SetupViewArchive* view) {
    return velloran::compound::writeSingleStream(kContentsStream, View(ArchiveBytes(doc, view)));
}

void LoadBytes(CTamrixDoc& doc, std::string_view bytes, SetupViewArchive* view) {
    velloran::compound::StreamView contents;
    if (velloran::compound::isCompoundFile(bytes)) {
        contents = velloran::compound::viewRootStream(bytes, kContentsStream);
        if (!contents.bytes)
            throw CArchiveException(CArchiveException::genericException, "", contents.error);
        bytes = *contents.bytes;
    }
    SetupImage image = ReadSetupArchive(doc, bytes);
    CommitSetupImage(doc, image, view);
}

namespace {

void LoadArchive(CTamrixDoc& doc, velloran::ArchiveStream& stream, SetupViewArchive* view) {
    SetupImage image = ReadSetupArchive(doc, stream);
    CommitSetupImage(doc, image, view);
}

// Whether the file in begins with the compound-file signature; in is left at its start.
bool StartsCompound(std::istream& in) {
    char head[8] = {};
    in.read(head, sizeof head);
    const auto got = static_cast<std::size_t>(in.gcount());
    in.clear();
    in.seekg(0, std::ios::beg);
    return velloran::compound::isCompoundFile(std::string_view(head, got));
}

} // namespace

void LoadStream(CTamrixDoc& doc, std::istream& in, SetupViewArchive* view) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        // Read straight from the file as the records ask for the bytes: a large file is
        // never held in memory whole besides the document's own arrays.
        if (StartsCompound(in)) {
            velloran::compound::RootStreamReader reader(in, kContentsStream);
            if (!reader.error().empty())
                throw CArchiveException(CArchiveException::genericException, "", reader.error());
            ContentsStream contents(reader);
            LoadArchive(doc, contents, view);
            return;
        }
        velloran::IStreamReadStream archive(in);
        LoadArchive(doc, archive, view);
        return;
    }
    in.clear();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw CArchiveException(CArchiveException::genericException, "", "cannot read the file");
    LoadBytes(doc, bytes, view);
}

namespace {

// Archive bytes handed on in pieces of about a megabyte; the small values gathered, a large
// block (an array) passed on as it is rather than copied into the piece.
class ChunkedStream final : public velloran::ArchiveStream {
public:
    explicit ChunkedStream(const velloran::compound::StreamWrite& write) : write_(write) {
        buffer_.reserve(kChunk);
    }
    std::size_t Read(void*, std::size_t) override {
        throw CArchiveException(CArchiveException::writeOnly);
    }
    void Write(const void* data, std::size_t size) override {
        if (size >= kLargeBlock || buffer_.size() + size > kChunk) {
            Flush();
            if (size >= kLargeBlock) {
                write_(data, size);
                return;
            }
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }
    void Flush() override {
        if (!buffer_.empty())
            write_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    static constexpr std::size_t kLargeBlock = std::size_t{1} << 16;
    const velloran::compound::StreamWrite& write_;
    std::vector<std::uint8_t> buffer_;
};

// The compound writer's output, written into the file's temporary as it is made.
class TemporarySink final : public velloran::compound::FileSink {
public:
    explicit TemporarySink(velloran::file::AtomicWriter& file) : file_(file) {}
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
        return file_.writeAt(offset, data, size);
    }

private:
    velloran::file::AtomicWriter& file_;
};

// Writes the .tst file through a temporary and a rename; the error for the operator, empty
// when it was written.
std::string WriteCompoundFile(CTamrixDoc& doc, const std::string& path, SetupViewArchive* view) {
    velloran::file::AtomicWriter file(path);
    try {
        if (file.ok()) {
            TemporarySink sink(file);
            velloran::compound::writeSingleStream(
                kContentsStream,
                [&](const velloran::compound::StreamWrite& write) {
                    ChunkedStream stream(write);
                    CArchive ar(stream, CArchive::store);
                    WriteSetupArchive(doc, ar, view);
                    stream.Flush();
                },
                sink);
        }
    } catch (const std::exception& e) {
        // A write the file refused is told by its cause, not by what it ended.
        if (file.ok())
            return path + ": " + e.what();
    }
    const velloran::file::WriteResult written = file.commit();
    if (written.ok() || written.replaced)
        return {};
    return velloran::file::describeFailure(path, written);
}

} // namespace

bool SaveFile(CTamrixDoc& doc, const std::string& path, SetupViewArchive* view) {
    std::string error;
    try {
        error = WriteCompoundFile(doc, path, view);
        if (error.empty())
            return true;
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
    }
    // One message: the file the operator chose and why it could not be written.
    op::Current().MessageBox("Failed to save document.\n\n" + error, kFrameworkCaption,
                             op::kOk | op::kIconExclamation);
    doc.saveFailureTold = true;
    return false;
}

void ReportLoadError(const CTamrixDoc& doc, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CArchiveException& e) {
        if (e.GetCause() == CArchiveException::badIndex)
            return; // the header check has told the operator
        if (e.GetCause() == CArchiveException::badSchema) {
            if (e.GetFileName() == CArchiveException::kArchiveName && doc.showLoadMessages)
                op::Current().MessageBox("Current file is not fully compatible with the "
                                         "software. It's not serialized properly.",
                                         kFrameworkCaption, op::kOk | op::kIconExclamation);
            return;
        }
        op::Current().MessageBox("Unexpected file format.", kFrameworkCaption,
                                 op::kOk | op::kIconExclamation);
    } catch (...) {
        op::Current().MessageBox("Failed to open document.", kFrameworkCaption,
                                 op::kOk | op::kIconExclamation);
    }
}

void Install(CTamrixDoc& doc, SetupViewArchive* view) {
    SetupArchiveIo io;
    io.load = [view](CTamrixDoc& d, std::istream& in) { LoadStream(d, in, view); };
    io.save = [view](CTamrixDoc& d, std::ostream& out) {
        const std::string bytes = SaveArchive(d, view);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    doc.SetSetupArchiveIo(std::move(io));
    SetupFileHooks hooks;
    hooks.saveFile = [view](CTamrixDoc& d, const std::string& path) {
        return SaveFile(d, path, view);
    };
    hooks.report = [](CTamrixDoc& d, std::exception_ptr e) { ReportLoadError(d, e); };
    doc.SetSetupFileHooks(std::move(hooks));
}

} // namespace setupfile
