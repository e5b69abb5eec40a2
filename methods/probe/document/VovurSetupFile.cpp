// The probe setup file: header and instrument blocks, the settings record, the result slots,
// the format records, the channels in the layout the header names, and the chart section.
// A load reads everything first, the chart section included, and takes it over only once the
// whole file was read; a file that cannot be read whole is refused and changes nothing.

#include "methods/probe/document/VovurSetupFile.h"

#include "app/setupfile/FormatRecord.h"
#include "app/setupfile/NonFiniteValue.h"
#include "app/setupfile/SettingsRecord.h"
#include "app/setupfile/SetupEnvelope.h"
#include "chart/document/ChartDocument.h"
#include "chart/viewcmd/LegacyCharts.h"
#include "methods/probe/document/ProbeContainers.h"
#include "methods/probe/document/ProbeFiniteSettings.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/command/CommandHistory.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace op = velloran::op;

namespace vovur::setup {

// Reads the number that follows the nine characters of the tag: "QRVPravoE07.0105" gives 7.0105. A
// header that is the tag alone gives 0, as does one without digits there.
double FileVersionOf(std::string_view header) {
    if (header.find(kFileTag) == std::string_view::npos || header.size() <= kFileTag.size())
        return 0.0;
    std::string_view rest = header.substr(kFileTag.size());
    // std::from_chars does not skip leading blanks itself, so "QRVPravoE 6.02" would otherwise
    // fail and give 0.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    (void)end;
    // Text after the number is ignored. The 0 of a failure lies below every version limit, so such
    // a file is treated as older than all of them.
    return error == std::errc() ? value : 0.0;
}

ProbeStateLayout SingleChannelLayout(std::string_view header) {
    return StateLayoutForHeader(header);
}

// Compares text, not the parsed number, so the leading zero matters. A header with "QRVPravoE05"
// goes to the single-channel layouts.
bool HoldsChannelList(std::string_view header) {
    return header.find("QRVPravoE06") != std::string_view::npos ||
           header.find("QRVPravoE07") != std::string_view::npos;
}

} // namespace vovur::setup

namespace {

using namespace vovur::setup;

// What a read file holds before the document takes it.
struct ProbeSetupImage {
    double fileVersion = 0;
    std::string header;
    std::string instrumentId;
    SettingsRecord settings;
    // The settings record serialised again after reading. The document keeps these bytes so that a
    // later save can write back the fields it does not use itself.
    std::string settingsBytes;
    std::array<CMyTrace, 4> traces;
    // Ten format records in serialised form, kept for the next save like the settings.
    std::string formats;
    // A manager of its own, so that reading channels does not touch those of the document until
    // Commit.
    std::unique_ptr<CProbeChannelMgr> channels;
    int activateChannel = -1; // the legacy list's active channel; -1: the record's own
};

template <class Record> std::string BytesOf(Record& record) {
    std::vector<std::uint8_t> bytes;
    {
        CArchive out(bytes);
        record.Serialize(out);
    }
    return std::string(bytes.begin(), bytes.end());
}

// Accepts a tagged header up to and including the program's own version: 7.0105 passes, 7.02 is
// refused as newer. Text without the tag has version 0, so it is refused as not being a setup, not
// as newer.
void CheckHeader(CVovurDoc& doc, std::string_view header, double fileVersion) {
    const bool tagged = header.find("QRVPravo") != std::string_view::npos;
    const bool newer = kProgramVersion < fileVersion;
    if (tagged && !newer)
        return;
    // Set before the refusal, which ends the load. With messages off, this flag is how the failure
    // shows.
    if (!doc.showLoadMessages)
        doc.setupLoaded = false;
    setupfile::RefuseSetupHeader(newer, doc.showLoadMessages);
}

void CheckInstrument(CVovurDoc& doc, const std::string& fileId) {
    setupfile::ConfirmSetupInstrument(doc.GetInstrumentId(), fileId, doc.showLoadMessages,
                                      op::kOkCancel | op::kIconExclamation);
}

// Chooses among three forms. A channel-list header from 7.0105 on has the manager's own record, an
// older one has a count followed by the channels, and any other header has a single channel.
void ReadChannels(CVovurDoc& doc, CArchive& ar, ProbeSetupImage& image) {
    image.channels = std::make_unique<CProbeChannelMgr>(&doc);
    CProbeChannelMgr& staged = *image.channels;
    if (HoldsChannelList(image.header)) {
        if (image.fileVersion >= kChannelRecordVersion) {
            staged.Serialize(ar);
            return;
        }
        // The list brings all its channels, so the manager has to be empty before they are added.
        staged.DeleteAll();
        const std::int32_t count = ar.ReadInt32();
        const std::int32_t active = ar.ReadInt32();
        // Checked before the first channel is added, so a damaged count such as -1 or 2000000 ends
        // the load instead of creating channels.
        if (count < 1 || count > 10000)
            throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                    "channel count " + std::to_string(count));
        for (std::int32_t i = 0; i < count; ++i) {
            CProbe& probe = *staged.GetChannel(staged.AddChannel());
            if (image.fileVersion < kStdFilesVersion)
                probe.SerializeSettings(ar);
            else
                probe.SerializeWithStdFiles(ar);
            // The file names the active channel by its port, while the manager selects by channel
            // number. The number is remembered here and used in Commit; if no port matches, it
            // stays -1.
            if (probe.m_nPort == active)
                image.activateChannel = probe.GetChannelNumber();
        }
        return;
    }
    // Reset has to leave one active channel, because the state is read straight into it.
    staged.Reset();
    CProbe& probe = *staged.GetActiveChannel();
    const ProbeStateLayout layout = SingleChannelLayout(image.header);
    if (layout == ProbeStateLayout::current)
        probe.SerializeState(ar);
    else
        probe.LoadState(ar, layout);
}

