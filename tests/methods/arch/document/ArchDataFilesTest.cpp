// The arch application's data files read back by readers that are not ours: the ".prn" and
// ".csv" files by Python's csv module, the Touchstone files by scikit-rf; the ".prn" reader
// against small files made in the test, one quirk each.

#include "methods/arch/document/ArchDataFiles.h"

#include "ArchDocumentFixture.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "methods/arch/document/ArchDataSets.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/ui/core/FileDialog.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using archdoctest::DocumentFixture;
using namespace velloran::arch;

const char kPython[] = "/usr/bin/python3";

// Runs the script in a child process and gives back what it prints, one element per output line
// without its line end. Standard error is merged in, so a Python error lands among the "prn" and
// "csv" rows, while the "skrf" filter drops lines that start with neither a digit nor a minus. A
// pipe that cannot be opened gives an empty list, so callers check the size before they index.
std::vector<std::string> ReadBack(const std::string& mode, const std::string& path) {
    // Without the variable the script is looked for below the working directory, which must then
    // be the source root.
    const char* src = std::getenv("VELLORAN_SOURCE_DIR");
    const std::string script =
        std::string(src ? src : ".") + "/tests/methods/arch/document/read_back.py";
    const std::string command =
        std::string(kPython) + " " + script + " " + mode + " '" + path + "' 2>&1";
    std::vector<std::string> lines;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // One read takes up to 4095 characters, so an output line stays one element only while it
        // is shorter than that.
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            // Only data lines: the library's own notes (a missing plotting package) go by.
            if (mode != "skrf" || (!line.empty() && (std::isdigit(line[0]) || line[0] == '-')))
                lines.push_back(line);
        }
        pclose(pipe);
    }
    return lines;
}

// Splits at the separator and converts each cell. std::stod throws on a cell that does not start
// with a number, an empty one included, so a malformed row ends the test with an exception. A
// separator at the very end adds no cell: "1,2," gives two numbers.
std::vector<double> Numbers(const std::string& line, char separator) {
    std::vector<double> out;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, separator))
        out.push_back(std::stod(cell));
    return out;
}

// True only when the interpreter starts and the import succeeds, since either failure gives a
// non-zero status. The scikit-rf tests are skipped on false, so a machine without the package does
// not fail them.
bool HasSkrf() {
    return std::system((std::string(kPython) + " -c 'import skrf' 2>/dev/null").c_str()) == 0;
}

