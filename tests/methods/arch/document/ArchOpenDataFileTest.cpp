// "Open Data File..." of a ".prn" file as one undoable step with the title question and the
// note that can be suppressed, the Import note's box, and the ".csv" export's "Chart%d
// statistics" block beside the channel traces the statistic was computed from.

#include "ArchDocumentFixture.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/plot/PlotModel.h"
#include "chart/plot/TraceMathRows.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "methods/arch/document/ArchDataFiles.h"
#include "methods/arch/document/ArchDataSets.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/ui/core/FileDialog.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using archdoctest::DocumentFixture;
using namespace velloran::arch;

// Both notes checked here carry this one text. The caption in front of it, "Open Data File: " or
// "Import: ", is what tells the two sources apart.
constexpr const char* kNote = "The data trace will be created in a new channel.";

// The operator at the data files' dialogs: the overwrite boxes ticked as scripted, the note's
// "do not show again" box ticked as scripted; what was offered is kept.
struct Dialogs : datafiles::PresetDataFileDialogs {
    // With none of these set the operator accepts the overwrite question, ticks nothing and lets
    // the note come again.
    bool tickTitle = false, tickSubtitle = false, tickNote = false;
    // These are copies taken before the ticks are written, so a test sees the boxes as the code
    // offered them, not as the operator left them.
    std::vector<datafiles::PrnOverwriteChoice> offered;
    std::vector<std::string> notes; // caption: text
    bool AskPrnOverwrite(datafiles::PrnOverwriteChoice& choice) override {
        // This must come before the ticks are set. The two lines after it change the caller's own
        // choice, and a later copy would hide the starting state.
        offered.push_back(choice);
        choice.title = tickTitle;
        choice.subtitle = tickSubtitle;
        // The answer goes back through the reference. The dialog itself is always accepted here,
        // so leaving both boxes unticked is how a test keeps the chart's titles.
        return true;
    }
    // The return value is the state of the "do not show again" box. The text is noted on each
    // call, so a suppressed note shows up as a missing entry in notes.
    bool ShowSuppressible(const std::string& text, const std::string& caption) override {
        notes.push_back(caption + ": " + text);
        return tickNote;
    }
};

// Reads the values of trace 0 of a channel's result set. Format 1 gives TE and format 2 gives TM:
// for the file written below, format 1 of channel 2 is -1.5, -1.25. A set that is not valid, or
// has no plot data, gives an empty list, so the comparison fails by its content.
std::vector<double> Values(int channel, int format) {
    const CDataContainer* c =
        GetActiveMeasMgr()->GetContainer(kResultType, CMeasDataId(channel, 0));
    std::vector<double> f, x, y;
    if (!c->valid || !c->GetPlotData(format, f, x, y))
        return {};
    return y;
}

