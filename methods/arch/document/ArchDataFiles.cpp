/*
 * Moves channel data between the measurement registry, the charts and disk files. WritePrn and
 * WriteCsv build their whole text in memory and hand it to one writer, while SaveSParameters fills
 * a parameter table for each position and leaves the file format to TSParser. In the other
 * direction ReadPrn parses a file into a record, and OpenPrnIntoNewChannel turns that record into
 * a command for the history. Failures are told to the operator in message boxes, so the callers
 * get back no more than a false, a 0, a nullopt or a shorter list.
 */
#include "methods/arch/document/ArchDataFiles.h"

#include "app/datafiles/CsvFile.h"
#include "app/datafiles/DataFileSupport.h"
#include "app/datafiles/DataFiles.h"
#include "chart/document/ChartDocument.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "methods/arch/document/ArchOpenDataFileCommand.h"
#include "methods/arch/document/DeraIdentity.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/touchstone/TSParser.h"
#include "model/touchstone/TouchstoneValues.h"
#include "platform/file/RegularFile.h"
#include "platform/operator/Operator.h"
#include "platform/text/Numbers.h"
#include "platform/text/Printf.h"
#include "platform/text/Strings.h"
#include "platform/text/TextFile.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace archfiles {

namespace {

namespace op = velloran::op;
using velloran::text::Sprintf;
using namespace velloran::arch;

constexpr const char* kCrlf = "\r\n";

// An exception from the writer ends here: the operator reads its text under the given caption, and
// the exporters pass the false on as their own result.
bool WriteWhole(const std::string& path, const std::string& text, const char* caption) {
    try {
        velloran::text::WriteFileAtomically(path, text);
        return true;
    } catch (const std::exception& e) {
        op::Current().MessageBox(e.what(), caption, op::kOk | op::kIconExclamation);
        return false;
    }
}

// A container whose valid flag is not set counts as no result set, so the callers have only
// nullptr to test for.
const CDataContainer* ResultSet(int channel) {
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    const CDataContainer* c = mgr.GetContainer(kResultType, CMeasDataId(channel, 0));
    return c->valid ? c : nullptr;
}

// A text of a ".prn" header line as used: trimmed, without double quotes, after its ':'.
std::string Used(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    // Only the first colon ends the keyword and later ones stay in the text: Title:"Panel: A" has
    // lost its quotes by now and gives Panel: A.
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos)
        text = text.substr(colon + 1);
    return std::string(velloran::text::Trim(text));
}

// Writes the stamp in the local time zone of the machine, so the same data set can show another
// hour when it is exported elsewhere.
std::string DateText(std::int64_t stamp) {
    const std::time_t t = static_cast<std::time_t>(stamp);
    std::tm local{};
    localtime_r(&t, &local);
    char text[96] = {};
    // The C locale's day and month names, as the program has always written them.
    std::strftime(text, sizeof text, "%A, %B %d, %Y %H:%M:%S", &local);
    return text;
}

// A chart's statistic (mean, deviations) is the chart's, whichever trace it was computed from
// first: the export lists it apart from the channels.
bool IsStatistic(const CNewTrace& trace) {
    const CTraceMathInfo* info = trace.GetTraceMathInfo();
    return trace.GetType() == CNewTrace::kTypeMath && info != nullptr && info->IsStatistics();
}

// A dot counts only behind the last slash, so a folder name with a dot is left whole: with "_te",
// "run.1/panel.s2p" becomes "run.1/panel_te.s2p" and "run.1/panel" becomes "run.1/panel_te".
std::string InsertBeforeDot(const std::string& path, const char* suffix) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

} // namespace