// A channel of five points with a result and both positions' coefficients whose values
// encode their place: TE -1 - i/10 dB, TM -2 - i/10 dB; TE S21 (0.1 i, -0.2), S12 (0.3, 0.05 i).
struct MeasuredChannel : DocumentFixture {
    static constexpr int kPoints = 5;
    // The tests index this list up to kPoints - 1, so its length and kPoints must change together.
    std::vector<double> f{8e9, 9e9, 10e9, 11e9, 12e9};
    MeasuredChannel() {
        CArch& arch = *doc->channels.GetActiveChannel();
        doc->channels.SetChannelFrequencies(arch, f);
        CMyTrace record(CMyTrace::kDataCaptionId);
        for (int i = 0; i < kPoints; ++i) {
            // One complex element carries both positions: the real part is the TE value and the
            // imaginary part the TM value. At i = 3 it is (-1.3, -2.3).
            record.eArray.Add(CComplex{-1.0 - i / 10.0, -2.0 - i / 10.0});
            // The four arrays hold different values at a given point, so a mix-up of TE with TM or
            // of S21 with S12 shows. At i = 2, TE has S21 (0.2, -0.2) and S12 (0.3, 0.1), and TM
            // has S21 (-0.2, 0.4) and S12 (-0.3, -0.1).
            arch.m_teReflectivityS21.Add(CComplex{0.1 * i, -0.2});
            arch.m_teReflectivityS12.Add(CComplex{0.3, 0.05 * i});
            arch.m_tmReflectivityS21.Add(CComplex{-0.1 * i, 0.4});
            arch.m_tmReflectivityS12.Add(CComplex{-0.3, -0.05 * i});
        }
        record.shown = record.hasData = true;
        StoreArchResults(arch, record, 1700000000);
        StoreArchReflectivity(arch, 1700000000);
    }
    // The folder is the fixture's scratch folder, which its destructor removes, so files written
    // here need no clean-up of their own.
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

TEST(ArchDataFiles, PrnReadByPythonsCsvModule) {
    MeasuredChannel m;
    const CArch& arch = *m.doc->channels.GetActiveChannel();
    // The braces give a title but no subtitle, so one title line stands before the column header
    // and the file has 1 + 1 + 5 = 7 rows.
    ASSERT_TRUE(archfiles::WritePrn(arch, m.Path("r.prn"), {"Arch run", std::nullopt}));
    const auto rows = ReadBack("prn", m.Path("r.prn"));
    ASSERT_EQ(rows.size(), 2u + MeasuredChannel::kPoints);
    EXPECT_EQ(rows[0], "Title:Arch run");
    EXPECT_EQ(rows[1], "frequency|TE|TM");
    for (int i = 0; i < MeasuredChannel::kPoints; ++i) {
        std::string row = rows[static_cast<std::size_t>(2 + i)];
        // The script's output separates cells with '|'; they become commas here so that the row
        // can be split by Numbers.
        for (char& c : row)
            if (c == '|')
                c = ',';
        const auto v = Numbers(row, ',');
        ASSERT_EQ(v.size(), 3u);
        // The frequency must come back exactly, while the levels may be off by half a unit of the
        // fourth decimal.
        EXPECT_EQ(v[0], m.f[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(v[1], -1.0 - i / 10.0, 5e-5);
        EXPECT_NEAR(v[2], -2.0 - i / 10.0, 5e-5);
    }
    // Every line ends in CR LF.
    std::ifstream in(m.Path("r.prn"), std::ios::binary);
    // The raw bytes are read because ReadBack strips line ends and could not show a lost CR.
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // "Title:Arch run" has 14 characters, so 16 bytes take in its CR LF as well.
    EXPECT_EQ(bytes.substr(0, 16), "Title:Arch run\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

struct PrnCase {
    const char* name;
    const char* text;
    // When this is false the test checks only the message and returns, so the fields below are
    // left empty in such a case.
    bool read;
    const char* title;
    const char* subtitle;
    // One entry per point in each list. A file without the "sen" column is expected to give 9999
    // as the sensitivity of each point.
    std::vector<double> frequencies, te, tm, sensitivity;
};

class ArchPrnReader : public ::testing::TestWithParam<PrnCase> {};

TEST_P(ArchPrnReader, ReadsWhatTheHeaderSays) {
    const PrnCase c = GetParam();
    DocumentFixture f;
    const std::string path = (f.dir / "case.prn").string();
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before ReadPrn opens it. Binary mode keeps the CR LF of the case as written.
    std::ofstream(path, std::ios::binary) << c.text;
    const auto record = archfiles::ReadPrn(path);
    // This has to be an ASSERT: going on with an empty record would dereference nothing further
    // down.
    ASSERT_EQ(record.has_value(), c.read);
    if (!c.read) {
        ASSERT_EQ(f.op.Messages().size(), 1u);
        EXPECT_EQ(f.op.Messages()[0].text, "Improper file type.");
        EXPECT_EQ(f.op.Messages()[0].caption, "Reading data file");
        return;
    }
    EXPECT_EQ(record->title, c.title);
    EXPECT_EQ(record->subtitle, c.subtitle);
    // Exact comparison works because the text in the file and the literal in the table convert to
    // the same double.
    EXPECT_EQ(record->frequencies, c.frequencies);
    EXPECT_EQ(record->te, c.te);
    EXPECT_EQ(record->tm, c.tm);
    EXPECT_EQ(record->sensitivity, c.sensitivity);
}

// The table fixes the header rules: a "Comments:" line also fills the subtitle until a later "Sub
// Title:" replaces it, and quotes and outer blanks are dropped. A header without rows still counts
// as read here, with empty lists; it is OpenPrnIntoNewChannel that refuses a file without points.
INSTANTIATE_TEST_SUITE_P(
    Quirks, ArchPrnReader,
    ::testing::Values(
        PrnCase{"plain",
                "frequency\tTE\tTM\r\n1e9\t-1.5\t-2.5\r\n2e9\t-3\t-4\r\n",
                true,
                "",
                "",
                {1e9, 2e9},
                {-1.5, -3},
                {-2.5, -4},
                {9999, 9999}},
        PrnCase{"sensitivity",
                "frequency\tTE\tTM\tsen\r\n1e9\t-1\t-2\t0.5\r\n",
                true,
                "",
                "",
                {1e9},
                {-1},
                {-2},
                {0.5}},
        PrnCase{"later_subtitle_wins",
                "Comments: first\r\nSub Title:\"second\"\r\nTitle: T \r\nfrequency\tTE\tTM\r\n",
                true,
                "T",
                "second",
                {},
                {},
                {},
                {}},
        // A title holding TE ends the header search: the real header is a row that fails.
        PrnCase{"title_with_te",
                "Title:TEST\r\nfrequency\tTE\tTM\r\n5\t1\t2\r\n",
                true,
                "",
                "",
                {5},
                {1},
                {2},
                {9999}},
        PrnCase{"no_header", "1e9 1 2\r\n", false, "", "", {}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Data files that cannot give their points are refused by their names and make no channel:
// what is no regular file (a FIFO without blocking), a header alone, NaN and infinity.
TEST(ArchDataFiles, AHostileDataFileIsRefusedNamingItAndMakesNoChannel) {
    DocumentFixture f;
    std::filesystem::create_directory(f.dir / "folder.prn");
    // No process ever writes to this FIFO, so an ordinary blocking open would hang the test rather
    // than fail it.
    ASSERT_EQ(::mkfifo((f.dir / "pipe.prn").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* text; // null: made above
        std::string says; // after the file's name
    };
    const Case cases[] = {
        {"folder.prn", nullptr, " is a folder, not a file"},
        {"pipe.prn", nullptr, " is a named pipe, not a file"},
        {"header.prn", "Title:run\r\nfrequency\tTE\tTM\r\n", "' holds no points."},
        {"nan.prn", "frequency\tTE\tTM\r\n1e9\t-1\t-2\r\n2e9\tnan\t-2\r\n",
         "' is damaged at line 3: a value is not a finite number."},
        {"inf.prn", "frequency\tTE\tTM\r\n1e9\t-1\t-inf\r\n",
         "' is damaged at line 2: a value is not a finite number."},
        {"huge.prn", "frequency\tTE\tTM\r\n1e400\t-1\t-2\r\n",
         "' is damaged at line 2: a value is not a finite number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = f.dir / c.name;
        if (c.text)
            std::ofstream(path, std::ios::binary) << c.text;
        // One fixture serves the whole loop and its messages pile up, so the count before the call
        // shows that this case added exactly one.
        const std::size_t told = f.op.Messages().size();
        EXPECT_EQ(archfiles::OpenPrnIntoNewChannel(*f.doc, path.string()), 0);
        ASSERT_EQ(f.op.Messages().size(), told + 1);
        EXPECT_EQ(f.op.Messages().back().caption, "Reading data file");
        // Path and text are searched as one string, so the message must name the file directly
        // before the reason.
        EXPECT_NE(f.op.Messages().back().text.find(path.string() + c.says), std::string::npos)
            << f.op.Messages().back().text;
        // The document starts with one channel, and a refused file must leave it at that.
        EXPECT_EQ(f.doc->channels.GetChannelCount(), 1);
    }
}

TEST(ArchDataFiles, OpenDataFileMakesANewChannelNamedAfterTheFile) {
    MeasuredChannel m;
    const CArch& arch = *m.doc->channels.GetActiveChannel();
    // Empty braces leave out both title lines, so the file starts with its column header.
    ASSERT_TRUE(archfiles::WritePrn(arch, m.Path("sheet 7.prn"), {}));
    const int number = archfiles::OpenPrnIntoNewChannel(*m.doc, m.Path("sheet 7.prn"));
    ASSERT_EQ(number, 2);
    const CArch* opened = m.doc->channels.GetChannel(2);
    // The new channel is described by the file name without folder and extension; the blank in it
    // survives.
    EXPECT_EQ(opened->GetDescription(), "sheet 7");
    EXPECT_EQ(opened->m_numPoints, MeasuredChannel::kPoints);
    const CDataContainer* c = GetActiveMeasMgr()->GetContainer(kResultType, CMeasDataId(2, 0));
    std::vector<double> f, x, tm;
    // Format 2 picks the TM values. Point 3 was stored as -2 - 3/10 = -2.3, and the tolerance
    // allows for the decimals the ".prn" file keeps.
    ASSERT_TRUE(c->GetPlotData(2, f, x, tm));
    ASSERT_EQ(tm.size(), 5u);
    EXPECT_NEAR(tm[3], -2.3, 5e-5);
}

TEST(ArchDataFiles, CsvReadByPythonsCsvModule) {
    MeasuredChannel m;
    // The comma in the description would split the cell in two if the writer did not quote it.
    m.doc->channels.GetActiveChannel()->SetDescription("foam, 4 mm");
    CPlotModel* chart = m.host.charts.GetActivePlot();
    ASSERT_NE(chart, nullptr);
    // Two traces of the same data and the same name, one in format 1 (TE) and one in format 2
    // (TM); only the format sets their column headings apart.
    for (int format : {1, 2}) {
        std::unique_ptr<CNewTrace> trace(
            CreateTrace(*GetActiveMeasMgr(), kResultType, CMeasDataId(1, 0)));
        trace->SetName("Data");
        trace->SetPlotFormat(format);
        m.host.charts.InsertTrace(m.host.charts.GetActivePlotIndex(), -1, trace, true);
    }
    ASSERT_TRUE(archfiles::WriteCsv(*m.doc, m.host.charts, m.Path("r.csv")));
    const auto rows = ReadBack("csv", m.Path("r.csv"));
    ASSERT_GE(rows.size(), 6u + MeasuredChannel::kPoints);
    EXPECT_EQ(rows[0], "Dera Reflectivity Method 7.0109");
    EXPECT_EQ(rows[3], "Ch 1:|foam, 4 mm"); // the comma is quoted
    EXPECT_EQ(rows[4], "Ports:|1 & 2");
    // Searching from position 0 only makes this a "starts with" check; the date itself is left
    // open.
    EXPECT_EQ(rows[5].rfind("Date:|", 0), 0u);
    EXPECT_EQ(rows[6], "frequency(Hz)|Data(TE)|Data(TM)");
    for (int i = 0; i < MeasuredChannel::kPoints; ++i) {
        // Six rows of heading and the column row come first, so point i stands in row 7 + i.
        std::string row = rows[static_cast<std::size_t>(7 + i)];
        for (char& c : row)
            if (c == '|')
                c = ',';
        const auto v = Numbers(row, ',');
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[0], m.f[static_cast<std::size_t>(i)]);
        // The tolerance is fifty times tighter than for the ".prn" file, so the CSV must keep more
        // decimals.
        EXPECT_NEAR(v[1], -1.0 - i / 10.0, 1e-6);
        EXPECT_NEAR(v[2], -2.0 - i / 10.0, 1e-6);
    }
}

struct SnPCase {
    const char* name;
    bool teAndTm;
    // The names expected, in the order SaveSParameters returns them.
    std::vector<std::string> files;
};

class ArchTouchstoneExport : public ::testing::TestWithParam<SnPCase> {};

TEST_P(ArchTouchstoneExport, ScikitRfReadsTheCoefficients) {
    if (!HasSkrf())
        GTEST_SKIP() << "python3-scikit-rf is not installed";
    const SnPCase c = GetParam();
    MeasuredChannel m;
    // This flag decides between one file under the chosen name and two files with "_te" and "_tm"
    // added to its stem.
    m.doc->channels.GetActiveChannel()->m_teAndTm = c.teAndTm;
    const auto written = archfiles::SaveSParameters(*m.doc, m.Path("sheet.s2p"));
    std::vector<std::string> names;
    for (const std::string& w : written)
        names.push_back(std::filesystem::path(w).filename().string());
    // Names are compared without their folder, because the scratch folder has a random name. The
    // order counts too, since names[k] and written[k] are used as a pair below.
    ASSERT_EQ(names, c.files);
    for (std::size_t k = 0; k < written.size(); ++k) {
        const bool tm = names[k].find("_tm") != std::string::npos;
        const auto lines = ReadBack("skrf", written[k]);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(MeasuredChannel::kPoints))
            << (lines.empty() ? "" : lines[0]);
        for (int i = 0; i < MeasuredChannel::kPoints; ++i) {
            std::string line = lines[static_cast<std::size_t>(i)];
            const auto v = Numbers(line, ' ');
            // The seven numbers are the frequency and then the real and imaginary parts of S11,
            // S21 and S12.
            ASSERT_EQ(v.size(), 7u) << line;
            EXPECT_EQ(v[0], m.f[static_cast<std::size_t>(i)]);
            // The channel has no S11 of its own, so the file is expected to carry -9999 in both
            // parts.
            EXPECT_EQ(v[1], -9999.0); // S11
            EXPECT_EQ(v[2], -9999.0);
            // The TM coefficients are the TE ones negated, except for the imaginary part of S21,
            // which is 0.4 against -0.2 and is therefore checked on its own.
            const double sign = tm ? -1.0 : 1.0;
            EXPECT_NEAR(v[3], sign * 0.1 * i, 1e-9); // S21
            EXPECT_NEAR(v[4], tm ? 0.4 : -0.2, 1e-9);
            EXPECT_NEAR(v[5], sign * 0.3, 1e-9); // S12
            EXPECT_NEAR(v[6], sign * 0.05 * i, 1e-9);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, ArchTouchstoneExport,
                         ::testing::Values(SnPCase{"both", true, {"sheet_te.s2p", "sheet_tm.s2p"}},
                                           SnPCase{"te_only", false, {"sheet.s2p"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArchDataFiles, NoCoefficientsNoFile) {
    // The plain fixture is used because its channel has no coefficients stored.
    DocumentFixture f;
    EXPECT_TRUE(archfiles::SaveSParameters(*f.doc, (f.dir / "x.s2p").string()).empty());
    ASSERT_EQ(f.op.Messages().size(), 1u);
    EXPECT_EQ(f.op.Messages()[0].text, "There is no S-parameters to be saved.");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "x.s2p"));
}

// The data files' dialogs as an operator answers them: what each was offered and what it chose.
struct ScriptedDialogs : datafiles::PresetDataFileDialogs {
    // One flag answers both dialogs: true accepts, false cancels.
    bool accept = true;
    datafiles::PrnIncludeChoice include; // the operator's ticks
    datafiles::SaveSnPOptions snp;       // the operator's entries
    std::vector<std::string> captions;   // of the S-parameter dialog, per call
    int includeCalls = 0;
    // On cancel the caller's choice is left as it came in; the call is counted either way.
    bool AskPrnInclude(datafiles::PrnIncludeChoice& choice) override {
        ++includeCalls;
        EXPECT_FALSE(choice.title); // both unticked at the start
        EXPECT_FALSE(choice.subtitle);
        if (accept)
            choice = include;
        return accept;
    }
    bool AskSnPOptions(datafiles::SaveSnPOptions& options) override {
        // The caption is set by the caller and is recorded before the answer, so a cancelled
        // dialog is counted too.
        captions.push_back(options.caption);
        if (!accept)
            return false;
        // Copied field by field, so that the caption the caller set is not overwritten.
        options.path = snp.path;
        options.format = snp.format;
        options.unit = snp.unit;
        options.commentLines = snp.commentLines;
        return true;
    }
};

// "Save Data File..." to a ".prn": the title line only when ticked, the active chart's titles.
TEST(ArchDataFileDialogs, PrnTitleLinesFollowTheIncludeChoice) {
    struct Case {
        const char* name;
        bool accept, title, subtitle;
        std::vector<std::string> head; // the rows before the header, as csv reads them
    };
    const Case cases[] = {
        {"title", true, true, false, {"Title:Arch run"}},
        {"both", true, true, true, {"Title:Arch run", "Sub Title:Plate 4 mm"}},
        {"none", true, false, false, {}},
        {"cancel", false, true, true, {}},
    };
    for (const Case& c : cases) {
        // A new document and folder per case, so a "run.PRN" written by one case cannot satisfy or
        // upset the next.
        MeasuredChannel m;
        m.host.charts.GetActivePlot()->SetTitle("Arch run");
        m.host.charts.GetActivePlot()->SetSubtitle("Plate 4 mm");
        ScriptedDialogs dialogs;
        dialogs.accept = c.accept;
        dialogs.include.title = c.title;
        dialogs.include.subtitle = c.subtitle;
        m.host.dialogs = &dialogs;
        velloran::ui::ScriptedFileChooser files;
        velloran::ui::ScopedFileChooser useFiles(files);
        // The extension in capitals must still lead to the PRN writer and its include dialog.
        files.Answer(m.Path("run.PRN"));
        m.doc->OnSaveDataFile();
        EXPECT_EQ(dialogs.includeCalls, 1) << c.name;
        if (!c.accept) {
            EXPECT_FALSE(std::filesystem::exists(m.Path("run.PRN"))) << c.name;
            continue;
        }
        const auto rows = ReadBack("prn", m.Path("run.PRN"));
        // Title lines, one header and five points: the "both" case gives 2 + 1 + 5 = 8 rows.
        ASSERT_EQ(rows.size(), c.head.size() + 1 + MeasuredChannel::kPoints) << c.name;
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + c.head.size()), c.head)
            << c.name;
        EXPECT_EQ(rows[c.head.size()], "frequency|TE|TM") << c.name;
    }
}

// "Save Data File..." starts its dialog with the kind of file saved last: the CSV type after a
// ".csv", the PRN type after a ".prn" and at first; a file of neither kind is not written but
// is remembered as it was chosen.
TEST(ArchDataFileDialogs, SaveDataFileStartsWithTheKindSavedLast) {
    // One document serves all steps, because what each step stores decides how the next dialog
    // starts.
    MeasuredChannel m;
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    struct Step {
        const char* answer;
        int shownFirst;     // the file type the dialog started with
        const char* stored; // "DataType" afterwards
    };
    // Each expected filter follows from the row above it: "a.csv" starts at 0 with nothing stored,
    // "b.PRN" then at 1 because "csv" is stored, and "e.csv" at 0 because "txt" is not the CSV
    // kind. The stored extension is in lower case.
    const Step steps[] = {
        {"a.csv", 0, "csv"}, {"b.PRN", 1, "prn"}, {"c.CSV", 0, "csv"},
        {"d.txt", 1, "txt"}, {"e.csv", 0, "csv"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.answer);
        // The answer must be queued before the command runs, since the command asks for the file
        // while it runs.
        files.Answer(m.Path(step.answer));
        m.doc->OnSaveDataFile();
        ASSERT_FALSE(files.Requests().empty());
        const velloran::ui::FileRequest& asked = files.Requests().back();
        EXPECT_EQ(asked.initialFilter, step.shownFirst);
        EXPECT_EQ(asked.filter,
                  "PRN Files (*.prn)|*.prn|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||");
        EXPECT_EQ(m.profile.GetString("Preferences", "DataType", ""), step.stored);
    }
    EXPECT_TRUE(std::filesystem::exists(m.Path("a.csv")));
    EXPECT_TRUE(std::filesystem::exists(m.Path("b.PRN")));
    EXPECT_FALSE(std::filesystem::exists(m.Path("d.txt")));
    // A stored kind in capitals is not the CSV kind.
    m.profile.WriteString("Preferences", "DataType", "CSV");
    m.doc->OnSaveDataFile();
    EXPECT_EQ(files.Requests().back().initialFilter, 0);
}

// "Save S-Parameters...": the dialog titled for the channel, its format, unit and comments in
// the file scikit-rf reads; Cancel writes nothing; without coefficients no dialog is shown.
TEST(ArchDataFileDialogs, SaveSParametersTakesTheDialogsChoices) {
    if (!HasSkrf())
        GTEST_SKIP() << "python3-scikit-rf is not installed";
    MeasuredChannel m;
    // With TE alone the file keeps exactly the name entered, which is the one read back below.
    m.doc->channels.GetActiveChannel()->m_teAndTm = false;
    ScriptedDialogs dialogs;
    dialogs.snp.path = m.Path("coefficients.s2p");
    dialogs.snp.format = 1; // DB
    dialogs.snp.unit = "GHz";
    dialogs.snp.commentLines = {"plate 4 mm"};
    m.host.dialogs = &dialogs;
    m.doc->OnSaveSParameters();
    ASSERT_EQ(dialogs.captions, std::vector<std::string>{"Save S-Parameters - Channel 1"});
    const auto lines = ReadBack("skrf", m.Path("coefficients.s2p"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(MeasuredChannel::kPoints))
        << (lines.empty() ? "" : lines[0]);
    for (int i = 0; i < MeasuredChannel::kPoints; ++i) {
        const auto v = Numbers(lines[static_cast<std::size_t>(i)], ' ');
        ASSERT_EQ(v.size(), 7u);
        // The file is in GHz, so the frequency goes through a conversion and is compared with a
        // tolerance instead of exactly.
        EXPECT_NEAR(v[0], m.f[static_cast<std::size_t>(i)], 1e-3); // scikit-rf gives Hz
        // At i = 3, S21 is (0.3, -0.2), about -8.86 dB at -33.7 degrees in the file, and must come
        // back as the same real and imaginary parts.
        EXPECT_NEAR(v[3], 0.1 * i, 1e-6);                          // S21 through dB/angle
        EXPECT_NEAR(v[4], -0.2, 1e-6);
        EXPECT_NEAR(v[5], 0.3, 1e-6);
        EXPECT_NEAR(v[6], 0.05 * i, 1e-6);
    }
    std::ifstream in(m.Path("coefficients.s2p"));
    // The file's text is searched directly, because the read-back gives only the lines of numbers.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("plate 4 mm"), std::string::npos);

    dialogs.accept = false;
    dialogs.snp.path = m.Path("cancelled.s2p");
    m.doc->OnSaveSParameters();
    // The first, accepted call and this cancelled one make two, so the dialog was shown and the
    // missing file is due to the cancel.
    EXPECT_EQ(dialogs.captions.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(m.Path("cancelled.s2p")));

    DocumentFixture empty;
    ScriptedDialogs none;
    empty.host.dialogs = &none;
    empty.doc->OnSaveSParameters();
    // No caption recorded means that the dialog was not asked; the operator gets the message
    // instead.
    EXPECT_TRUE(none.captions.empty());
    ASSERT_EQ(empty.op.Messages().size(), 1u);
    EXPECT_EQ(empty.op.Messages()[0].text, "There is no S-parameters to be saved.");
}

} // namespace
