#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupArchive.h"
#include "app/setupfile/SetupEnvelope.h"
#include "app/setupfile/SetupViewArchive.h"
#include "model/archive/Archive.h"

#include <vector>

namespace setupfile {
namespace {

// The chart section of the current form, before anything else of the document changes: a
// section that cannot be read whole leaves the view as it was and refuses the file.
void ReadViewFirst(CTamrixDoc& doc, const SetupImage& image, SetupViewArchive* view) {
    if (!view || !view->HasView() || !image.hasViewSection)
        return;
    setupfile::LoadViewSection([view](CArchive& ar) { view->Serialize(ar); },
                               [view] { view->ResetView(); }, image.viewSection, doc.OpeningFile(),
                               !doc.OpeningFile().empty());
}

// Older files keep no chart section: the charts are rebuilt from the committed result slots.
void ConvertOlderView(CTamrixDoc& doc, const SetupImage& image, SetupViewArchive* view) {
    if (!view || !view->HasView() || image.hasViewSection)
        return;
    try {
        view->ConvertLegacyTraces(doc);
    } catch (const std::exception&) {
        view->ResetView();
    }
}

// The analyzer takes the loaded setup of the active channel.
void SetUpInstrument(CTamrixDoc& doc) {
    CLine* line = doc.channels.GetActiveChannel();
    if (!line)
        return;
    line->SetInstrument(doc.instrument);
    if (doc.instrument) {
        line->ShowStatus("Setting up instrument.", doc.GetInstrumentId());
        line->PresetInstrument();
        line->RestoreInstrumentState();
        line->CloseStatusDialog();
    }
}

} // namespace

void CommitSetupImage(CTamrixDoc& doc, SetupImage& image, SetupViewArchive* view) {
    ReadViewFirst(doc, image, view);
    if (image.channels)
        doc.channels.TakeChannelsFrom(*image.channels);
    image.channels.reset();

    SettingsRecord& s = image.settings;
    doc.includeSensitivity = s.includeSensitivity;
    doc.scaleSheetPage = s.scaleSheetPage;
    doc.chartTitle = s.chartTitle;
    doc.chartSubtitle = s.chartSubtitle;
    doc.legacyMeasurementTime = static_cast<std::time_t>(s.legacyMeasurementTime);
    doc.legacySettings.keptFlag2 = s.flag2;
    doc.legacySettings.keptValue8 = s.value8;
    std::vector<std::uint8_t> record;
    {
        CArchive out(record);
        s.Serialize(out);
    }
    doc.legacySettings.record.assign(record.begin(), record.end());
    doc.legacySettings.formats = std::move(image.formatRecords);
    for (int i = 0; i < 4; ++i)
        doc.legacyTraces[i] = image.traces[static_cast<std::size_t>(i)];

    ConvertOlderView(doc, image, view);
    SetUpInstrument(doc);
    doc.UpdateAllViews(nullptr);
    doc.Host().RefreshTraceData(true);
    doc.Host().RefreshLimitTest(true, true);
}

} // namespace setupfile
