/*
 * Joins the document to its setup files by choosing the container and leaving the records to
 * ReadSetupArchive and WriteSetupArchive. Every load has two steps: the file is read into a
 * SetupImage, which may throw, and only then does CommitSetupImage change the document. Install
 * hands the document hooks that lead here: the stream save writes the bare archive, the file save
 * writes the compound form, and loading takes either.
 */
#include "app/setupfile/SetupFiles.h"

#include "app/document/TamrixDoc.h"
#include "app/setupfile/ContentsStream.h"
#include "app/setupfile/SetupArchive.h"
#include "app/setupfile/SetupEnvelope.h"
#include "model/archive/Archive.h"
#include "platform/compound/CompoundFile.h"

#include <istream>
#include <iterator>
#include <memory>
#include <vector>

namespace setupfile {
namespace {

constexpr const char* kFrameworkCaption = "Vudo";

std::vector<std::uint8_t> WriteBytes(CTamrixDoc& doc, SetupViewArchive* view) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{1} << 20);
    {
        // The inner scope ends the archive before the vector it writes into is returned.
        CArchive ar(bytes);
        WriteSetupArchive(doc, ar, view);
    }
    return bytes;
}

// Only a view: the vector must outlive it. In the callers below, the temporary vector lives until
// the end of the full expression, long enough for the copy or the compound write.
std::string_view View(const std::vector<std::uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

std::string SaveArchive(CTamrixDoc& doc, SetupViewArchive* view) {
    return std::string(View(WriteBytes(doc, view)));
}

std::string SaveCompound(CTamrixDoc& doc, SetupViewArchive* view) {
    return velloran::compound::writeSingleStream(kContentsStream, View(WriteBytes(doc, view)));
}

void LoadBytes(CTamrixDoc& doc, std::string_view bytes, SetupViewArchive* view) {
    // Declared outside the call because the archive view may point into it while the records are
    // read.
    velloran::compound::StreamView contents;
    SetupImage image = ReadSetupArchive(doc, ArchiveBytes(bytes, contents));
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
    // A file shorter than eight bytes leaves the stream in a failed state, in which seekg would do
    // nothing, so the state is cleared first. For a 3-byte file, got is 3 and only those bytes are
    // tested.
    in.clear();
    in.seekg(0, std::ios::beg);
    return velloran::compound::isCompoundFile(std::string_view(head, got));
}

} // namespace

void LoadStream(CTamrixDoc& doc, std::istream& in, SetupViewArchive* view) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A stream that cannot seek gives size -1, and some system files give 0 although they have
    // content. Both skip the direct path and are read to their end below.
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
    // The failed seek may have left error bits set; they are cleared so that ReadWholeStream
    // judges only its own read.
    in.clear();
    const std::string bytes = ReadWholeStream(in);
    LoadBytes(doc, bytes, view);
}

bool SaveFile(CTamrixDoc& doc, const std::string& path, SetupViewArchive* view) {
    const std::string why =
        WriteSetupFile(path, [&](CArchive& ar) { WriteSetupArchive(doc, ar, view); });
    if (why.empty())
        return true;
    ReportSaveFailure(why, kFrameworkCaption);
    // Set after the message was shown, so the document can tell that the operator already knows of
    // this failure.
    doc.saveFailureTold = true;
    return false;
}

void ReportLoadError(const CTamrixDoc& doc, std::exception_ptr error) {
    setupfile::ReportLoadError(error, kFrameworkCaption, doc.showLoadMessages, doc.OpeningFile());
}

void Install(CTamrixDoc& doc, SetupViewArchive* view) {
    SetupArchiveIo io;
    // The hooks keep the bare view pointer for as long as the document holds them, and a null view
    // is passed on as it is.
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
