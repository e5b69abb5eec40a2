/*
 * Reads a setup archive, record by record, into a SetupImage that the caller commits later. The
 * header and the instrument are checked first, then settings, traces, formats and channels are
 * read in the order in which WriteSetupArchive stores them, and the view section is kept as raw
 * bytes. The document's settings and channels are not replaced here; only its flags setupLoaded
 * and showLoadMessages may change.
 */
#include "app/document/TamrixDoc.h"
#include "app/setupfile/ChannelSection.h"
#include "app/setupfile/FiniteSettings.h"
#include "app/setupfile/FormatRecord.h"
#include "app/setupfile/HolderSettings.h"
#include "app/setupfile/NonFiniteValue.h"
#include "app/setupfile/SetupArchive.h"
#include "app/setupfile/SetupVersion.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveStream.h"
#include "platform/operator/Operator.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace setupfile {
namespace {

namespace op = velloran::op;

void CheckHeader(CTamrixDoc& doc, const std::string& header, double fileVersion) {
    // The length is bounded by the array's size, so a version text that fills the array without a
    // terminator is not read past its end.
    const double program = ProgramVersionOf(
        std::string_view(doc.versionText, strnlen(doc.versionText, sizeof doc.versionText)));
    // Equal or older versions pass: a program at 7.0106 takes a 7.0104 file and refuses a 7.0110
    // one as newer. A header without the tag has version 0, so it gets the "not a setup file"
    // message instead.
    if (HasFileTag(header) && fileVersion <= program)
        return;
    if (!doc.showLoadMessages)
        doc.setupLoaded = false;
    RefuseSetupHeader(fileVersion > program, doc.showLoadMessages);
}

void CheckInstrument(CTamrixDoc& doc, const std::string& fileId) {
    ConfirmSetupInstrument(doc.GetInstrumentId(), fileId, doc.showLoadMessages, op::kOkCancel);
}

// The eleven format records: the third to the twelfth object, the twelfth read twice so that
// its later copy is kept.
std::string ReadFormats(CArchive& ar) {
    std::vector<FormatRecord> formats(10);
    for (FormatRecord& f : formats)
        f.Serialize(ar);
    // Eleven records go into ten places: this read overwrites the tenth.
    formats.back().Serialize(ar);
    std::vector<std::uint8_t> bytes;
    {
        // Stored again in the ten-record form that WriteFormats reads back at the next save.
        CArchive out(bytes);
        for (FormatRecord& f : formats)
            f.Serialize(out);
    }
    return std::string(bytes.begin(), bytes.end());
}

// The bytes after the channel section: the archive reads no further than it was asked.
std::string ReadRest(velloran::ArchiveStream& stream) {
    std::string rest;
    if (const auto remaining = stream.Remaining()) {
        rest.resize(static_cast<std::size_t>(*remaining));
        // The second resize trims the string when the stream delivers fewer bytes than it
        // announced.
        rest.resize(stream.Read(rest.data(), rest.size()));
        return rest;
    }
    char piece[4096];
    while (const std::size_t n = stream.Read(piece, sizeof piece))
        rest.append(piece, n);
    return rest;
}

} // namespace

SetupImage ReadSetupArchive(CTamrixDoc& doc, std::string_view archive) {
    velloran::MemoryReadStream stream(archive.data(), archive.size());
    return ReadSetupArchive(doc, stream);
}

SetupImage ReadSetupArchive(CTamrixDoc& doc, velloran::ArchiveStream& stream) {
    CArchive ar(stream, CArchive::load);
    SetupImage image;
    const std::string header = ar.ReadTextBlock(kHeaderBlock);
    image.fileVersion = FileVersionOf(header);
    CheckHeader(doc, header, image.fileVersion);
    image.instrumentId = ar.ReadTextBlock(kHeaderBlock);
    CheckInstrument(doc, image.instrumentId);
    // Set only after both checks have passed: a caller that turned messages off silences the
    // header and instrument questions, not the errors of the records that follow.
    doc.showLoadMessages = true;

    image.settings.Serialize(ar);
    // A slot's stored label "Trace Information" keeps the slot's own one.
    for (int i = 0; i < 4; ++i) {
        // Serialize works on a copy of the document's slot, so a load that fails later leaves the
        // slot itself as it was.
        image.traces[static_cast<std::size_t>(i)] = doc.legacyTraces[i];
        image.traces[static_cast<std::size_t>(i)].Serialize(ar);
    }
    image.formatRecords = ReadFormats(ar);
    image.channels = ReadChannelSection(doc, ar, image.fileVersion);
    // A sweep or a dimension that is no number would be measured or calculated with.
    RefuseNonFinite(image.channels ? FirstNonFiniteSetting(*image.channels) : std::string(),
                    image.traces);
    // Both checks run before the image is returned, so refused values never reach the commit. A
    // null channels pointer means there are no holders to check.
    RefuseImpossibleHolder(image.channels ? FirstImpossibleHolder(*image.channels) : std::string());
    image.hasViewSection = image.fileVersion >= kViewSectionVersion;
    // Must come last, since it takes everything up to the end of the stream.
    if (image.hasViewSection)
        image.viewSection = ReadRest(stream);
    return image;
}

} // namespace setupfile
