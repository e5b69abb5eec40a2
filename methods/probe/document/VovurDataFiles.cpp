// The probe application's data files: the tab-separated ".prn" of the active channel, its
// reader into a new channel (undoable), and the CSV export with a probe header per channel.
// Every file replaces its target at once; the CSV export streams its rows to the temporary
// rather than making a long table whole in memory.

#include "methods/probe/document/VovurDataFiles.h"

#include "app/datafiles/CsvFile.h"
#include "app/datafiles/CsvStream.h"
#include "app/datafiles/CsvTraceScopes.h"
#include "app/datafiles/DataFiles.h"
#include "chart/document/ChartDocument.h"
#include "chart/viewcmd/TraceCommands.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "model/command/Q7360RCommand.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/file/AtomicFile.h"
#include "platform/file/RegularFile.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"
#include "platform/text/TextFile.h"
#include "platform/ui/core/FileDialog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace op = velloran::op;
using velloran::text::Sprintf;

namespace vovur::datafile {

// Throws on an unknown type rather than reading past the table. In a CSV export WriteStreamed
// catches this, shows the text and leaves the target as it was.
std::string ProbeTypeName(int type) {
    static const char* const names[] = {"CyrelA", "High temperature", "Slim form", "Performance"};
    if (type < 0 || type > 3)
        throw std::invalid_argument("probe type outside 0..3");
    return names[type];
}

// The names follow the calibration type: types 0 and 1 have fixed standards, with the water named
// by its temperature (25 gives "25.0C water"), and type 2 uses the labels stored in the probe.
// Another type throws, which ends an export in the same way as an unknown probe type.
std::array<std::string, 3> StandardNames(const CProbe& probe) {
    switch (probe.m_nCalType) {
    case 0:
        return {"Load", "Air", "Short"};
    case 1:
        return {"Air", "Short", Sprintf("%.1fC water", probe.m_dWaterTemp)};
    case 2:
        return probe.m_strStdLabel;
    default:
        throw std::invalid_argument("calibration type outside 0..2");
    }
}

std::string ProductLine() {
    return std::string("Corvane Velloran Vovur ") + VELLORAN_PRODUCT_VERSION;
}

// Makes the whole ".prn" text in memory: the column line, then a row for each point of plot format
// 1. Without results the text is the column line alone. ReadDataFile recognises the file by the
// "e'" in that line and the fourth column by its "sen", so the wording of the two heads must keep
// both.
std::string PrnText(const CProbe& probe, const CDataContainer* results, bool sensitivity) {
    std::string out =
        sensitivity ? "frequency\te'\te''\tsensitivity\r\n" : "frequency\te'\te''\r\n";
    if (results == nullptr)
        return out;
    // Each plot format gives (frequency, value) pairs; the value is the column.
    std::vector<double> f, unused, re;
    results->GetPlotData(1, f, unused, re);
    std::vector<double> f2, loss;
    results->GetPlotData(2, f2, unused, loss);
    // The rows below index the sensitivity by point, so a shorter array must be refused before the
    // first one. WriteProbeDataFile turns the exception into a message and writes nothing.
    if (sensitivity && probe.m_sensitivity.GetSize() < static_cast<int>(f.size()))
        throw std::runtime_error("the channel holds fewer sensitivity values than points");
    for (std::size_t i = 0; i < f.size(); ++i) {
        // The e' list sets the number of rows; a value the other list lacks is written as 0. The
        // widths are minimums: 1 GHz becomes "1000000000.0000", which just fills its 15 places.
        out += Sprintf("%15.4f\t%9.4f\t%9.4f", f[i], i < re.size() ? re[i] : 0.0,
                       i < loss.size() ? loss[i] : 0.0);
        if (sensitivity)
            out += Sprintf("\t%15.4f", probe.m_sensitivity[static_cast<int>(i)]);
        out += "\r\n";
    }
    return out;
}

// The lines end in a bare "\n", and the callers pass the result through CrLf before it goes into a
// file. Without a date the cell is kept but empty, so the "Date:" line is there in either case.
std::string CsvChannelHeader(const CProbe& probe, std::optional<std::int64_t> date) {
    std::string out;
    const int n = probe.GetChannelNumber();
    const std::string description = probe.GetDescription();
    // A text cell keeps its leading blank inside the quotes, so a reader sees one field.
    out += description.empty()
               ? Sprintf("Ch %d\n", n)
               : Sprintf("Ch %d:,", n) + datafiles::CsvField(" " + description) + "\n";
    out += Sprintf("Port:, %d\n", probe.m_nPort);
    out += "Vovur:," + datafiles::CsvField(" " + ProbeTypeName(probe.m_nProbeType)) + "\n";
    const auto names = StandardNames(probe);
    for (int k = 0; k < 3; ++k)
        out += Sprintf("Std%d:,", k + 1) +
               datafiles::CsvField(" " + names[static_cast<std::size_t>(k)]) + "\n";
    // These two lines appear only for an instrument that supports them, so the header has no fixed
    // number of lines.
    if (probe.SupportsIfbwAndPower()) {
        out += Sprintf("IFBW:, %f Hz\n", probe.m_dIfBandwidth);
        out += Sprintf("Power:, %f dBm\n", probe.m_dPower);
    }
    out += date ? "Date:,\"" + datafiles::FormatLocalDate(*date) + "\"\n" : "Date:,\"\"\n";
    return out;
}

// The unit is compared without regard to case, and an unknown one counts as hertz. With "GHz",
// 2500000000 Hz is divided by 1e9 and written as 2.5000.
double UnitDivisor(std::string unit) {
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (unit == "ghz")
        return 1e9;
    if (unit == "mhz")
        return 1e6;
    if (unit == "khz")
        return 1e3;
    return 1.0;
}

} // namespace vovur::datafile

