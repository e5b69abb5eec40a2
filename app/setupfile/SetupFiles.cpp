#include "app/setupfile/SetupFiles.h"

#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupArchive.h"
#include "model/archive/Archive.h"
#include "platform/compound/CompoundFile.h"
#include "platform/file/AtomicFile.h"
#include "platform/operator/Operator.h"

#include <istream>
#include <iterator>
#include <vector>

namespace setupfile {
namespace {

namespace op = velloran::op;

constexpr const char* kFrameworkCaption = "Vudo";

} // namespace

std::string SaveArchive(CTamrixDoc& doc, SetupViewArchive* view) {
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        WriteSetupArchive(doc, ar, view);
    }
    return std::string(bytes.begin(), bytes.end());
}

std::string SaveCompound(CTamrixDoc& doc, SetupViewArchive* view) {
    return velloran::compound::writeSingleStream(kContentsStream, SaveArchive(doc, view));
}

void LoadBytes(CTamrixDoc& doc, std::string_view bytes, SetupViewArchive* view) {
    std::string contents;
    if (velloran::compound::isCompoundFile(bytes)) {
        velloran::compound::StreamRead read =
            velloran::compound::readRootStream(bytes, kContentsStream);
        if (!read.bytes)
            throw CArchiveException(CArchiveException::genericException, "", read.error);
        contents = std::move(*read.bytes);
        bytes = contents;
    }
    SetupImage image = ReadSetupArchive(doc, bytes);
    CommitSetupImage(doc, image, view);
}

void LoadStream(CTamrixDoc& doc, std::istream& in, SetupViewArchive* view) {
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw CArchiveException(CArchiveException::genericException, "", "cannot read the file");
    LoadBytes(doc, bytes, view);
}

bool SaveFile(CTamrixDoc& doc, const std::string& path, SetupViewArchive* view) {
    std::string error;
    try {
        const velloran::file::WriteResult written =
            velloran::file::writeFileAtomically(path, SaveCompound(doc, view));
        if (written.ok() || written.replaced)
            return true;
        error = written.what;
    } catch (const std::exception& e) {
        error = e.what();
    }
    op::Current().MessageBox("Failed to save document.\n\n" + error, kFrameworkCaption,
                             op::kOk | op::kIconExclamation);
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
    io.saveFile = [view](CTamrixDoc& d, const std::string& path) {
        return SaveFile(d, path, view);
    };
    io.report = [](CTamrixDoc& d, std::exception_ptr e) { ReportLoadError(d, e); };
    doc.SetSetupArchiveIo(std::move(io));
}

} // namespace setupfile