// A channel without a result set still gives a file: the titles asked for and the column line,
// with no rows. ReadPrn accepts such a file and returns a record without points.
bool WritePrn(const CArch& arch, const std::string& path, const PrnTexts& texts) {
    std::string out;
    if (texts.title)
        out += "Title:" + *texts.title + kCrlf;
    if (texts.subtitle)
        out += "Sub Title:" + *texts.subtitle + kCrlf;
    out += std::string("frequency\tTE\tTM") + kCrlf;
    if (const CDataContainer* c = ResultSet(arch.GetChannelNumber())) {
        std::vector<double> f, te, tm, fx, unused;
        // Plot formats 1 and 2 are TE and TM. Both come from the same container, so the
        // frequencies of the first call serve for both and those of the second are dropped. If
        // either is unavailable no row is written.
        if (c->GetPlotData(1, f, unused, te) && c->GetPlotData(2, fx, unused, tm)) {
            for (std::size_t i = 0; i < f.size() && i < tm.size(); ++i)
                out += Sprintf("%15.4f\t%9.4f\t%9.4f", f[i], te[i], tm[i]) + kCrlf;
        }
    }
    return WriteWhole(path, out, "Save Data File");
}

// Reads one stream in two stages, first the header lines up to the one that names the columns,
// then the data rows. The line counter runs on through both stages, so the number in a message is
// the line's place in the file.
std::optional<PrnRecord> ReadPrn(const std::string& path) {
    // A named pipe would hold the read for ever, and a folder holds no data.
    std::string why;
    bool missing = false;
    if (!velloran::file::isRegularFile(path, why, missing)) {
        op::Current().MessageBox(why, "Reading data file", op::kOk | op::kIconStop);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    PrnRecord record;
    std::string line;
    bool header = false, withSensitivity = false;
    int number = 0; // of the line last read
    while (velloran::text::ReadBoundedLine(in, line, 499)) {
        ++number;
        // The stream is binary, so the CR of a CR LF ending is still on the line and would
        // otherwise stay at its end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("TE") != std::string::npos) {
            header = true;
            withSensitivity = line.find("sen") != std::string::npos;
            break;
        }
        // "Sub Title:" contains "Title:", so it has to be ruled out here, or a subtitle would
        // replace the title. "Comments:" and "Sub Title:" fill the same field, and the later line
        // wins.
        if (line.find("Title:") != std::string::npos &&
            line.find("Sub Title:") == std::string::npos)
            record.title = Used(line);
        else if (line.find("Comments:") != std::string::npos ||
                 line.find("Sub Title:") != std::string::npos)
            record.subtitle = Used(line);
        else if (line.find("Label:") != std::string::npos)
            record.label = Used(line);
    }
    if (!header) {
        op::Current().MessageBox("Improper file type.", "Reading data file", op::kOkCancel);
        return std::nullopt;
    }
    while (velloran::text::ReadBoundedLine(in, line, 499)) {
        ++number;
        const auto fields = velloran::text::SplitWhiteSpace(line);
        // The 9999 stays in place when the file has no sensitivity column, and it is stored with
        // the row like a read value.
        double values[4] = {0, 0, 0, 9999};
        const std::size_t need = withSensitivity ? 4 : 3;
        // A row that does not give all its numbers is passed over: the writer makes none.
        bool ok = fields.size() >= need;
        // Stops at the first field that is not a number. Fields beyond the needed three or four
        // are not looked at.
        for (std::size_t k = 0; ok && k < need; ++k)
            ok = velloran::text::ParseDoubleExact(fields[k], values[k]);
        if (!ok)
            continue;
        // A NaN or an infinity is no reflectivity: the file is damaged there.
        if (!std::all_of(values, values + need, [](double v) { return std::isfinite(v); })) {
            op::Current().MessageBox("The data file '" + path + "' is damaged at line " +
                                         std::to_string(number) +
                                         ": a value is not a finite number.",
                                     "Reading data file", op::kOk | op::kIconExclamation);
            return std::nullopt;
        }
        // The four vectors grow together, once for each accepted row, so one index means the same
        // point in all of them.
        record.frequencies.push_back(values[0]);
        record.te.push_back(values[1]);
        record.tm.push_back(values[2]);
        record.sensitivity.push_back(values[3]);
    }
    return record;
}