// The reads follow the order in which Write puts the parts out; a change to one needs the same
// change in the other. Header and instrument are checked before the rest is read, and everything
// goes into the image, not into the document's data.
ProbeSetupImage ReadImage(CVovurDoc& doc, CArchive& ar) {
    ProbeSetupImage image;
    image.header = ar.ReadTextBlock(kHeaderBlock);
    image.fileVersion = FileVersionOf(image.header);
    CheckHeader(doc, image.header, image.fileVersion);
    image.instrumentId = ar.ReadTextBlock(kHeaderBlock);
    CheckInstrument(doc, image.instrumentId);
    // Turning messages off holds for the header and instrument checks of one load only. If one of
    // them throws, the flag stays off and ReportLoadError still sees it.
    doc.showLoadMessages = true;
    image.settings.Serialize(ar);
    image.settingsBytes = BytesOf(image.settings);
    for (std::size_t i = 0; i < 4; ++i) {
        // Each slot starts as a copy of the document's, so anything Serialize does not read keeps
        // its present value.
        image.traces[i] = doc.legacyTraces[i];
        image.traces[i].Serialize(ar);
    }
    std::vector<FormatRecord> formats(10);
    for (FormatRecord& f : formats)
        f.Serialize(ar);
    formats.back().Serialize(ar); // the last one is stored twice; its later copy counts
    // Written out again as ten records, without the repeated one, which is the form Write expects
    // in keptFormats.
    std::vector<std::uint8_t> formatBytes;
    {
        CArchive out(formatBytes);
        for (FormatRecord& f : formats)
            f.Serialize(out);
    }
    image.formats.assign(formatBytes.begin(), formatBytes.end());
    ReadChannels(doc, ar, image);
    // A sweep, a coefficient or a standard that is no number would be measured or calculated
    // with.
    setupfile::RefuseNonFinite(FirstNonFiniteSetting(*image.channels), image.traces);
    return image;
}

