/*
 * Writes the document as a setup archive, in exactly the record order that ReadSetupArchive
 * expects. Values the document only carries along from its last load are merged back in, so a load
 * followed by a save keeps them.
 */
#include "app/document/TamrixDoc.h"
#include "app/setupfile/FormatRecord.h"
#include "app/setupfile/SetupArchive.h"
#include "app/setupfile/SetupVersion.h"
#include "app/setupfile/SetupViewArchive.h"
#include "model/archive/Archive.h"

#include <cstring>
#include <vector>

namespace setupfile {
namespace {

// The kept values as last loaded, with the document's own members over them.
SettingsRecord SettingsOf(const CTamrixDoc& doc) {
    SettingsRecord record;
    const std::string& kept = doc.legacySettings.record;
    if (!kept.empty()) {
        // The kept record is loaded first and the document's members are laid over it; the other
        // way round, old values would overwrite the operator's changes.
        CArchive in(kept.data(), kept.size());
        record.Serialize(in);
    }
    record.includeSensitivity = doc.includeSensitivity;
    record.flag2 = doc.legacySettings.keptFlag2;
    record.scaleSheetPage = doc.scaleSheetPage;
    record.value8 = doc.legacySettings.keptValue8;
    record.chartTitle = doc.chartTitle;
    record.chartSubtitle = doc.chartSubtitle;
    record.legacyMeasurementTime = static_cast<std::int64_t>(doc.legacyMeasurementTime);
    return record;
}

// The third to the twelfth format record, then the twelfth once more.
void WriteFormats(const CTamrixDoc& doc, CArchive& ar) {
    // With no kept formats, ten default records are written, so the number of records in the file
    // stays the same.
    std::vector<FormatRecord> formats(10);
    const std::string& kept = doc.legacySettings.formats;
    if (!kept.empty()) {
        CArchive in(kept.data(), kept.size());
        for (FormatRecord& f : formats)
            f.Serialize(in);
    }
    for (FormatRecord& f : formats)
        f.Serialize(ar);
    formats.back().Serialize(ar);
}

} // namespace

void WriteSetupArchive(CTamrixDoc& doc, CArchive& ar, SetupViewArchive* view) {
    ar.WriteTextBlock(
        std::string_view(doc.versionText, strnlen(doc.versionText, sizeof doc.versionText)),
        kHeaderBlock);
    ar.WriteTextBlock(doc.GetInstrumentId(), kHeaderBlock);
    SettingsOf(doc).Serialize(ar);
    for (CMyTrace& trace : doc.legacyTraces)
        trace.Serialize(ar);
    WriteFormats(doc, ar);
    doc.channels.Serialize(ar);
    // The view section has to be last, because the reader takes all remaining bytes as that
    // section. Without a view nothing is written, and the section reads back empty.
    if (view && view->HasView())
        view->Serialize(ar);
    ar.Flush();
}

} // namespace setupfile
