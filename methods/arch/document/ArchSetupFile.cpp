/*
 * Reads and writes the arch setup file as one sequential archive, staging what it reads so that a
 * refusal comes before the document's settings and channels are replaced. Load runs ReadBlocks
 * into a Staged copy, then ReadViewSection on the live chart view, then takes the staged blocks
 * into the document, and lastly lets ConvertOlderView build charts for files without a view
 * section. Write emits the blocks in the order in which they are read, so both sides must change
 * together. The file version steers the channel layout and the handling of the charts, and
 * showLoadMessages decides whether a refusal opens a box or clears setupLoaded.
 */
#include "methods/arch/document/ArchSetupFile.h"

#include "app/setupfile/NonFiniteValue.h"
#include "app/setupfile/SetupEnvelope.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "methods/arch/document/ArchFiniteSettings.h"
#include "methods/arch/document/ArchLegacyCharts.h"
#include "methods/arch/document/DeraIdentity.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "platform/file/AtomicFile.h"
#include "platform/operator/Operator.h"

#include <cctype>
#include <charconv>
#include <exception>
#include <istream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace archfile {

namespace {

namespace op = velloran::op;
constexpr const char* kCaption = "Dera";

// Passes a tagged header whose version is not above the program's: with program 7.0109, a file of
// 7.0108 or 7.0109 goes on and one of 7.0110 is refused. FileVersionOf gives 0 for an untagged
// header, which would pass the comparison, so the tag is tested as well.
void CheckHeader(CArchDoc& doc, const std::string& header, double fileVersion) {
    const double program = VersionAfterTag(doc.versionText);
    const bool tagged = header.find(dera::kFileTag) != std::string::npos;
    if (tagged && !(program < fileVersion)) {
        return;
    }
    if (doc.showLoadMessages) {
        op::Current().MessageBox(tagged ? kNewerMessage : kNotSetupMessage, kReadingCaption,
                                 op::kOk | op::kIconExclamation);
    } else {
        doc.setupLoaded = false;
    }
    throw CArchiveException(CArchiveException::badIndex, "");
}

// The stored text need only contain the current identification, so extra words around it raise no
// question, and an empty current one matches any text. Quiet loads skip the question.
void CheckInstrument(CArchDoc& doc, const std::string& stored) {
    const std::string current = doc.GetInstrumentId();
    if (!doc.showLoadMessages || stored.find(current) != std::string::npos) {
        return;
    }
    const int answer = op::Current().MessageBox(
        "This setup file was not created by the currently selected instrument, '" + current +
            "'. It was created by '" + stored + "'.",
        kReadingCaption, op::kOkCancel | op::kIconExclamation);
    // Cancel leaves operatorContinue false, and badSchema instead of badIndex tells it apart from
    // a refused file.
    if (answer == op::kAnswerCancel) {
        doc.operatorContinue = false;
        throw CArchiveException(CArchiveException::badSchema, "");
    }
}

// The channel block of an older file: one channel in the layout of its version.
void ReadLegacyChannel(CArch& arch, CArchive& ar, double v) {
    // The tests run from newest to oldest and the first that holds picks the layout: 7.0104 goes
    // to SerializeV6_02, 5.0 to SerializeStateWithoutGate. Comparing with 1.01 by == works because
    // the header's digits and the literal both become the nearest double.
    if (v >= 7.0108) {
        arch.SerializeV7_0108(ar);
    } else if (v >= 6.02) {
        arch.SerializeV6_02(ar);
    } else if (v == 1.01) {
        arch.SerializeState(ar);
    } else {
        arch.SerializeStateWithoutGate(ar);
    }
}

// The blocks before the chart view, read aside.
struct Staged {
    double version = 0.0;
    SettingsRecord settings;
    std::array<CMyTrace, 4> traces;
    std::array<FormatRecord, CArchDoc::kFormatRecords> formats;
    std::unique_ptr<CArchChannelMgr> channels;
    std::size_t viewAt = 0;
};

Staged ReadBlocks(CArchDoc& doc, std::string_view bytes) {
    CArchive ar(bytes.data(), bytes.size());
    Staged s;
    const std::string header = ar.ReadTextBlock(kHeaderBlock);
    s.version = FileVersionOf(header);
    CheckHeader(doc, header, s.version);
    CheckInstrument(doc, ar.ReadTextBlock(kHeaderBlock));
    // Set once the two text blocks have passed: a file cut after this point is told in a box even
    // on a quiet load, while one cut inside them clears setupLoaded.
    doc.showLoadMessages = true;

    s.settings.Serialize(ar);
    for (std::size_t i = 0; i < s.traces.size(); ++i) {
        s.traces[i] = doc.legacyTraces[i]; // the slot's own caption stays
        s.traces[i].Serialize(ar);
    }
    for (FormatRecord& f : s.formats) {
        f.Serialize(ar);
    }
    s.formats.back().Serialize(ar); // the twelfth twice: the later copy is kept

    s.channels = std::make_unique<CArchChannelMgr>(&doc);
    if (s.version >= 7.0109) {
        s.channels->Serialize(ar);
    } else {
        // Reset has to leave an active channel, since the next line dereferences it to read the
        // older file's single channel.
        s.channels->Reset();
        ReadLegacyChannel(*s.channels->GetActiveChannel(), ar, s.version);
    }
    // A sweep, a gate or a dimension that is no number would be measured or calculated with.
    setupfile::RefuseNonFinite(FirstNonFiniteSetting(*s.channels), s.traces);
    s.viewAt = static_cast<std::size_t>(ar.GetPosition());
    return s;
}

// A file that ends before its last record cannot be read whole: refused by its name. Told like
// the header's refusals, so the framework's report passes the exception over.
[[noreturn]] void RefuseCut(CArchDoc& doc) {
    if (doc.showLoadMessages) {
        op::Current().MessageBox("The setup file '" + doc.LoadingFileName() +
                                     "' ends before its last record: it is incomplete and was "
                                     "not opened.",
                                 kReadingCaption, op::kOk | op::kIconExclamation);
    } else {
        doc.setupLoaded = false;
    }
    throw CArchiveException(CArchiveException::badIndex, "");
}

bool EndsEarly(const CArchiveException& e) {
    return e.GetCause() == CArchiveException::endOfFile;
}

// The chart view of the current form, before anything else of the document changes: its data
// sets hold the measurements. When the section ends early the view is put back as it was and
// the file refused; a section that is whole but cannot be read resets the view, said.
void ReadViewSection(CArchDoc& doc, const Staged& s, std::string_view bytes) {
    ArchDocumentHost& host = doc.Host();
    if (!host.HasView() || s.version < kViewSectionVersion) {
        return;
    }
    // The live view is read in place below, so its present state is serialized to memory first as
    // the way back.
    std::vector<std::uint8_t> kept;
    {
        CArchive out(kept);
        host.SerializeView(out);
        out.Flush();
    }
    const std::string_view view = bytes.substr(std::min(s.viewAt, bytes.size()));
    try {
        CArchive ar(view.data(), view.size());
        host.SerializeView(ar);
        return;
    } catch (const CArchiveException& e) {
        // A cut section puts the kept view back before the refusal, with the default view as
        // fallback if that fails too. RefuseCut throws from inside this handler, which the catch
        // after it does not cover, so the exception leaves the function. Other archive errors fall
        // through to the reset.
        if (EndsEarly(e)) {
            try {
                CArchive back(kept.data(), kept.size());
                host.SerializeView(back);
            } catch (const std::exception&) {
                host.ResetView();
            }
            RefuseCut(doc);
        }
    } catch (const std::exception&) {
    }
    host.ResetView();
    if (doc.showLoadMessages) {
        op::Current().MessageBox("The charts of the setup file '" + doc.LoadingFileName() +
                                     "' could not be read: the default chart is shown in "
                                     "their place.",
                                 kReadingCaption, op::kOk | op::kIconExclamation);
    }
}

// Older files keep no charts of this form: the result and the reflectivity arrays of the
// active channel become its data sets, stamped with the file's measurement time, and the
// result slots become the chart's traces.
void ConvertOlderView(CArchDoc& doc, const Staged& s) {
    ArchDocumentHost& host = doc.Host();
    if (!host.HasView() || s.version >= kViewSectionVersion) {
        return;
    }
    try {
        host.ResetView();
        if (const CArch* arch = doc.channels.GetActiveChannel()) {
            // The settings, channels and traces used here are the document's own, so Load must
            // have taken the staged ones in before this runs.
            const std::int64_t time = doc.settings.legacyMeasurementTime;
            velloran::arch::StoreArchReferences(*arch, time);
            velloran::arch::StoreArchReflectivity(*arch, time);
            velloran::arch::StoreArchResults(*arch, doc.legacyTraces[0], time);
            if (CChartDocument* charts = host.Charts()) {
                velloran::arch::ConvertLegacyCharts(doc, *charts);
            } else {
                host.ShowChannelResults(arch->GetChannelNumber(), arch->m_teAndTm);
            }
            host.RefreshChannelTraces(arch->GetChannelNumber());
        }
    } catch (const std::exception&) {
        // A failed conversion ends here with the default view, and the load goes on with the
        // blocks already taken.
        host.ResetView();
    }
}

std::vector<std::uint8_t> Bytes(CArchDoc& doc) {
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        Write(doc, ar);
    }
    return bytes;
}

} // namespace