// One file goes through the whole path: question, note, new channel, chart trace, undo and redo. A
// second file without title lines follows in the same document, to show what is not asked again.
TEST(ArchOpenDataFile, TitlesAreAskedTheNoteSuppressedAndOneUndoTakesItAllAway) {
    DocumentFixture m;
    Dialogs dialogs;
    m.host.dialogs = &dialogs;
    CPlotModel* chart = m.host.charts.GetActivePlot();
    ASSERT_NE(chart, nullptr);
    chart->SetTitle("before");
    chart->SetSubtitle("kept");
    // The count is kept because it serves twice: as the index of the first trace the command adds,
    // and as the number that undo must bring back.
    const int tracesBefore = chart->GetTraceCount();
    const std::string path = (m.dir / "run 3.prn").string();
    // The file mixes a quoted title, an unquoted subtitle and a label after a blank, with CRLF
    // line ends. Binary mode keeps those line ends as they are written here.
    std::ofstream(path, std::ios::binary)
        << "Title:\"Arch run\"\r\nSub Title:plate\r\nLabel: foam A\r\nfrequency\tTE\tTM\r\n"
           "8e9\t-1.5\t-2.5\r\n9e9\t-1.25\t-2.75\r\n";
    dialogs.tickTitle = true;
    dialogs.tickNote = true;

    // The return value is the number of the new channel. The document starts with channel 1, so
    // the first file opened becomes channel 2.
    ASSERT_EQ(archfiles::OpenPrnIntoNewChannel(*m.doc, path), 2);
    ASSERT_EQ(dialogs.offered.size(), 1u);
    // Both boxes can be ticked because the file has a title line and a subtitle line.
    EXPECT_TRUE(dialogs.offered[0].titleEnabled);
    EXPECT_TRUE(dialogs.offered[0].subtitleEnabled);
    EXPECT_FALSE(dialogs.offered[0].title); // both unticked at the start
    EXPECT_FALSE(dialogs.offered[0].subtitle);
    EXPECT_EQ(dialogs.notes, (std::vector<std::string>{std::string("Open Data File: ") + kNote}));
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Open Data File");
    EXPECT_TRUE(m.doc->IsModified());
    const CArch* opened = m.doc->channels.GetChannel(2);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDescription(), "foam A");
    // The label goes to result slot 0 as well as to the channel's description.
    EXPECT_EQ(m.doc->legacyTraces[0].label, "foam A");
    EXPECT_EQ(Values(2, 1), (std::vector<double>{-1.5, -1.25}));
    EXPECT_EQ(Values(2, 2), (std::vector<double>{-2.5, -2.75}));
    // The title the operator ticked, the subtitle left; a trace of the new channel, named by
    // the label.
    EXPECT_EQ(chart->GetTitle(), "Arch run");
    EXPECT_EQ(chart->GetSubtitle(), "kept");
    // The ticked title has to reach the document's settings too, not just the chart.
    EXPECT_EQ(m.doc->settings.chartTitle, "Arch run");
    // This check must stop the test on failure, because the next line uses the old count as an
    // index.
    ASSERT_GT(chart->GetTraceCount(), tracesBefore);
    const CNewTrace* shown = chart->GetTrace(tracesBefore);
    EXPECT_EQ(shown->GetChannel(), 2);
    EXPECT_EQ(shown->GetName(), "foam A");

    // A single Undo has to remove the channel and its trace and bring the title back, which shows
    // that the steps were recorded as one command.
    GetCommandHistory().Undo();
    EXPECT_EQ(m.doc->channels.GetChannel(2), nullptr);
    EXPECT_EQ(m.doc->channels.GetChannelCount(), 1);
    EXPECT_EQ(chart->GetTraceCount(), tracesBefore);
    EXPECT_EQ(chart->GetTitle(), "before");
    GetCommandHistory().Redo();
    // The channel is looked up again instead of using the earlier pointer, since Undo took that
    // channel out of the document.
    ASSERT_NE(m.doc->channels.GetChannel(2), nullptr);
    EXPECT_EQ(m.doc->channels.GetChannel(2)->GetDescription(), "foam A");
    EXPECT_EQ(Values(2, 2), (std::vector<double>{-2.5, -2.75}));
    EXPECT_EQ(chart->GetTitle(), "Arch run");

    // Ticked once, the note stays away; a file without title lines asks nothing.
    const std::string plain = (m.dir / "plain.prn").string();
    std::ofstream(plain, std::ios::binary) << "frequency\tTE\tTM\r\n8e9\t-1\t-2\r\n";
    // Redo has put channel 2 back, so this file becomes channel 3.
    ASSERT_EQ(archfiles::OpenPrnIntoNewChannel(*m.doc, plain), 3);
    EXPECT_EQ(dialogs.notes.size(), 1u);
    EXPECT_EQ(dialogs.offered.size(), 1u);
    // Without a Label line the description is the file's name without its extension.
    EXPECT_EQ(m.doc->channels.GetChannel(3)->GetDescription(), "plain");
}

// The Import note carries the box too, remembered under its own name.
TEST(ArchOpenDataFile, TheImportNoteCanBeSuppressed) {
    DocumentFixture m;
    Dialogs dialogs;
    dialogs.tickNote = true;
    m.host.dialogs = &dialogs;
    // With TE and TM switched off, each Import below is given a single file as its answer.
    m.doc->channels.GetActiveChannel()->m_teAndTm = false;
    const std::string te = (m.dir / "te.s2p").string();
    // In a two-port Touchstone row the pairs after the frequency are S11, S21, S12 and S22, so S21
    // is 0.5 + 0.1i at 8 GHz and S12 is -0.25.
    std::ofstream(te)
        << "# Hz S RI R 50\n8e9 0 0 0.5 0.1 -0.25 0 0 0\n9e9 0 0 0.5 0.2 -0.25 0 0 0\n";
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    // The first run shows the note and ticks its box, and the second proves that the tick is
    // obeyed. The chooser needs a fresh answer before each run.
    for (int run = 0; run < 2; ++run) {
        files.Answer(te);
        m.doc->OnImport();
    }
    // The first channel and one new channel per Import make three, so the second run did import
    // although it showed no note.
    EXPECT_EQ(m.doc->channels.GetChannelCount(), 3);
    EXPECT_EQ(dialogs.notes, (std::vector<std::string>{std::string("Import: ") + kNote}));
    // The tick is stored in the profile as 1. The default of 0 makes a missing entry fail the
    // check.
    EXPECT_EQ(m.profile.GetInt("DontShowAgain", "EDD4F3EF-5379-4BA8-9172-734F6A18BFBA", 0), 1);
}