// Both refusals, an unreadable file and one without points, come before the first change to the
// document, so they leave its titles, trace slots and history as they were.
int OpenPrnIntoNewChannel(CArchDoc& doc, const std::string& path) {
    const std::optional<PrnRecord> record = ReadPrn(path);
    if (!record)
        return 0;
    if (record->frequencies.empty()) {
        op::Current().MessageBox("The data file '" + path + "' holds no points.",
                                 "Reading data file", op::kOk | op::kIconExclamation);
        return 0;
    }
    ArchOpenDataFileCommand::Contents contents;
    contents.frequencies = record->frequencies;
    contents.te = record->te;
    contents.tm = record->tm;
    if (!record->label.empty())
        doc.legacyTraces[0].label = record->label;
    datafiles::DataFileDialogs& dialogs = doc.Host().DataFileDialogs();
    // The operator is asked only when the file brings a title or a subtitle, and only the texts it
    // has can be ticked.
    if (!record->title.empty() || !record->subtitle.empty()) {
        datafiles::PrnOverwriteChoice choice;
        choice.titleEnabled = !record->title.empty();
        choice.subtitleEnabled = !record->subtitle.empty();
        if (dialogs.AskPrnOverwrite(choice)) {
            // A tick counts only for a text the file really has, so an empty title or subtitle
            // cannot replace the chart's.
            contents.useTitle = choice.title && choice.titleEnabled;
            contents.useSubtitle = choice.subtitle && choice.subtitleEnabled;
            if (contents.useTitle)
                doc.settings.chartTitle = contents.title = record->title;
            if (contents.useSubtitle)
                doc.settings.chartSubtitle = contents.subtitle = record->subtitle;
        }
    }
    // Only the last extension is taken off the file's name: "/data/panel.v2.prn" without a label
    // gives "panel.v2".
    contents.label =
        record->label.empty() ? std::filesystem::path(path).stem().string() : record->label;
    datafiles::ShowOnce(doc.GetProfile(), dialogs, datafiles::kOpenDataFileMessageId,
                        "The data trace will be created in a new channel.", "Open Data File");
    auto* command = new ArchOpenDataFileCommand(doc, std::move(contents));
    GetCommandHistory().Execute(command); // the history owns it from here
    doc.SetModifiedFlag(true);
    // The number is asked for after Execute. A negative one becomes 0, which the document's reader
    // hook takes as nothing opened.
    return std::max(command->NewChannel(), 0);
}