double VersionAfterTag(std::string_view text) {
    // The number starts at the ninth character: "QRVARCHE7.0109" leaves "7.0109", which gives
    // 7.0109. A text of eight characters or fewer has none.
    if (text.size() <= 8) {
        return 0.0;
    }
    std::string_view rest = text.substr(8);
    // atof skips leading white space and takes the longest number there.
    std::size_t at = 0;
    while (at < rest.size() && std::isspace(static_cast<unsigned char>(rest[at]))) {
        ++at;
    }
    rest = rest.substr(at);
    // Unlike atof, from_chars rejects a leading plus, so it is dropped first.
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    (void)end;
    // Characters after the number are ignored; no number, or one out of range, gives 0.
    return error == std::errc() ? value : 0.0;
}

double FileVersionOf(std::string_view header) {
    return header.find(dera::kFileTag) != std::string_view::npos ? VersionAfterTag(header) : 0.0;
}

void Write(CArchDoc& doc, CArchive& ar) {
    ar.WriteTextBlock(doc.versionText, kHeaderBlock);
    const CArch* active = doc.channels.GetActiveChannel();
    ar.WriteTextBlock(active != nullptr ? active->InstrumentId() : std::string(), kHeaderBlock);
    doc.settings.Serialize(ar);
    for (CMyTrace& trace : doc.legacyTraces) {
        trace.Serialize(ar);
    }
    for (FormatRecord& f : doc.formats) {
        f.Serialize(ar);
    }
    // ReadBlocks takes this record twice, so leaving out the repeat would shift the channels and
    // the chart view.
    doc.formats.back().Serialize(ar);
    doc.channels.Serialize(ar);
    if (doc.Host().HasView()) {
        doc.Host().SerializeView(ar);
    }
    ar.Flush();
}