// The probe's result slots hold the permittivity alone.
void ConvertLegacyCharts(CVovurDoc& doc, const CProbe& probe, const SettingsRecord& settings,
                         CChartDocument& charts) {
    // The source points into the document's own slots and channels, so Commit has to move the
    // file's traces and channels there before calling this.
    LegacyChartSource source;
    for (std::size_t k = 0; k < 4; ++k)
        source.resultSlots[k] = &doc.legacyTraces[k];
    source.title = settings.chartTitle;
    source.subtitle = settings.chartSubtitle;
    source.channel = probe.GetChannelNumber();
    source.ports = CPortPair(probe.m_nPort, -1);
    source.timeStamp = settings.legacyMeasurementTime;
    source.channels = &doc.channels;
    source.copyResults = [&probe](const CMyTrace& slot, CDataContainer& c) {
        vovur::CopySlotResults(slot, probe.m_freqs, c);
    };
    ConvertLegacyTraces(charts, source);
}

// The chart section of the current form, before anything else of the document changes: one
// that cannot be read whole leaves the charts as they were and refuses the file.
void ReadChartsFirst(CVovurDoc& doc, const ProbeSetupImage& image, std::string_view rest) {
    // Files before 7.0104 have no chart section and get their charts in Commit. Without a chart
    // document the section is left unread.
    CChartDocument* charts = doc.Host().Charts();
    if (!charts || image.fileVersion < kViewSectionVersion)
        return;
    setupfile::LoadViewSection([charts](CArchive& ar) { charts->Serialize(ar); },
                               [charts] { charts->ResetView(); }, rest, doc.OpeningFile(),
                               !doc.OpeningFile().empty());
}

// Runs after everything was read, since from here on the document changes and there is no way
// back.
void Commit(CVovurDoc& doc, ProbeSetupImage& image) {
    // Recorded measurement commands hold arrays of the old channels; an undo after the load would
    // write them over the new ones.
    GetCommandHistory().Clear();
    // The outgoing channel lets go of the instrument before it is replaced.
    if (CProbe* old = doc.Active())
        old->ClearInstrument();
    doc.channels.TakeChannelsFrom(*image.channels);
    if (image.activateChannel > 0 && doc.channels.GetChannel(image.activateChannel))
        doc.channels.SetActiveChannel(image.activateChannel);
    // Ensures an active channel, which is dereferenced below.
    if (!doc.Active())
        doc.channels.Reset();
    doc.keptSettings = image.settingsBytes;
    doc.keptFormats = image.formats;
    doc.includeSensitivity = image.settings.includeSensitivity;
    doc.calSheetPage = image.settings.value8;
    for (std::size_t i = 0; i < 4; ++i)
        doc.legacyTraces[i] = image.traces[i];
    doc.FixRefreshStandard();

    CProbe& probe = *doc.Active();
    const int channel = probe.GetChannelNumber();
    if (CChartDocument* charts = doc.Host().Charts()) {
        if (image.fileVersion < kViewSectionVersion) {
            // No chart section yet: the charts come from the result slots, then the active
            // channel's calibration arrays and sample go into the data managers, all with the
            // file's result time.
            const std::int64_t stamp = image.settings.legacyMeasurementTime;
            // A failed conversion does not refuse the file, as the channels are already taken
            // over. The charts are reset and the load goes on.
            try {
                ConvertLegacyCharts(doc, probe, image.settings, *charts);
                doc.StoreIntermediateData(channel, stamp);
                doc.StoreSampleData(channel, stamp);
            } catch (const std::exception&) {
                charts->ResetView();
            }
        }
    }
    // Channel records before 6.0213 were read by SerializeSettings or an older layout, so the
    // tables are fetched from their files instead.
    if (image.fileVersion < kStdFilesVersion)
        probe.LoadStandardFiles();
    // Without an instrument the setup still loads and this part is skipped. The file's instrument
    // id goes to RestoreAfterLoad, after the initialisation.
    if (doc.instrument) {
        probe.SetInstrument(doc.instrument);
        probe.ShowStatus("Setting up instrument.", probe.InstrumentId());
        probe.InitInstrument();
        probe.RestoreAfterLoad(image.instrumentId);
        probe.CloseStatusDialog();
    }
    // The views are told last, when channels, traces and containers all belong to the new setup.
    doc.Host().ChannelDataChanged(channel);
    doc.UpdateAllViews(nullptr);
    doc.Host().RefreshTraceData(true);
    doc.Host().RefreshLimitTest(true, true);
}