// Works in two stages. The first sorts the traces of all charts into groups with the same
// frequency list and sets the statistics aside by chart. The second writes a section for each
// channel, with one table for each group the channel has traces in, and then a section for each
// chart with statistics.
bool WriteCsv(CArchDoc& doc, CChartDocument& charts, const std::string& path) {
    // Traces by channel and frequency list; the statistics traces (no channel) by chart.
    struct Group {
        std::vector<double> frequencies;
        std::vector<const CNewTrace*> traces;
    };
    std::vector<Group> groups;
    // A set, so a channel with traces on several charts gets one section, and the sections come in
    // ascending order of channel number.
    std::set<int> channels;
    std::map<int, std::vector<const CNewTrace*>> statistics;
    for (int p = 0; p < charts.GetPlotCount(); ++p) {
        const CPlotModel* chart = charts.GetPlot(p);
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            const CNewTrace* trace = chart->GetTrace(t);
            if (trace->GetChannel() < 1 || IsStatistic(*trace)) {
                statistics[p].push_back(trace);
                continue;
            }
            channels.insert(trace->GetChannel());
            const std::vector<double>& f = trace->GetFrequencyList();
            // The lists are compared value by value and exactly: two traces that differ in a
            // single frequency land in separate groups and so in separate tables.
            auto g = std::find_if(groups.begin(), groups.end(),
                                  [&f](const Group& group) { return group.frequencies == f; });
            if (g == groups.end()) {
                groups.push_back({f, {}});
                // push_back may move the vector's storage, which makes the iterator from find_if
                // unusable, so it is taken anew from the end.
                g = std::prev(groups.end());
            }
            g->traces.push_back(trace);
        }
    }
    // Appends one table to the text. The filter is a channel number, and a value below 1 lets all
    // traces through. When no trace passes nothing is written, not even a heading, so the caller
    // can offer every group to every channel.
    const auto block = [](std::string& out, const std::vector<const CNewTrace*>& traces,
                          int filter) {
        std::vector<const CNewTrace*> passing;
        for (const CNewTrace* t : traces)
            if (filter < 1 || t->GetChannel() == filter)
                passing.push_back(t);
        if (passing.empty())
            return;
        out += "frequency(Hz)";
        for (const CNewTrace* t : passing) {
            out += "," + datafiles::CsvField(t->GetName());
            if (t->GetPlotFormat() == 1)
                out += "(TE)";
            else if (t->GetPlotFormat() == 2)
                out += "(TM)";
        }
        out += kCrlf;
        // The first trace sets the rows and the others are interpolated at its frequencies. Within
        // a group the lists are equal; a statistics table may mix traces with different ones.
        for (double f : passing.front()->GetFrequencyList()) {
            out += Sprintf("%15.4f", f);
            for (const CNewTrace* t : passing) {
                double x = 0, y = 0;
                t->InterpolateAt(f, x, y);
                out += Sprintf(",%.6e", y);
            }
            out += kCrlf;
        }
        out += kCrlf;
    };
    // The product's name and version, as the program names itself.
    std::string out = std::string(dera::kAppTitle) + " " + (dera::kVersionText + 8) + kCrlf;
    const CArch* active = doc.channels.GetActiveChannel();
    out +=
        datafiles::CsvField(velloran::text::Trim(active != nullptr ? active->InstrumentId() : "")) +
        kCrlf + kCrlf;
    for (int channel : channels) {
        // A trace can name a channel the document does not hold. Its section is still written,
        // with the bare number as heading and ports 1 & 2.
        const CArch* arch = doc.channels.GetChannel(channel);
        const std::string description =
            arch != nullptr ? std::string(velloran::text::Trim(arch->GetDescription())) : "";
        out += description.empty()
                   ? Sprintf("Ch %d", channel)
                   : Sprintf("Ch %d:, %s", channel, datafiles::CsvField(description));
        out += kCrlf;
        out += Sprintf("Ports:, %d & %d", arch ? arch->m_port1 : 1, arch ? arch->m_port2 : 2);
        out += kCrlf;
        const CDataContainer* result = ResultSet(channel);
        // The date text contains commas, so it is put in quotes to stay one CSV field. Without a
        // result set the quotes are empty.
        out += result != nullptr ? "Date:,\"" + DateText(result->timeStamp) + "\"" : "Date:,\"\"";
        out += kCrlf;
        for (const Group& g : groups)
            block(out, g.traces, channel);
    }
    for (const auto& [chart, traces] : statistics) {
        // Charts are counted from 0 inside and from 1 in the file: the first chart gives "Chart1
        // statistics".
        out += Sprintf("Chart%d statistics", chart + 1) + kCrlf;
        // Computed statistics are read beside the chart's traces they were computed from.
        const CTraceMathInfo* info = traces.front()->GetTraceMathInfo();
        std::vector<const CNewTrace*> table;
        // The first set-aside trace decides for the whole chart. If it is a valid statistic, the
        // chart's ordinary channel traces are put in front, so that the first of them supplies the
        // frequency column.
        if (info != nullptr && info->IsStatistics() && info->IsValid()) {
            const CPlotModel* model = charts.GetPlot(chart);
            for (int t = 0; t < model->GetTraceCount(); ++t)
                if (model->GetTrace(t)->GetChannel() >= 1 && !IsStatistic(*model->GetTrace(t)))
                    table.push_back(model->GetTrace(t));
        }
        table.insert(table.end(), traces.begin(), traces.end());
        // Filter 0, because this table may mix channels and hold traces with no channel at all.
        block(out, table, 0);
    }
    return WriteWhole(path, out, "Save Data File");
}

// Asks for S21 of the TE set alone, the one set SaveSParameters cannot do without. S12 and the TM
// position are optional there.
bool HasSParametersToSave(const CArchDoc& doc) {
    const CArch* arch = doc.channels.GetActiveChannel();
    return arch != nullptr &&
           GetActiveMeasMgr()->HasData(kTypeS21,
                                       CMeasDataId(arch->GetChannelNumber(), kKindTeReflectivity));
}