namespace {

using namespace vovur::datafile;

// Asks HasData before fetching the container, so a channel without results answers null. The
// writers rely on that: the ".prn" then holds its column line alone, and the CSV export by channel
// leaves the channel out.
const CDataContainer* ResultsOf(int channel) {
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    if (!mgr.HasData(8, CMeasDataId(channel, 0)))
        return nullptr;
    return mgr.GetContainer(8, CMeasDataId(channel, 0));
}

bool WriteWhole(const std::string& path, const std::string& text) {
    const velloran::file::WriteResult written = velloran::file::writeFileAtomically(path, text);
    // A result marked replaced counts as saved even when ok() is false; the message is for a write
    // that left the old file in place.
    if (written.ok() || written.replaced)
        return true;
    op::Current().MessageBox(velloran::file::describeFailure(path, written), "Save Data File",
                             op::kOk | op::kIconStop);
    return false;
}

// The text fill makes, streamed to the atomic writer. A refusal of fill (an exception) or of
// the disk shows its message and leaves the target as it was.
bool WriteStreamed(const std::string& path,
                   const std::function<void(datafiles::CsvStream&)>& fill) {
    velloran::file::WriteResult written;
    try {
        written = datafiles::WriteCsvStream(path, fill);
    } catch (const std::exception& e) {
        op::Current().MessageBox(e.what(), "Save Data File", op::kOk | op::kIconStop);
        return false;
    }
    if (written.ok() || written.replaced)
        return true;
    op::Current().MessageBox(velloran::file::describeFailure(path, written), "Save Data File",
                             op::kOk | op::kIconStop);
    return false;
}

// "Open Data File": a new channel described by the file's label, holding the file's results.
// Undo takes the channel out again; redo puts the same channel back.
class CProbeOpenDataFileCommand : public CQ7360RCommand {
public:
    CProbeOpenDataFileCommand(CVovurDoc& doc, const CMyTrace& record, bool hasSensitivity,
                              std::vector<double> sensitivity, std::string label)
        : doc_(doc), record_(record), hasSensitivity_(hasSensitivity),
          sensitivity_(std::move(sensitivity)), label_(std::move(label)) {
        SetName("Open Data File");
    }
    // The order matters: the channel gets its frequencies first, because the container then takes
    // them back from probe.m_freqs. The container is cleared before the new data goes in and
    // marked valid after it, and the host is told last, when the channel is complete.
    int DoExecute() override {
        channel_ = doc_.channels.AddChannel();
        CProbe& probe = *doc_.channels.GetChannel(channel_);
        probe.SetDescription(label_);
        std::vector<double> f(record_.frequencies.GetData(),
                              record_.frequencies.GetData() + record_.frequencies.GetSize());
        if (!f.empty())
            doc_.channels.SetChannelFrequencies(probe, f);
        // Without a sensitivity column the new channel keeps the array it was created with; the
        // filler values ReadDataFile collects are not used.
        if (hasSensitivity_) {
            probe.m_sensitivity.RemoveAll();
            for (double s : sensitivity_)
                probe.m_sensitivity.Add(s);
        }
        CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel_, 0));
        c.timeStamp = static_cast<std::int64_t>(std::time(nullptr));
        c.ClearData();
        c.SetFrequencies(probe.m_freqs);
        c.SetData(CDataContainer::kPermittivityKey, record_.eArray);
        c.valid = true;
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }
    // The trace is made by a child command of this one, for the new channel's results in plot
    // format 1. Without a chart document there is nothing to draw on and the channel stands alone.
    int OnAfterExecute() override {
        if (doc_.Host().Charts() != nullptr)
            ExecuteChildAfter(new CNewActiveTraceCommand(&doc_.channels, doc_.Host().Charts(),
                                                         "Data", CMeasDataId(channel_, 0), 8, 1));
        return 0;
    }
    // Undo moves the channel into taken_ instead of destroying it, so that redo can put the same
    // object back under the same number with its description, frequencies and sensitivity.
    int DoUndo() override {
        taken_ = doc_.channels.RemoveChannel(channel_);
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }
    int DoRedo() override {
        if (taken_)
            doc_.channels.InsertChannel(channel_, taken_);
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }

private:
    CVovurDoc& doc_;
    CMyTrace record_;
    bool hasSensitivity_;
    std::vector<double> sensitivity_;
    std::string label_;
    // Set by DoExecute; undo and redo use the same number, so they must not run before it.
    int channel_ = -1;
    // Owns the channel while it is out of the document, between an undo and the next redo.
    std::unique_ptr<CProbe> taken_;
};

// The probe's "\n" lines as the file holds them, in CR LF.
std::string CrLf(const std::string& text) {
    // Each "\n" gains a carriage return whatever stands before it, so text that already ends its
    // lines in CR LF must not pass through here: it would come out as CR CR LF.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// Whitespace-separated numbers of a line.
std::vector<double> Numbers(const std::string& line) {
    // Reading stops at the first thing that is not a number, and the numbers before it are kept:
    // "1e9 70.5 x 3" gives two. The caller has to compare the count with what it needs.
    // std::from_chars ignores the locale, so the decimal sign is a point, and it does not skip
    // blanks itself, hence the inner loop.
    std::vector<double> out;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p >= end)
            break;
        double v = 0;
        const auto [next, error] = std::from_chars(p, end, v);
        if (error != std::errc())
            break;
        out.push_back(v);
        p = next;
    }
    return out;
}

} // namespace

// Writes the active channel and answers false without a message when there is none. The text is
// complete before the file is touched, so a refusal by PrnText leaves an existing file unchanged.
bool CVovurDoc::WriteProbeDataFile(const std::string& path) {
    const CProbe* probe = Active();
    if (probe == nullptr)
        return false;
    std::string text;
    try {
        text = PrnText(*probe, ResultsOf(probe->GetChannelNumber()), includeSensitivity != 0);
    } catch (const std::exception& e) {
        op::Current().MessageBox(e.what(), "Save Data File", op::kOk | op::kIconStop);
        return false;
    }
    return WriteWhole(path, text);
}