// Reads a file into lines without their line ends. A file that cannot be opened gives an empty
// list.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline removes the line feed only, and in binary mode the carriage return of a CRLF
        // pair is still there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A computed mean is written beside the channel traces it was computed from, each column under
// its own name; the values are the traces' and their mean, computed here.
TEST(ArchOpenDataFile, CsvStatisticsBlockHoldsTheChartsChannelTraces) {
    DocumentFixture m;
    CArch& first = *m.doc->channels.GetActiveChannel();
    const std::vector<double> f{8e9, 9e9, 10e9};
    // The frequencies are set before the copy is made, and the second channel is given no list of
    // its own afterwards.
    m.doc->channels.SetChannelFrequencies(first, f);
    const int second = m.doc->channels.CopyChannel(1);
    // The first index is the channel and the second the point. The means to expect are -2, -3 and
    // -5.
    const double te[2][3] = {{-1.0, -2.0, -3.0}, {-3.0, -4.0, -7.0}};
    for (int channel : {1, second}) {
        CArch& arch = *m.doc->channels.GetChannel(channel);
        CMyTrace record(CMyTrace::kDataCaptionId);
        for (int i = 0; i < 3; ++i)
            record.eArray.Add(CComplex{te[channel == 1 ? 0 : 1][i], -10.0});
        record.shown = record.hasData = true;
        StoreArchResults(arch, record, 1700000000);
    }
    CPlotModel& chart = *m.host.charts.GetActivePlot();
    // The header line is compared as a whole further down, so traces that the chart already holds
    // would add columns to it.
    while (chart.GetTraceCount() > 0)
        chart.RemoveTrace(0);
    for (int channel : {1, second}) {
        std::unique_ptr<CNewTrace> trace(
            CreateTrace(*GetActiveMeasMgr(), kResultType, CMeasDataId(channel, 0)));
        ASSERT_TRUE(trace);
        trace->SetName("Ch" + std::to_string(channel));
        // Format 1 is TE, which gives the "(TE)" after each name in the header. The TM value of
        // -10 stored above must not appear in the block.
        trace->SetPlotFormat(1);
        m.host.charts.InsertTrace(m.host.charts.GetActivePlotIndex(), -1, trace, true);
    }
    // The mean is made from the traces on the chart, so both channel traces have to be inserted
    // before this call.
    std::unique_ptr<CNewTrace> mean =
        AddStatisticsTrace(chart, CTraceMathInfo::kMean, *GetTraceMathMgr());
    ASSERT_TRUE(mean);
    m.host.charts.InsertTrace(m.host.charts.GetActivePlotIndex(), -1, mean, true);

    const std::string path = (m.dir / "stats.csv").string();
    ASSERT_TRUE(archfiles::WriteCsv(*m.doc, m.host.charts, path));
    const std::vector<std::string> lines = Lines(path);
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "Chart1 statistics")
        ++at;
    // The whole file is joined for the failure message, so that a missing block can be judged from
    // the test's output.
    std::string whole;
    for (const std::string& line : lines)
        whole += line + "\n";
    // The last line read below is at + 4. If the title was not found, at equals the number of
    // lines and the check fails here, before anything is indexed.
    ASSERT_LE(at + 5, lines.size()) << whole; // the header, three rows, the empty line
    EXPECT_EQ(lines[at + 1], "frequency(Hz),Ch1(TE),Ch2(TE),MEAN(TE)");
    for (int i = 0; i < 3; ++i) {
        std::stringstream row(lines[at + 2 + static_cast<std::size_t>(i)]);
        std::vector<double> v;
        for (std::string cell; std::getline(row, cell, ',');)
            v.push_back(std::stod(cell));
        // The count is checked before the cells are used, because a row with a missing column
        // would be read past its end.
        ASSERT_EQ(v.size(), 4u) << lines[at + 2 + static_cast<std::size_t>(i)];
        EXPECT_EQ(v[0], f[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(v[1], te[0][i], 1e-6);
        EXPECT_NEAR(v[2], te[1][i], 1e-6);
        // For the first row this is (-1 + -3) / 2 = -2. The tolerance leaves room for the values
        // having passed through text.
        EXPECT_NEAR(v[3], (te[0][i] + te[1][i]) / 2.0, 1e-6);
    }
}

} // namespace