// Starts from the record as it was loaded and replaces only the two fields the document holds
// itself, so the others survive a load and save. With nothing kept, the record has its default
// values.
SettingsRecord SettingsOf(const CVovurDoc& doc) {
    SettingsRecord record;
    if (!doc.keptSettings.empty()) {
        CArchive in(doc.keptSettings.data(), doc.keptSettings.size());
        record.Serialize(in);
    }
    record.includeSensitivity = doc.includeSensitivity;
    record.value8 = doc.calSheetPage;
    return record;
}

} // namespace

void CVovurDoc::SaveArchive(std::ostream& out) {
    CArchive ar(out);
    vovur::setup::Write(*this, ar);
}

void CVovurDoc::LoadArchive(std::istream& in) {
    const std::string bytes = setupfile::ReadWholeStream(in);
    vovur::setup::LoadBytes(*this, bytes);
}

namespace vovur::setup {

// The header text written here decides how the file is read back, so it has to match the layout
// that follows.
void Write(CVovurDoc& doc, CArchive& ar) {
    doc.FixRefreshStandard();
    ar.WriteTextBlock(CVovurDoc::kVersionText, kHeaderBlock);
    ar.WriteTextBlock(doc.GetInstrumentId(), kHeaderBlock);
    SettingsOf(doc).Serialize(ar);
    for (CMyTrace& trace : doc.legacyTraces)
        trace.Serialize(ar);
    std::vector<FormatRecord> formats(10);
    // A document that never loaded a setup has no kept formats and writes ten default records.
    if (!doc.keptFormats.empty()) {
        CArchive in(doc.keptFormats.data(), doc.keptFormats.size());
        for (FormatRecord& f : formats)
            f.Serialize(in);
    }
    for (FormatRecord& f : formats)
        f.Serialize(ar);
    // The repeated last record is part of the layout: the reader takes eleven, and without it the
    // channels would be read from the wrong position.
    formats.back().Serialize(ar);
    doc.channels.Serialize(ar);
    if (CChartDocument* charts = doc.Host().Charts()) {
        charts->Serialize(ar);
    } else {
        // Without a window the chart section is an empty chart document's, so the file
        // stays readable by every reader.
        CChartDocument empty;
        empty.OnInitialUpdate();
        empty.Serialize(ar);
    }
    ar.Flush();
}

// Gives the bare archive without the compound file around it; LoadBytes reads both forms.
std::string SaveBytes(CVovurDoc& doc) {
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        Write(doc, ar);
    }
    return std::string(bytes.begin(), bytes.end());
}

// The image and the charts are read before Commit, so an exception from either leaves channels and
// settings as they were.
void LoadBytes(CVovurDoc& doc, std::string_view bytes) {
    velloran::compound::StreamView contents;
    const std::string_view archive = setupfile::ArchiveBytes(bytes, contents);
    CArchive ar(archive.data(), archive.size());
    ProbeSetupImage image = ReadImage(doc, ar);
    // The chart section starts where the channels ended: at position 1200 of 5000 bytes, 3800
    // remain. The limit is needed because substr throws for a position beyond the end; at the end
    // itself the rest is empty.
    ReadChartsFirst(doc, image,
                    archive.substr(std::min<std::size_t>(static_cast<std::size_t>(ar.GetPosition()),
                                                         archive.size())));
    Commit(doc, image);
}

bool SaveFile(CVovurDoc& doc, const std::string& path) {
    // An empty text means success; otherwise it is the reason shown to the operator.
    const std::string why = setupfile::WriteSetupFile(path, [&](CArchive& ar) { Write(doc, ar); });
    if (why.empty())
        return true;
    setupfile::ReportSaveFailure(why, kFrameworkCaption);
    return false;
}

void ReportLoadError(const CVovurDoc& doc, std::exception_ptr error) {
    setupfile::ReportLoadError(error, kFrameworkCaption, doc.showLoadMessages, doc.OpeningFile());
}

} // namespace vovur::setup