bool CVovurDoc::WriteProbeCsvFile(const std::string& path, int format, const std::string& unit) {
    const double divisor = UnitDivisor(unit);
    // The numbers are copied out of the channels' own iterator first, so that the check and the
    // export below walk the same list and do not depend on its position.
    channels.ResetIterator();
    std::vector<int> numbers;
    while (channels.MoveNext())
        numbers.push_back(channels.GetCurrentNumber());
    const bool sensitivity = includeSensitivity != 0;
    // A channel short of sensitivity values is refused before any byte is written.
    for (int n : numbers) {
        const CDataContainer* results = ResultsOf(n);
        if (results == nullptr || !sensitivity)
            continue;
        // Counts the points as the export does, by plot format 1, so a channel that passes has a
        // sensitivity value for each row written later.
        std::vector<double> f, unused, re;
        results->GetPlotData(1, f, unused, re);
        if (channels.GetChannel(n)->m_sensitivity.GetSize() < static_cast<int>(f.size())) {
            op::Current().MessageBox("Channel " + std::to_string(n) +
                                         " holds fewer sensitivity values than points.",
                                     "Save Data File", op::kOk | op::kIconStop);
            return false;
        }
    }
    return WriteStreamed(path, [&](datafiles::CsvStream& out) {
        // The framework's file head ends its lines in CR LF; the probe's lines follow it.
        out += datafiles::CsvFileHeader(ProductLine(), GetInstrumentId());
        for (int n : numbers) {
            const CDataContainer* results = ResultsOf(n);
            // A channel without results leaves no trace in the file, not even its header.
            if (results == nullptr)
                continue;
            const CProbe& probe = *channels.GetChannel(n);
            out += CrLf(CsvChannelHeader(probe, results->timeStamp));
            // Format 1 puts the loss tangent (plot format 3) in the third column, another format
            // puts e'' (plot format 2) there. This choice and the one made for y in the row loop
            // must agree, or the heading would name the wrong values.
            const char* third = format == 1 ? "e''/e'" : "e''";
            out += Sprintf(sensitivity ? "frequency(%s),e',%s,sensitivity\r\n"
                                       : "frequency(%s),e',%s\r\n",
                           unit.c_str(), third);
            std::vector<double> f, unused, re, f2, loss, f3, tan;
            results->GetPlotData(1, f, unused, re);
            results->GetPlotData(2, f2, unused, loss);
            results->GetPlotData(3, f3, unused, tan);
            for (std::size_t i = 0; i < f.size(); ++i) {
                const double y = format == 1 ? (i < tan.size() ? tan[i] : 0.0)
                                             : (i < loss.size() ? loss[i] : 0.0);
                out +=
                    Sprintf("%15.4f,%9.4f,%9.4f", f[i] / divisor, i < re.size() ? re[i] : 0.0, y);
                if (sensitivity)
                    out += Sprintf(",%15.4f", probe.m_sensitivity[static_cast<int>(i)]);
                out += "\r\n";
            }
            // A blank line closes the channel's block and parts it from the next one.
            out += "\r\n";
        }
    });
}

// Exports by trace instead of by channel: scope 1 takes the active trace alone, another scope the
// traces of the charts. A format outside 0 to 2 falls back to 0. Without a chart document the file
// still gets its head and nothing more.
bool CVovurDoc::WriteProbeCsvTraceFile(const std::string& path, int scope, int format,
                                       const std::string& unit) {
    datafiles::CsvTraceScope options;
    options.activeTraceOnly = scope == 1;
    options.unit = unit;
    options.format = format >= 0 && format <= 2 ? format : 0;
    const CChartDocument* charts = host_->Charts();
    return WriteStreamed(path, [&](datafiles::CsvStream& out) {
        out += datafiles::CsvFileHeader(ProductLine(), GetInstrumentId());
        if (charts == nullptr)
            return;
        const std::optional<std::int64_t> activeDate = datafiles::ActiveTraceDate(*charts);
        datafiles::WriteCsvTraceScopeBlocks(
            out, datafiles::CollectCsvCharts(*charts, options.activeTraceOnly), options,
            [&](int n) {
                const CProbe* probe = channels.GetChannel(n);
                // A trace may name a channel that is no longer there; its block then gets an empty
                // header.
                if (probe == nullptr)
                    return std::string();
                // For the active trace alone the header carries that trace's date. Otherwise each
                // channel shows the time of its own results, or an empty date when it has none.
                std::optional<std::int64_t> date = activeDate;
                if (!options.activeTraceOnly) {
                    const CDataContainer* results = ResultsOf(n);
                    date = results ? std::optional(results->timeStamp) : std::nullopt;
                }
                return CrLf(CsvChannelHeader(*probe, date));
            });
    });
}