std::string SaveBytes(CArchDoc& doc) {
    const std::vector<std::uint8_t> bytes = Bytes(doc);
    return std::string(bytes.begin(), bytes.end());
}

void Load(CArchDoc& doc, std::string_view bytes) {
    Staged s;
    try {
        s = ReadBlocks(doc, bytes);
    } catch (const CArchiveException& e) {
        if (EndsEarly(e)) {
            RefuseCut(doc);
        }
        throw;
    }
    // This can still refuse the file, so it runs before the document's blocks are replaced.
    ReadViewSection(doc, s, bytes);
    doc.settings = s.settings;
    doc.legacyTraces = s.traces;
    doc.formats = s.formats;
    doc.channels.TakeChannelsFrom(*s.channels);
    ConvertOlderView(doc, s);
    doc.AfterLoad();
}

void LoadStream(CArchDoc& doc, std::istream& in) {
    // The string must outlive Load, which works on views into it.
    const std::string bytes = setupfile::ReadWholeStream(in);
    Load(doc, bytes);
}

bool SaveFile(CArchDoc& doc, const std::string& path) {
    std::string error;
    try {
        // The whole file is built in memory first, so an error while serializing comes before the
        // write to the path begins.
        const std::string bytes = SaveBytes(doc);
        const velloran::file::WriteResult written =
            velloran::file::writeFileAtomically(path, bytes);
        if (written.ok() || written.replaced) {
            return true;
        }
        error = velloran::file::describeFailure(path, written);
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
    }
    setupfile::ReportSaveFailure(error, kCaption);
    return false;
}

void ReportLoadError(const CArchDoc& doc, std::exception_ptr error) {
    // ReadBlocks may have turned the message flag on since the load began, so a late error of a
    // quiet load is passed on with messages on.
    setupfile::ReportLoadError(error, kCaption, doc.showLoadMessages, doc.OpeningFile());
}

} // namespace archfile
