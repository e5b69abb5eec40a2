#include "app/setupfile/SetupFiles.h"

#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupArchive.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveStream.h"
#include "platform/compound/CompoundFile.h"
#include "platform/file/AtomicFile.h"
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

void LoadStream(CTamrixDoc& doc, std::istream& in, SetupViewArchive* view) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        // Left uninitialised: the read fills it, and only what it filled is used.
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
        in.read(buffer.get(), size);
        if (in.bad())
            throw CArchiveException(CArchiveException::genericException, "",
                                    "cannot read the file");
        LoadBytes(doc, std::string_view(buffer.get(), static_cast<std::size_t>(in.gcount())),
                  view);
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

} // namespace

bool SaveFile(CTamrixDoc& doc, const std::string& path, SetupViewArchive* view) {
    std::string error;
    try {
        velloran::file::WriteResult written;
        velloran::compound::writeSingleStream(
            kContentsStream,
            [&](const velloran::compound::StreamWrite& write) {
                ChunkedStream stream(write);
                CArchive ar(stream, CArchive::store);
                WriteSetupArchive(doc, ar, view);
                stream.Flush();
            },
            [&](std::string_view file) {
                written = velloran::file::writeFileAtomically(path, file);
            });
        if (written.ok() || written.replaced)
            return true;
        error = velloran::file::describeFailure(path, written);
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