// Reads the file in two passes over one stream: the head down to the column line, then the points.
// The values collect in local variables, and the document changes only when the command runs at
// the end, so a refused file leaves it as it was.
bool CVovurDoc::ReadDataFile(const std::string& path) {
    std::string why;
    bool missing = false;
    if (!velloran::file::isRegularFile(path, why, missing)) {
        op::Current().MessageBox(why, "Reading data file", op::kOk | op::kIconStop);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string line, title, subtitle, label;
    bool columns = false, sensitivity = false;
    int number = 0; // of the line last read
    // Counts head lines and point lines alike, so a refusal names the line as an editor would
    // number it.
    auto next = [&](std::string& text) {
        ++number;
        return velloran::text::ReadBoundedLine(in, text, 500);
    };
    while (next(line)) {
        // The column line is the first one with "e'" in it, and it ends the head. It also settles
        // whether a point has three numbers or four.
        if (line.find("e'") != std::string::npos) {
            columns = true;
            sensitivity = line.find("sen") != std::string::npos;
            break;
        }
        if (line.find("Title:") != std::string::npos &&
            line.find("Sub Title:") == std::string::npos)
            title = line;
        else if (line.find("Comments:") != std::string::npos ||
                 line.find("Sub Title:") != std::string::npos)
            subtitle = line;
        else if (line.find("Label:") != std::string::npos)
            label = line;
    }
    if (!columns) {
        op::Current().MessageBox("Improper file type.", "Reading data file", op::kOkCancel);
        return false;
    }
    CMyTrace record;
    std::vector<double> sens;
    // Kept apart because number moves on with the points, while the message about an empty table
    // names the column line.
    const int columnLine = number;
    // Every point gives all its numbers, each finite in the precision it is kept in: a row
    // made up from the one before, or a NaN, would be data the file does not hold.
    const std::size_t need = sensitivity ? 4u : 3u;
    const auto refuse = [&](const std::string& why) {
        op::Current().MessageBox("The data file '" + path + "' " + why, "Reading data file",
                                 op::kOk | op::kIconExclamation);
        return false;
    };
    while (next(line)) {
        const std::vector<double> got = Numbers(line);
        if (got.empty() && line.find_first_not_of(" \t\r") == std::string::npos)
            continue; // a blank line, or the second carriage return of a CR CR LF line end
        // Fewer numbers than needed refuse the whole file; further numbers on the line are
        // ignored.
        if (got.size() < need)
            return refuse("is damaged at line " + std::to_string(number) +
                          (sensitivity ? ": a point holds four numbers, frequency, e', e'' and "
                                         "sensitivity."
                                       : ": a point holds three numbers, frequency, e' and e''."));
        // Narrowed to float before the test, because the values are kept as float: 1e39 is finite
        // as a double but becomes infinite here and is refused. The reader also accepts "nan" and
        // "inf" as numbers, and the same test stops them.
        const float e1 = static_cast<float>(got[1]), e2 = static_cast<float>(got[2]);
        const float s = sensitivity ? static_cast<float>(got[3]) : 9999.0f;
        if (!std::isfinite(got[0]) || !std::isfinite(e1) || !std::isfinite(e2) || !std::isfinite(s))
            return refuse("is damaged at line " + std::to_string(number) +
                          ": a value is not a finite number.");
        record.frequencies.Add(got[0]);
        record.eArray.Add(CComplex(e1, e2));
        sens.push_back(sensitivity ? s : 9999.0);
    }
    // A read error ends the loop just as the end of the file does. Without this test the points
    // read so far would pass for the whole file.
    if (in.bad())
        return refuse("could not be read.");
    if (record.frequencies.GetSize() == 0)
        return refuse("holds no points after its column line (line " + std::to_string(columnLine) +
                      ").");
    record.shown = true;
    record.hasData = true;
    // A file without a label names the channel after itself, "run3.prn" giving "run3". Otherwise
    // the label line is used whole, less the carriage return that a CR LF line end leaves behind.
    if (label.empty())
        label = std::filesystem::path(path).stem().string();
    else if (!label.empty() && label.back() == '\r')
        label.pop_back();
    // A stored 1 skips the notice altogether. It is written when ShowSuppressible answers true, so
    // until then the notice comes back with each file.
    if (profile_.GetInt("DontShowAgain", datafiles::kOpenDataFileMessageId, 0) != 1 &&
        host_->ShowSuppressible("The data trace will be created in a new channel.",
                                "Open Data File"))
        profile_.WriteInt("DontShowAgain", datafiles::kOpenDataFileMessageId, 1);
    GetCommandHistory().Execute(
        new CProbeOpenDataFileCommand(*this, record, sensitivity, std::move(sens), label));
    return true;
}

// The framework's command writes a channel's measured two-port set (S11 to S22 of the
// measured kind). A probe channel keeps its measured reflection as a data set of its own
// (ProbeArrays), never that set, so the command finds nothing to save, as the framework says.
void CVovurDoc::OnSaveSParameters() {
    const CProbe* probe = channels.GetActiveChannel();
    // Without an active channel the title falls back to channel 1.
    const int channel = probe != nullptr ? probe->GetChannelNumber() : 1;
    op::Current().MessageBox("There is no S-parameters to be saved.",
                             velloran::text::Sprintf("Save S-Parameters - Channel %d", channel),
                             op::kOk | op::kIconExclamation);
}

namespace {
// The numbered names a data file saved over the bus may take beside its first.
constexpr int kMaxDataFileNumber = 9999;
} // namespace

// Saves with no dialog: the kind of file, the scope and the format come from the stored
// preferences. The file goes beside the setup file, or into DataFolder() while the setup has no
// path. path returns the name chosen, and kept the first name if that was taken, otherwise an
// empty string.
bool CVovurDoc::SaveDataFileUnattended(std::string& path, std::string& kept) {
    const bool csv = profile_.GetString(kPreferences, "DataType", "") == "csv";
    const std::filesystem::path setup = GetPathName();
    std::filesystem::path folder =
        setup.empty() ? std::filesystem::path(DataFolder()) : setup.parent_path();
    std::error_code ec;
    folder = std::filesystem::absolute(folder, ec);
    std::string name = std::filesystem::path(GetTitle()).stem().string();
    if (name.empty())
        name = "Untitled";
    const std::string extension = csv ? ".csv" : ".prn";
    path = (folder / (name + extension)).string();
    kept.clear();
    // Each call keeps the files of the calls before it: a taken name gets the first free
    // number.
    const auto taken = [&](const std::string& candidate) {
        // symlink_status looks at the link itself, so a link to a missing file also counts as
        // taken. So does a name whose status cannot be read, since an error is not the same as
        // not_found.
        std::error_code statusError;
        return std::filesystem::symlink_status(candidate, statusError).type() !=
               std::filesystem::file_type::not_found;
    };
    if (taken(path)) {
        kept = path;
        // With "Run.prn" and "Run-2.prn" present, the loop ends at "Run-3.prn" and kept holds
        // "Run.prn". The limit is tested before a new name is made, so "-9999" is the last one
        // tried.
        for (int number = 2; taken(path); ++number) {
            if (number > kMaxDataFileNumber) {
                op::Current().MessageBox("Every name from '" + kept + "' to '" + name + "-" +
                                             std::to_string(kMaxDataFileNumber) + extension +
                                             "' is taken.",
                                         "Save Data File", op::kOk | op::kIconStop);
                return false;
            }
            path = (folder / (name + "-" + std::to_string(number) + extension)).string();
        }
    }
    if (!csv)
        return WriteProbeDataFile(path);
    const int scope = profile_.GetInt(kPreferences, "DataScope", 0);
    const int format = profile_.GetInt(kPreferences, "DataFormat", 0);
    // Scopes 1 and 2 export traces, another value whole channels, the same split as in
    // OnSaveDataFile. With no dialog to ask for a unit, frequencies are written in hertz.
    if (scope == 1 || scope == 2)
        return WriteProbeCsvTraceFile(path, scope, format, "Hz");
    return WriteProbeCsvFile(path, format == 1 ? 1 : 0, "Hz");
}

void CVovurDoc::OnSaveDataFile() {
    velloran::ui::FileRequest request;
    request.open = false;
    request.defaultExt = "prn";
    request.filter = "PRN Files (*.prn)|*.prn|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||";
    // The dialog starts with the kind of file saved last.
    request.initialFilter = profile_.GetString(kPreferences, "DataType", "") == "csv" ? 1 : 0;
    const auto path = velloran::ui::CurrentFileChooser().Choose(request);
    if (!path)
        return;
    // The extension of the chosen name picks the writer, not the filter set in the dialog. It is
    // stored without its dot and in lower case, the form in which "csv" is compared here and in
    // SaveDataFileUnattended.
    std::string ext = std::filesystem::path(*path).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    profile_.WriteString(kPreferences, "DataType", ext);
    if (ext == "prn") {
        WriteProbeDataFile(*path);
    } else if (ext == "csv") {
        int format = profile_.GetInt(kPreferences, "DataFormat", 0);
        std::string unit = "Hz";
        int scope = profile_.GetInt(kPreferences, "DataScope", 0);
        // The stored options are the starting values of the dialog. If it is cancelled nothing is
        // written and they stay as they were, though the kind of file has already been stored
        // above.
        if (!host_->AskCsvOptions(scope, format, unit))
            return;
        profile_.WriteInt(kPreferences, "DataScope", scope);
        profile_.WriteInt(kPreferences, "DataFormat", format);
        op::WaitCursor wait;
        if (scope == 1 || scope == 2) {
            WriteProbeCsvTraceFile(*path, scope, format, unit);
            return;
        }
        WriteProbeCsvFile(*path, format == 1 ? 1 : 0, unit);
    }
}