std::vector<std::string> SaveSParameters(CArchDoc& doc, const std::string& path, int format,
                                         const std::string& unit,
                                         const std::vector<std::string>& comments) {
    const CArch* arch = doc.channels.GetActiveChannel();
    if (arch == nullptr)
        return {};
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    const int channel = arch->GetChannelNumber();
    // Collects the sets that exist for one position by parameter name. S11 and S22 are not asked
    // for, so a look-up of them below finds nothing.
    const auto set = [&](int kind) {
        std::map<std::string, const CDataContainer*> found;
        for (const auto& [type, name] : {std::pair{kTypeS21, "S21"}, std::pair{kTypeS12, "S12"}})
            if (mgr.HasData(type, CMeasDataId(channel, kind)))
                found[name] = mgr.GetContainer(type, CMeasDataId(channel, kind));
        return found;
    };
    const auto te = set(kKindTeReflectivity);
    const auto tm = set(kKindTmReflectivity);
    // Tested here as well, so a call without HasSParametersToSave ends in the same message. The
    // access to "S21" in the loop relies on it.
    if (te.empty() || te.count("S21") == 0) {
        op::Current().MessageBox("There is no S-parameters to be saved.", "Save S-parameters",
                                 op::kOk | op::kIconExclamation);
        return {};
    }
    // TM goes out only when its S21 exists and the channel measures both positions now. A TM set
    // left over from an earlier measurement does not lead to a second file.
    const bool both = !tm.empty() && tm.count("S21") != 0 && arch->m_teAndTm;
    std::vector<std::string> written;
    const std::string chosen(velloran::text::Trim(path));
    for (int k = 0; k < (both ? 2 : 1); ++k) {
        const auto& sets = k == 0 ? te : tm;
        const CDataContainer* s21 = sets.at("S21");
        CSnPData data;
        for (double f : s21->GetFrequencies())
            data.Add(f);
        const std::size_t n = s21->GetFrequencies().size();
        // This is the order in which the Touchstone format lists the parameters of a two-port, S21
        // before S12.
        for (const char* name : {"S11", "S21", "S12", "S22"}) {
            auto parameter = std::make_unique<CSParameter>(name);
            std::vector<double> f, re, im;
            const auto it = sets.find(name);
            // Format 13 delivers real and imaginary parts. A set whose length differs from that of
            // S21 counts as missing, since its points could not be matched to the frequencies.
            const bool has =
                it != sets.end() && it->second->GetPlotData(13, f, re, im) && re.size() == n;
            for (std::size_t i = 0; i < n; ++i) {
                // The filler stands outside the conversion, so a missing parameter reads -9999 and
                // -9999 in each of the three data formats.
                CComplex z{-9999.0, -9999.0};
                if (has) {
                    z = CComplex{re[i], im[i]};
                    if (format == TSParser::kMagnitudeAngle)
                        z = ComplexToMagDeg(z);
                    else if (format == TSParser::kDbAngle)
                        z = ComplexToDbDeg(z);
                }
                parameter->values.Add(z);
            }
            data.Add(std::move(parameter));
        }
        TSFileHeader header;
        header.instrumentId = arch->InstrumentId();
        header.date = s21->timeStamp;
        header.commentLines = comments;
        header.dataFormat = format;
        header.frequencyUnit = unit;
        header.portCount = 2;
        header.ports = {arch->m_port1, arch->m_port2};
        // With both positions "panel.s2p" gives "panel_te.s2p" and "panel_tm.s2p". With TE alone
        // the chosen name is used unchanged.
        const std::string file = both ? InsertBeforeDot(chosen, k == 0 ? "_te" : "_tm") : chosen;
        try {
            TSParser(2).Write(file, header, data);
            written.push_back(file);
        } catch (const std::exception& e) {
            op::Current().MessageBox(e.what(), "Save S-parameters", op::kOk | op::kIconExclamation);
            // A failure ends the export, but a TE file already written stays on disk and in the
            // returned list.
            break;
        }
    }
    return written;
}

} // namespace archfiles
