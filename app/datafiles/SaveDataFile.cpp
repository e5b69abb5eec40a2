/*
 * Writes the channels' results or the displayed traces as CSV and runs the save command that leads
 * there. The command asks for a path, lets its extension decide between PRN and CSV, and asks for
 * scope, format and unit only for CSV. One routine produces the CSV text for both the in-memory
 * string and the file, so the two cannot drift apart. The last extension, scope and format are
 * kept in the profile and become the defaults of the next save.
 */
#include "app/datafiles/CsvStream.h"
#include "app/datafiles/CsvTraceScopes.h"
#include "app/datafiles/DataFileSupport.h"
#include "app/datafiles/DataFiles.h"
#include "app/document/TamrixDoc.h"
#include "model/containers/DataContainer.h"
#include "model/format/PlotFormat.h"
#include "platform/file/AtomicWriter.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"
#include "platform/text/Strings.h"
#include "platform/ui/core/FileDialog.h"

#include <algorithm>
#include <filesystem>

namespace datafiles {
namespace {

namespace op = velloran::op;
using velloran::text::Sprintf;

constexpr const char* kCaption = "Save Data File";
constexpr const char* kEol = "\r\n";

// Scope 0: every channel's results in its own block.
void ResultBlocks(CTamrixDoc& doc, const SaveDataOptions& o, CsvStream& out) {
    // Row frequencies are divided by this factor to match the unit named in the column line; with
    // a factor of 1e9, 2500000000 prints as 2.5000.
    const double divisor = GetFrequencyUnitFactor(o.unit);
    // The position of the walk is held by doc.channels itself, so it has to be reset before the
    // first MoveNext().
    doc.channels.ResetIterator();
    while (doc.channels.MoveNext()) {
        const int number = doc.channels.GetCurrentNumber();
        const CLine* line = doc.channels.GetChannel(number);
        if (!line)
            continue;
        const CDataContainer& results = ResultsOf(number);
        std::vector<double> f, x, e1, e2, u1, u2, eTan, uTan;
        // One missing column, even a tan column the chosen format does not print, makes the block
        // incomplete. The channel then still gets its header and column line, but no rows.
        const bool complete =
            results.GetPlotData(1, f, x, e1) && results.GetPlotData(2, f, x, e2) &&
            results.GetPlotData(5, f, x, u1) && results.GetPlotData(6, f, x, u2) &&
            results.GetPlotData(3, f, x, eTan) && results.GetPlotData(7, f, x, uTan);
        out += CsvChannelHeader(ChannelInfoOf(*line, results.timeStamp));
        const bool tan = o.format == SaveDataOptions::kRealTan;
        // Only kRealTan selects the ratio columns; every other format value prints e'' and u''
        // here. The same flag picks the columns below, so heading and numbers agree.
        out += Sprintf(tan ? "frequency(%s),e',e''/e',u',u''/u'" : "frequency(%s),e',e'',u',u''",
                       o.unit) +
               kEol;
        if (complete) {
            const std::vector<double>& second = tan ? eTan : e2;
            const std::vector<double>& fourth = tan ? uTan : u2;
            const std::size_t n =
                std::min({f.size(), e1.size(), second.size(), u1.size(), fourth.size()});
            for (std::size_t i = 0; i < n; ++i)
                out += Sprintf("%15.4f,%9.4f,%9.4f,%9.4f,%9.4f", f[i] / divisor, e1[i], second[i],
                               u1[i], fourth[i]) +
                       kEol;
        }
        out += kEol;
    }
}

// Scopes 1 and 2: traces grouped by frequency list, blocks per channel, then the statistics
// of each chart's traces without channel.
void TraceBlocks(CTamrixDoc& doc, DataFileView* view, const SaveDataOptions& o, CsvStream& out) {
    // Without a view there are no traces to write, and the CSV consists of its file header alone.
    if (!view)
        return;
    CsvTraceScope scope;
    scope.activeTraceOnly = o.scope == SaveDataOptions::kScopeActiveTrace;
    scope.unboundTracesJoinGroups = true;
    scope.unit = o.unit;
    scope.format = o.format;
    WriteCsvTraceScopeBlocks(out, view->Charts(scope.activeTraceOnly), scope, [&](int channel) {
        std::optional<std::int64_t> date;
        // A single trace carries its own date, which may differ from that of its channel's
        // results; for all traces the channel's time stamp is used.
        if (scope.activeTraceOnly)
            date = view->ActiveTraceDate();
        else
            date = ResultsOf(channel).timeStamp;
        const CLine* line = doc.channels.GetChannel(channel);
        // A channel that no longer exists gets an empty header text instead of a null dereference.
        return line ? CsvChannelHeader(ChannelInfoOf(*line, date)) : std::string();
    });
}

} // namespace

void WriteCsv(DataFileContext& c, const SaveDataOptions& o, CsvStream& out) {
    CTamrixDoc& doc = *c.document;
    out += CsvFileHeader(c.productLine, doc.GetInstrumentId());
    // Every scope other than 0 goes to the trace blocks, where only scope 1 narrows the output to
    // the active trace.
    if (o.scope == SaveDataOptions::kScopeResults)
        ResultBlocks(doc, o, out);
    else
        TraceBlocks(doc, c.view, o, out);
}

std::string FormatCsv(DataFileContext& c, const SaveDataOptions& o) {
    CsvStream out;
    WriteCsv(c, o, out);
    return out.Take();
}

velloran::file::WriteResult WriteCsvStream(const std::filesystem::path& path,
                                           const std::function<void(CsvStream&)>& fill) {
    // The writer is declared before the stream because the stream's callback holds a reference to
    // it and must not outlive it.
    velloran::file::AtomicWriter writer(path);
    CsvStream out(
        [&writer](std::string_view piece) { return writer.write(piece.data(), piece.size()); });
    fill(out);
    // Text still held in the stream has to reach the writer before commit(), or the end of the
    // file would be missing.
    out.Flush();
    return writer.commit();
}

velloran::file::WriteResult WriteCsvFile(DataFileContext& c, const SaveDataOptions& o,
                                         const std::filesystem::path& path) {
    return WriteCsvStream(path, [&](CsvStream& out) { WriteCsv(c, o, out); });
}

void SaveDataFile(DataFileContext& c) {
    CTamrixDoc& doc = *c.document;
    velloran::ui::Profile& profile = doc.GetProfile();
    velloran::ui::FileRequest request;
    request.open = false;
    // Anything but a stored "csv", a missing entry included, starts the dialog at PRN.
    const bool csvLast = profile.GetString(CTamrixDoc::kPreferences, "DataType", "") == "csv";
    request.defaultExt = csvLast ? "csv" : "prn";
    request.filter = "PRN Files (*.prn)|*.prn|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||";
    request.initialFilter = csvLast ? 1 : 0; // after a CSV save the CSV filter is chosen
    request.overwritePrompt = true;
    const std::optional<std::string> path = velloran::ui::CurrentFileChooser().Choose(request);
    if (!path)
        return;
    std::string ext = std::filesystem::path(*path).extension().string();
    // extension() includes the dot, so ".CSV" becomes "CSV" here and "csv" after the loop, which
    // lets the comparisons below ignore case.
    if (!ext.empty())
        ext.erase(0, 1);
    for (char& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    profile.WriteString(CTamrixDoc::kPreferences, "DataType", ext);
    if (ext == "prn") {
        WritePrnDataFile(c, *path);
        return;
    }
    if (ext != "csv") {
        op::Current().MessageBox("Data files are saved as PRN (.prn) or CSV (.csv) files. "
                                 "Choose a name ending in .prn or .csv.",
                                 kCaption, op::kOk | op::kIconExclamation);
        return;
    }
    SaveDataOptions options;
    options.scope = profile.GetInt(CTamrixDoc::kPreferences, "DataScope", 0);
    options.format = profile.GetInt(CTamrixDoc::kPreferences, "DataFormat", 0);
    // Has to follow the two profile reads, since it checks the format against the scope: a stored
    // scope of 0 with format 2 opens as format 0.
    options.Open();
    if (!c.dialogs->AskSaveDataOptions(options))
        return;
    // The choices are stored only after OK, so a cancelled dialog keeps the earlier defaults. The
    // unit is not stored and starts at "Hz" again.
    profile.WriteInt(CTamrixDoc::kPreferences, "DataScope", options.scope);
    profile.WriteInt(CTamrixDoc::kPreferences, "DataFormat", options.format);
    op::WaitCursor wait;
    const velloran::file::WriteResult written = WriteCsvFile(c, options, *path);
    // The message appears only if the write failed and the result does not report the target as
    // replaced.
    if (!written.ok() && !written.replaced)
        op::Current().MessageBox("The file " + *path + " could not be written.\n\n" + written.what,
                                 kCaption, op::kOk | op::kIconExclamation);
}

} // namespace datafiles
