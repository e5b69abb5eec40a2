// The probe's data files: the tab file and the CSV read back by Python's csv module against
// the values the test put into the results, the tab file read back into a new channel (line
// ends, the sensitivity column, the label), the probe header's names, and undo of "Open Data
// File".

#include "chart/document/ChartDocument.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/plot/TraceMathRows.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "methods/probe/document/ProbeMeasurements.h"
#include "methods/probe/document/VovurDataFiles.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/Profile.h"
#include "tests/methods/probe/support/ChartsHost.h"
#include "tests/platform/registry/TempDir.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace op = velloran::op;

// Members are built in the order they are declared, and that order carries the fixture: dir,
// profile and the operator scope stand before doc because doc's constructor is given the profile
// and a store path inside dir. Destruction runs the other way, so the document goes first, while
// its folder, profile and scripted operator still exist.
struct Doc {
    Doc() : doc(profile, velloran::registry::Store(dir.path() / "r.txt")) {
        // Without this, results an earlier test stored under 8 and channel 1 could still be found
        // by GetContainer, and a test of an empty channel would see points.
        GetActiveMeasMgr()->RemoveAll(); // the data managers are the process's
        doc.SetDocumentsFolder(dir.path());
        who.AnswerMessage(op::kAnswerOk);
    }
    TempDir dir;
    velloran::ui::MemoryProfile profile;
    op::ScriptedOperator who;
    op::ScopedOperator use{who};
    CVovurDoc doc;
};

// Three points of the active channel: frequencies, e', e'' and sensitivities chosen here.
struct Points {
    std::array<double, 3> f{1e9, 2.5e9, 4e9};
    // These values are exact in binary and need at most four decimals, so the text written with
    // "%.4f" shows them unrounded (30.0625 stays 30.0625) and the tests can compare whole strings.
    std::array<double, 3> re{78.25, 60.5, 40.125};
    std::array<double, 3> im{3.5, 20.75, 30.0625};
    std::array<double, 3> sens{0.5, 1.25, 2.0};
};

// Puts three points into an existing channel. The frequencies go to the probe first and are then
// copied from the probe into the container, so both hold the same list; the exports find the
// results through the same container key, 8 with (channel, 0).
void Fill(CVovurDoc& doc, int channel, const Points& p) {
    CProbe& probe = *doc.channels.GetChannel(channel);
    doc.channels.SetChannelFrequencies(probe, std::vector<double>(p.f.begin(), p.f.end()));
    // Values are appended below, so the list has to start empty for sens[i] to land at index i
    // beside point i.
    probe.m_sensitivity.RemoveAll();
    CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel, 0));
    std::vector<CComplex> e;
    for (std::size_t i = 0; i < 3; ++i) {
        e.push_back(CComplex(p.re[i], p.im[i]));
        probe.m_sensitivity.Add(p.sens[i]);
    }
    c.SetFrequencies(probe.m_freqs);
    c.SetData(CDataContainer::kPermittivityKey, e);
    // The exports take the channel's "Date:" row from this stamp, in seconds since the epoch.
    c.timeStamp = 1700000000;
    c.valid = true;
}

// Python's csv module reads the file; each row comes back as fields joined by '|'.
std::vector<std::string> PythonRows(const std::filesystem::path& file, const char* delimiter) {
    // The script is a double-quoted shell argument, so it uses single quotes only; the path and
    // delimiter are single-quoted and must hold no single quote themselves. newline='' leaves the
    // line ends to the csv module, and strip() removes the padding of the fixed-width numbers, so
    // "         2.5000" comes back as "2.5000".
    const std::string command = std::string("python3 -c \"import csv,sys\n"
                                            "with open(sys.argv[1], newline='') as f:\n"
                                            "    for row in csv.reader(f, delimiter=sys.argv[2]):\n"
                                            "        print('|'.join(x.strip() for x in row))\" '") +
                                file.string() + "' '" + delimiter + "'";
    std::vector<std::string> rows;
    // A failed start gives no rows and no failure of its own; the callers notice it through their
    // check of rows.size().
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return rows;
    // A printed row longer than this buffer would come back as two entries, shifting the row
    // indices the tests rely on.
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        // Cutting the line end turns a blank line of the file into an empty string, which is how
        // the tests recognise the separating rows.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        rows.push_back(text);
    }
    // pclose gives the exit status, so a missing python3 or an exception in the script fails the
    // test even if some rows were printed before.
    EXPECT_EQ(pclose(pipe), 0);
    return rows;
}

// Binary mode keeps CR LF as it stands on disk. A file that cannot be opened gives an empty
// string, which none of the expected contents equals.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(VovurDataFiles, TheTabFileAsCsvReadsIt) {
    for (int sensitivity : {0, 1}) {
        SCOPED_TRACE(sensitivity);
        Doc d;
        const Points p;
        Fill(d.doc, 1, p);
        d.doc.includeSensitivity = sensitivity;
        const auto file = d.dir.path() / "run.prn";
        ASSERT_TRUE(d.doc.WriteProbeDataFile(file.string()));
        const std::vector<std::string> rows = PythonRows(file, "\t");
        // One column line and three points; the ASSERT stops here because the rows are indexed
        // below.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0], sensitivity ? "frequency|e'|e''|sensitivity" : "frequency|e'|e''");
        // The first index is the sensitivity setting, the second the point. Row 0 is the column
        // line, hence the i + 1 when comparing.
        const char* want[2][3] = {
            {"1000000000.0000|78.2500|3.5000", "2500000000.0000|60.5000|20.7500",
             "4000000000.0000|40.1250|30.0625"},
            {"1000000000.0000|78.2500|3.5000|0.5000", "2500000000.0000|60.5000|20.7500|1.2500",
             "4000000000.0000|40.1250|30.0625|2.0000"}};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1], want[sensitivity][i]);
        // Every line ends in CR LF.
        const std::string bytes = Bytes(file);
        // Compares the positions of the first CR LF and the first LF. Without sensitivity the
        // column line has 16 characters, so CR stands at 16, LF at 17, and 17 - 1 = 16. With a
        // bare LF the first search gives npos and the comparison fails.
        EXPECT_EQ(bytes.find("\r\n"), bytes.find('\n') - 1);
    }
}

TEST(VovurDataFiles, AChannelWithoutResultsGivesTheColumnLineOnly) {
    Doc d;
    const auto file = d.dir.path() / "empty.prn";
    // Having no points is a success for the writer, while ReadDataFile refuses a file that holds a
    // column line alone.
    ASSERT_TRUE(d.doc.WriteProbeDataFile(file.string()));
    EXPECT_EQ(Bytes(file), "frequency\te'\te''\r\n");
}

TEST(VovurDataFiles, TheCsvWithItsProbeHeaderPerChannel) {
    // Format 0 gives the columns e' and e'', format 1 replaces e'' by the ratio e''/e'. The unit
    // scales the frequency: 2.5e9 Hz becomes 2.5000 in GHz and 2500.0000 in MHz.
    struct Case {
        int format;
        const char* unit;
        const char* columns;
        const char* row; // the second point
    };
    // e''/e' of the second point: 20.75 / 60.5 = 0.342975...
    for (const Case& c : {Case{0, "GHz", "frequency(GHz)|e'|e''", "2.5000|60.5000|20.7500"},
                          Case{1, "MHz", "frequency(MHz)|e'|e''/e'", "2500.0000|60.5000|0.3430"}}) {
        SCOPED_TRACE(c.format);
        Doc d;
        const Points p;
        Fill(d.doc, 1, p);
        CProbe& first = *d.doc.Active();
        // The comma is there on purpose: the writer has to quote the description, or the csv
        // module would split it and row 3 would read "Ch 1:|water|25 C".
        first.SetDescription("water, 25 C");
        first.m_nProbeType = 0;
        // Calibration type 1 yields Air, Short and water as the three standards, the last one
        // labelled with m_dWaterTemp, as "22.5C water".
        first.m_nCalType = 1;
        first.m_dWaterTemp = 22.5;
        const int second = d.doc.channels.AddChannel();
        // Calibration type 2 takes the names of its standards from m_strStdLabel instead of a
        // fixed list, so the labels must be set along with it.
        d.doc.channels.GetChannel(second)->m_nCalType = 2;
        d.doc.channels.GetChannel(second)->m_strStdLabel = {"Air", "Ethanol", "Methanol"};
        Fill(d.doc, second, p);
        const auto file = d.dir.path() / "all.csv";
        ASSERT_TRUE(d.doc.WriteProbeCsvFile(file.string(), c.format, c.unit));
        const std::vector<std::string> rows = PythonRows(file, ",");
        // Guards the row indices used below, the highest being 20. Rows 0 to 2 are the file's
        // head; channel 1 then takes seven header rows (3 to 9), the column line (10), three
        // points (11 to 13) and a blank row (14), so channel 2 begins at 15.
        ASSERT_GE(rows.size(), 24u);
        // rfind with position 0 tests for a prefix; what follows the product name is left open.
        EXPECT_EQ(rows[0].rfind("Corvane Velloran Vovur ", 0), 0u);
        EXPECT_EQ(rows[2], "");
        EXPECT_EQ(rows[3], "Ch 1:|water, 25 C");
        EXPECT_EQ(rows[4], "Port:|1");
        EXPECT_EQ(rows[5], "Vovur:|CyrelA");
        EXPECT_EQ(rows[6], "Std1:|Air");
        EXPECT_EQ(rows[7], "Std2:|Short");
        EXPECT_EQ(rows[8], "Std3:|22.5C water");
        // Only the presence of a date is checked here; its exact text is compared in the tests
        // that build it from the time stamp.
        EXPECT_EQ(rows[9].rfind("Date:|", 0), 0u);
        EXPECT_NE(rows[9], "Date:|");
        EXPECT_EQ(rows[10], c.columns);
        EXPECT_EQ(rows[12], c.row);
        EXPECT_EQ(rows[14], "");
        // A channel without a description has neither the colon nor a second field, unlike "Ch 1:"
        // above.
        EXPECT_EQ(rows[15], "Ch 2");
        EXPECT_EQ(rows[18], "Std1:|Air");
        EXPECT_EQ(rows[19], "Std2:|Ethanol");
        EXPECT_EQ(rows[20], "Std3:|Methanol");
    }
}

// One line of printf's text.
template <typename... Args> std::string Line(const char* format, Args... args) {
    // snprintf cuts longer text at 255 characters, so a line made here has to stay below that; the
    // longest data row takes 53 bytes.
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The CSV of one channel, streamed in pieces, byte for byte as the file was written whole:
// a channel of a few points and one long enough to span several pieces, each format.
TEST(VovurDataFiles, TheStreamedCsvHoldsEveryByteOfTheChannel) {
    // The divisor belongs to the unit and must be changed with it, since the expected frequencies
    // are computed from it here and not through UnitDivisor. A row with sensitivity takes
    // 15+1+9+1+9+1+15 characters plus CR LF, 53 bytes, so 4001 points make about 212,000 bytes of
    // rows.
    struct Case {
        int points;
        int format;
        const char* unit;
        double divisor;
        int sensitivity;
    };
    for (const Case& c :
         {Case{3, 0, "GHz", 1e9, 1}, Case{3, 1, "MHz", 1e6, 0}, Case{4001, 0, "kHz", 1e3, 1}}) {
        // Gives each case its own number in a failure report: 30, 31 and 40010.
        SCOPED_TRACE(c.points * 10 + c.format);
        Doc d;
        CProbe& probe = *d.doc.Active();
        // These two types decide header text expected below: calibration type 0 gives Load, Air,
        // Short, and probe type 2 gives "Slim form".
        probe.m_nCalType = 0;
        probe.m_nProbeType = 2;
        std::vector<double> f, re, im;
        // The steps of e' and e'' are powers of two, 1/64 and 1/128, so no rounding enters the
        // input. At the last of 4001 points e' is 80 - 62.5 = 17.5, still far from zero, so the
        // ratio e''/e' stays defined.
        for (int i = 0; i < c.points; ++i) {
            f.push_back(2e8 + 1.25e6 * i);
            re.push_back(80.0 - 0.015625 * i);
            im.push_back(2.0 + 0.0078125 * i);
        }
        d.doc.channels.SetChannelFrequencies(probe, f);
        // Filled in every case, also where the column is switched off, so that the second case
        // shows includeSensitivity alone keeping the values out of the file.
        probe.m_sensitivity.RemoveAll();
        std::vector<CComplex> e;
        for (int i = 0; i < c.points; ++i) {
            e.push_back(CComplex(re[static_cast<std::size_t>(i)], im[static_cast<std::size_t>(i)]));
            probe.m_sensitivity.Add(0.25 * i);
        }
        CDataContainer& results = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(1, 0));
        results.SetFrequencies(probe.m_freqs);
        results.SetData(CDataContainer::kPermittivityKey, e);
        results.timeStamp = 1700000000;
        results.valid = true;
        d.doc.includeSensitivity = c.sensitivity;

        const std::string id = d.doc.GetInstrumentId();
        // The expected text takes the instrument id unquoted. An id with a comma, a quote or a
        // line end would need CSV quoting, and the byte comparison would then fail for a reason
        // that has nothing to do with streaming.
        ASSERT_EQ(id.find_first_of(",\"\r\n"), std::string::npos);
        const std::time_t when = 1700000000;
        std::tm local{};
        // The export writes local time, so the expected date is made in the zone of the machine
        // running the test.
        ASSERT_NE(localtime_r(&when, &local), nullptr);
        char date[128];
        std::strftime(date, sizeof date, "%A, %B %d, %Y %H:%M:%S", &local);
        std::string want = vovur::datafile::ProductLine() + "\r\n" + id + "\r\n\r\n";
        // The blank after "Port:," and the other names is part of the file. PythonRows strips it,
        // so the tests reading through it cannot see it; this comparison fixes it.
        want += "Ch 1\r\n" + Line("Port:, %d\r\n", probe.m_nPort) +
                "Vovur:, Slim form\r\nStd1:, Load\r\nStd2:, Air\r\nStd3:, Short\r\n";
        // The date pattern contains commas, which is why this field stands in quotes.
        want += std::string("Date:,\"") + date + "\"\r\n";
        want +=
            Line(c.sensitivity ? "frequency(%s),e',%s,sensitivity\r\n" : "frequency(%s),e',%s\r\n",
                 c.unit, c.format == 1 ? "e''/e'" : "e''");
        // Numbers are right-aligned in fixed widths. The first GHz row holds 2e8 / 1e9 = 0.2000,
        // 80.0000, 2.0000 and sensitivity 0.0000; the first row of the ratio case has 2 / 80 =
        // 0.0250 as its third number.
        for (std::size_t i = 0; i < f.size(); ++i) {
            want += Line("%15.4f,%9.4f,%9.4f", f[i] / c.divisor, re[i],
                         c.format == 1 ? im[i] / re[i] : im[i]);
            if (c.sensitivity)
                want += Line(",%15.4f", 0.25 * static_cast<double>(i));
            want += "\r\n";
        }
        // A blank line closes each channel's block, the last one too.
        want += "\r\n";
        const auto file = d.dir.path() / "channel.csv";
        ASSERT_TRUE(d.doc.WriteProbeCsvFile(file.string(), c.format, c.unit));
        EXPECT_EQ(Bytes(file), want);
        EXPECT_TRUE(d.who.Messages().empty());
    }
}

// Into a folder that is not there, both CSV exports say why and leave nothing behind.
TEST(VovurDataFiles, ACsvIntoAMissingFolderIsRefusedAndLeavesNothing) {
    // Kind 0 exports the channels' results, kind 1 all displayed traces; both have to refuse in
    // the same way.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Doc d;
        const Points p;
        Fill(d.doc, 1, p);
        const auto folder = d.dir.path() / "gone";
        const auto file = folder / "all.csv";
        // Entries are counted before and after rather than expected to be none, because the
        // document's own store path lies in this folder too. A default-constructed
        // directory_iterator is the end.
        const auto before = std::distance(std::filesystem::directory_iterator(d.dir.path()),
                                          std::filesystem::directory_iterator());
        EXPECT_FALSE(kind == 0 ? d.doc.WriteProbeCsvFile(file.string(), 0, "GHz")
                               : d.doc.WriteProbeCsvTraceFile(file.string(), 2, 0, "GHz"));
        // Exactly one message: a refusal reported both where it occurs and again by a caller would
        // fail here.
        ASSERT_EQ(d.who.Messages().size(), 1u);
        EXPECT_EQ(d.who.Messages().back().caption, "Save Data File");
        EXPECT_NE(d.who.Messages().back().text.find(file.string()), std::string::npos)
            << d.who.Messages().back().text;
        // The export must not create the missing folder to make the path valid.
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir.path()),
                                std::filesystem::directory_iterator()),
                  before);
    }
}

// A channel holding fewer sensitivity values than points is refused before a byte is written:
// the file already there stays as it was.
TEST(VovurDataFiles, ACsvShortOfSensitivityValuesLeavesTheOldFile) {
    Doc d;
    const Points p;
    Fill(d.doc, 1, p);
    // Leaves two values for three points; the column asked for on the next line would have nothing
    // to write in its third row.
    d.doc.Active()->m_sensitivity.SetSize(2);
    d.doc.includeSensitivity = 1;
    const auto file = d.dir.path() / "kept.csv";
    {
        // The inner block closes the stream, so "old" is on disk before the export runs and not
        // flushed over its outcome later.
        std::ofstream out(file, std::ios::binary);
        out << "old\r\n";
    }
    EXPECT_FALSE(d.doc.WriteProbeCsvFile(file.string(), 0, "GHz"));
    ASSERT_EQ(d.who.Messages().size(), 1u);
    EXPECT_EQ(d.who.Messages().back().text,
              "Channel 1 holds fewer sensitivity values than points.");
    EXPECT_EQ(Bytes(file), "old\r\n");
}

TEST(VovurDataFiles, HeaderNamesAndTheirRanges) {
    EXPECT_EQ(vovur::datafile::ProbeTypeName(0), "CyrelA");
    EXPECT_EQ(vovur::datafile::ProbeTypeName(3), "Performance");
    // Probe types run from 0 to 3 and calibration types from 0 to 2. The first number past either
    // range throws instead of giving an empty name.
    EXPECT_THROW(vovur::datafile::ProbeTypeName(4), std::invalid_argument);
    CProbe probe;
    probe.m_nCalType = 0;
    EXPECT_EQ(vovur::datafile::StandardNames(probe)[0], "Load");
    probe.m_nCalType = 3;
    EXPECT_THROW(vovur::datafile::StandardNames(probe), std::invalid_argument);
    // Units are matched without regard to case. An unknown unit does not throw: its divisor is 1,
    // which leaves frequencies in Hz.
    EXPECT_EQ(vovur::datafile::UnitDivisor("khz"), 1e3);
    EXPECT_EQ(vovur::datafile::UnitDivisor("GHz"), 1e9);
    EXPECT_EQ(vovur::datafile::UnitDivisor("THz"), 1.0);
}

TEST(VovurDataFiles, ATabFileReadsIntoANewChannelWhichUndoTakesAway) {
    // Each case pairs a line end with optional parts of the file. "\r\r\n" has a second CR that
    // must neither count as a row of its own nor spoil the last number of a line.
    struct Case {
        const char* eol;
        bool sensitivity;
        bool label;
    };
    for (const Case& c :
         {Case{"\r\n", true, true}, Case{"\r\r\n", true, false}, Case{"\n", false, false}}) {
        SCOPED_TRACE(c.eol);
        Doc d;
        const auto file = d.dir.path() / "oil sample.prn";
        {
            // Written in binary so that the line ends reach the disk exactly as the case gives
            // them.
            std::ofstream out(file, std::ios::binary);
            out << "Title: run" << c.eol;
            if (c.label)
                out << "Label: castor oil" << c.eol;
            out << (c.sensitivity ? "frequency\te'\te''\tsensitivity" : "frequency\te'\te''")
                << c.eol;
            out << "1000000000.0000\t2.7500\t0.1250" << (c.sensitivity ? "\t0.5000" : "") << c.eol;
            out << "2000000000.0000\t2.6250\t0.0625" << (c.sensitivity ? "\t0.2500" : "") << c.eol;
        }
        ASSERT_TRUE(d.doc.ReadDataFile(file.string()));
        // A new document starts with one channel and channels are numbered from 1, so the file's
        // data is in channel 2.
        ASSERT_EQ(d.doc.channels.GetChannelCount(), 2);
        const CProbe& probe = *d.doc.channels.GetChannel(2);
        // The whole label line becomes the description, its "Label: " included. Without one, the
        // file's name without folder and extension is used.
        EXPECT_EQ(probe.GetDescription(), c.label ? "Label: castor oil" : "oil sample");
        ASSERT_EQ(probe.m_freqs.GetSize(), 2);
        EXPECT_EQ(probe.m_freqs[1], 2e9);
        const CDataContainer& results = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(2, 0));
        const auto* e = results.GetData(CDataContainer::kPermittivityKey);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->size(), 2u);
        // 2.625 and 0.0625 have exact binary forms, in single precision as well, so equality can
        // be asked for instead of a tolerance.
        EXPECT_EQ((*e)[1].re, 2.625);
        EXPECT_EQ((*e)[1].im, 0.0625);
        if (c.sensitivity) {
            ASSERT_EQ(probe.m_sensitivity.GetSize(), 2);
            EXPECT_EQ(probe.m_sensitivity[0], 0.5);
        }
        EXPECT_EQ(d.doc.channels.GetActiveChannelNumber(), 1); // not made active
        // The checks on probe, results and e stand before this line because all three refer to
        // channel 2, which the undo removes. Redo is checked by the channel count alone.
        GetCommandHistory().Undo();
        EXPECT_EQ(d.doc.channels.GetChannelCount(), 1);
        GetCommandHistory().Redo();
        EXPECT_EQ(d.doc.channels.GetChannelCount(), 2);
    }
}

TEST(VovurDataFiles, AFileWithoutColumnLineIsRefused) {
    Doc d;
    const auto file = d.dir.path() / "notes.prn";
    // The temporary stream closes at the end of this statement, so the file is complete when it is
    // read. Its second line holds three numbers, but without a column line they are not taken as a
    // point.
    std::ofstream(file) << "Title: nothing\n1 2 3\n";
    EXPECT_FALSE(d.doc.ReadDataFile(file.string()));
    EXPECT_EQ(d.who.Messages().back().text, "Improper file type.");
    EXPECT_EQ(d.who.Messages().back().caption, "Reading data file");
    EXPECT_EQ(d.doc.channels.GetChannelCount(), 1);
}

// A data file that cannot give every point it lists is refused naming the file and the line,
// and no channel is made: what is no regular file, a column line alone, NaN and infinity, a
// number beyond single precision, a line without numbers, a row cut short; never a point
// made up from the row before.
TEST(VovurDataFiles, AHostileDataFileIsRefusedNamingItAndMakesNoChannel) {
    Doc d;
    const std::string head = "frequency\te'\te''\r\n";
    std::filesystem::create_directory(d.dir.path() / "folder.prn");
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here.
    // The reader therefore has to look at the kind of file before opening it, or this test would
    // hang.
    ASSERT_EQ(::mkfifo((d.dir.path() / "pipe.prn").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::optional<std::string> text; // nullopt: made above
        // Appended to the full path when searching the message; the leading quote in most cases
        // closes the one put around the path.
        std::string says;                // after the file's name
    };
    const Case cases[] = {
        {"folder.prn", std::nullopt, " is a folder, not a file"},
        {"pipe.prn", std::nullopt, " is a named pipe, not a file"},
        {"header.prn", "Title: t\r\n" + head + "\r\n",
         "' holds no points after its column line (line 2)."},
        {"nan.prn", head + "1e9\t2.5\t0.1\r\n2e9\tnan\t0.1\r\n",
         "' is damaged at line 3: a value is not a finite number."},
        {"inf.prn", head + "1e9\tinf\t0.1\r\n",
         "' is damaged at line 2: a value is not a finite number."},
        {"float.prn", head + "1e9\t2.5\t1e39\r\n",
         "' is damaged at line 2: a value is not a finite number."},
        {"huge.prn", head + "1e9\t2.5\t1e400\r\n",
         "' is damaged at line 2: a point holds three numbers, frequency, e' and e''."},
        {"junk.prn", head + "1e9\t2.5\t0.1\r\n-- end of run --\r\n",
         "' is damaged at line 3: a point holds three numbers, frequency, e' and e''."},
        {"cut.prn", head + "1e9\t2.5\t0.1\r\n2e9\t2.4",
         "' is damaged at line 3: a point holds three numbers, frequency, e' and e''."},
        {"sensitivity.prn", "frequency\te'\te''\tsensitivity\n1e9\t2.5\t0.1\n",
         "' is damaged at line 2: a point holds four numbers, frequency, e', e'' and sensitivity."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = d.dir.path() / c.name;
        // The folder and the pipe must not be written to; opening the pipe for writing would wait
        // for a reader.
        if (c.text)
            std::ofstream(file, std::ios::binary) << *c.text;
        // One document serves all cases and its messages pile up, so each case checks that exactly
        // one was added. The channel count likewise must still be 1 after every refusal.
        const std::size_t told = d.who.Messages().size();
        EXPECT_FALSE(d.doc.ReadDataFile(file.string()));
        ASSERT_EQ(d.who.Messages().size(), told + 1);
        EXPECT_EQ(d.who.Messages().back().caption, "Reading data file");
        const std::string text = d.who.Messages().back().text;
        EXPECT_NE(text.find(file.string() + c.says), std::string::npos) << text;
        EXPECT_EQ(d.doc.channels.GetChannelCount(), 1);
    }
}

// "Save Data File..." starts its dialog with the kind of file saved last: the CSV type after a
// ".csv", the PRN type after anything else and at first.
TEST(VovurDataFiles, SaveDataFileStartsWithTheKindSavedLast) {
    Doc d;
    Fill(d.doc, 1, Points{});
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    // The number is the filter shown before the answer on the same line is given, so it reflects
    // the answer one line above. b.PRN sees 1 because a.csv was saved, d.txt sees 1 because c.CSV
    // counts as csv despite its capitals, and e.prn sees 0 because of d.txt.
    const std::pair<const char*, int> steps[] = {
        {"a.csv", 0}, {"b.PRN", 1}, {"c.CSV", 0}, {"d.txt", 1}, {"e.prn", 0}, {"f.csv", 0},
    };
    for (const auto& [answer, shownFirst] : steps) {
        SCOPED_TRACE(answer);
        files.Answer((d.dir.path() / answer).string());
        d.doc.OnSaveDataFile();
        ASSERT_FALSE(files.Requests().empty());
        EXPECT_EQ(files.Requests().back().initialFilter, shownFirst);
    }
    // The last step saved f.csv. The kind is kept in the profile, which is how it reaches the next
    // dialog.
    EXPECT_EQ(d.profile.GetString("Preferences", "DataType", ""), "csv");
}

// "Save Data File..." to a .csv writes the channels' results for the results scope; the trace
// scopes of a document without charts have no trace to write: the file holds its head alone.
TEST(VovurDataFiles, EveryCsvScopeWritesItsFile) {
    // Scope 0 is the channels' results, 1 the selected single trace, 2 all displayed traces.
    for (int scope : {0, 1, 2}) {
        SCOPED_TRACE(scope);
        Doc d;
        Fill(d.doc, 1, Points{});
        // OnSaveDataFile reads the scope from the profile, so it has to be set before the call.
        d.profile.WriteInt("Preferences", "DataScope", scope);
        velloran::ui::ScriptedFileChooser files;
        velloran::ui::ScopedFileChooser useFiles(files);
        const auto file = d.dir.path() / "out.CSV";
        files.Answer(file.string());
        d.doc.OnSaveDataFile();
        EXPECT_EQ(d.profile.GetString("Preferences", "DataType", ""), "csv");
        const std::vector<std::string> rows = PythonRows(file, ",");
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0].rfind("Corvane Velloran Vovur ", 0), 0u);
        // The head is three rows: product line, instrument id and a blank. Scope 0 adds the
        // channel's block to them; for the trace scopes the file ends there, and that is no error,
        // as the empty message list shows.
        EXPECT_EQ(rows.size() == 3u, scope != 0);
        EXPECT_TRUE(d.who.Messages().empty());
    }
}

using probetest::ChartsHost;

// The results of channel n: e values at frequencies, stamped with time.
void FillChannel(CVovurDoc& doc, int n, const std::vector<double>& f,
                 const std::vector<CComplex>& e, std::int64_t time) {
    // The channel must exist already, and e is expected to be as long as f. Unlike Fill, this
    // leaves the probe's sensitivity values alone.
    CProbe& probe = *doc.channels.GetChannel(n);
    doc.channels.SetChannelFrequencies(probe, f);
    CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(n, 0));
    // Starts from an empty container, so no earlier data set of another length stays beside the
    // new frequencies.
    c.ClearData();
    c.SetFrequencies(probe.m_freqs);
    c.SetData(CDataContainer::kPermittivityKey, e);
    c.timeStamp = time;
    c.valid = true;
}

// A data trace of channel n's results in format, appended to chart and activated.
CNewTrace* AddTrace(CChartDocument& charts, int chart, int n, const char* name, int format) {
    std::unique_ptr<CNewTrace> trace(CreateTrace(*GetActiveMeasMgr(), 8, CMeasDataId(n, 0)));
    if (!trace)
        return nullptr;
    trace->SetName(name);
    trace->SetPlotFormat(format);
    // The plain pointer is taken before InsertTrace, which receives the unique_ptr by reference
    // and can empty it. Callers only borrow the result and must not delete it.
    CNewTrace* shown = trace.get();
    charts.InsertTrace(chart, -1, trace, true);
    return shown;
}

std::string LocalDate(std::int64_t seconds) {
    // Uses the same pattern as the export and local time, so the expected rows hold in whatever
    // zone the tests run.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[128];
    std::strftime(text, sizeof text, "%A, %B %d, %Y %H:%M:%S", &local);
    return text;
}

// An empty row gives no cells, and an empty last cell is dropped: "a|" gives one cell, "a||b"
// three.
std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row);
    std::string cell;
    while (std::getline(in, cell, '|'))
        cells.push_back(cell);
    return cells;
}

// The cells of a table row as numbers.
std::vector<double> Numbers(const std::string& row) {
    // std::stod throws on an empty cell or one that starts with text, so a heading or a gap among
    // the numbers cannot pass as a value.
    std::vector<double> out;
    for (const std::string& cell : Split(row))
        out.push_back(std::stod(cell));
    return out;
}

// The tolerance is relative with a small constant for values near zero: 78.25 may be off by about
// 0.00016. The ASSERT on the cell count leaves only this helper; the calling test goes on with its
// next row.
void ExpectRow(const std::string& row, const std::vector<double>& want) {
    const std::vector<double> got = Numbers(row);
    ASSERT_EQ(got.size(), want.size()) << row;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], std::abs(want[i]) * 2e-6 + 1e-9) << row << " cell " << i;
}

// Three channels on two charts: channel 1 (three points) on both, channel 2 (two other
// points) on the first, channel 3 (channel 1's frequencies) on the second with the mean of
// that chart's two traces.
struct ChartedDoc {
    // The document is given the address of host, so host is declared before doc and outlives it.
    // The value lists stand after doc but are still initialised before this body runs and fills
    // the channels from them.
    ChartedDoc() : doc(profile, velloran::registry::Store(dir.path() / "r.txt"), &host) {
        GetActiveMeasMgr()->RemoveAll();
        doc.SetDocumentsFolder(dir.path());
        who.AnswerMessage(op::kAnswerOk);
        // The charts are set up before the first trace is inserted at chart 0.
        host.charts.OnInitialUpdate();
        doc.channels.AddChannel();
        doc.channels.AddChannel();
        // The three stamps lie an hour apart, so a date row taken from the wrong channel shows up
        // as a mismatch.
        FillChannel(doc, 1, f1, e1, 1'700'000'000);
        FillChannel(doc, 2, f2, e2, 1'700'003'600);
        FillChannel(doc, 3, f1, e3, 1'700'007'200);
        // Plot format 1 shows e' and 2 shows e''; the tests that export values as displayed rely
        // on the difference.
        a = AddTrace(host.charts, 0, 1, "water", 1);
        b = AddTrace(host.charts, 0, 2, "oil", 2);
        const int second = host.charts.AddNewPlot();
        c = AddTrace(host.charts, second, 1, "water again", 1);
        d = AddTrace(host.charts, second, 3, "ethanol", 1);
        // Kind 7 is the mean of the chart's traces, so both must be on the chart before this call.
        // If no trace comes back, m stays null, which AllDisplayedTracesAsDisplayed checks first.
        std::unique_ptr<CNewTrace> mean =
            AddStatisticsTrace(*host.charts.GetPlot(second), 7, *GetTraceMathMgr());
        if (mean) {
            m = mean.get();
            host.charts.InsertTrace(second, -1, mean, false);
        }
        // The first chart is the active one, its last trace the active trace.
        host.charts.GetPlot(second)->SetActive(false);
        host.charts.GetPlot(0)->SetActive(true);
    }
    // Builds a column heading as the export writes it, two blanks after the number: number 1, name
    // water and "(e')" give "Tr1  water(e')". The number is asked of the trace rather than
    // assumed.
    static std::string Label(const CNewTrace* t, const char* columns) {
        return "Tr" + std::to_string(t->GetNumber()) + "  " + t->GetName() + columns;
    }

    TempDir dir;
    velloran::ui::MemoryProfile profile;
    op::ScriptedOperator who;
    op::ScopedOperator use{who};
    ChartsHost host;
    CVovurDoc doc;
    std::vector<double> f1{1e9, 2.5e9, 4e9}, f2{1.5e9, 3e9};
    std::vector<CComplex> e1{{78.25, 3.5}, {60.5, 20.75}, {40.125, 30.0625}};
    std::vector<CComplex> e2{{2.25, 0.125}, {2.5, 0.25}};
    std::vector<CComplex> e3{{24.5, 1.5}, {18.0, 9.0}, {6.25, 5.0}};
    CNewTrace *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *m = nullptr;
};

// "All Displayed Traces": per channel its probe header and one table per frequency list of
// its traces; the mean of the second chart belongs to the channel of its first trace.
TEST(VovurDataFiles, AllDisplayedTracesAsDisplayed) {
    ChartedDoc x;
    ASSERT_NE(x.m, nullptr);
    const auto file = x.dir.path() / "traces.csv";
    // Scope 2 takes all displayed traces, and format 2 writes each trace in the form its chart
    // shows.
    ASSERT_TRUE(x.doc.WriteProbeCsvTraceFile(file.string(), 2, 2, "GHz"));
    const std::vector<std::string> rows = PythonRows(file, ",");
    // Three head rows, then per channel seven header rows, a column line, its points and a blank:
    // 12 rows for three points, 11 for two.
    ASSERT_EQ(rows.size(), 3u + 12u + 11u + 12u);
    EXPECT_EQ(rows[3], "Ch 1");
    EXPECT_EQ(rows[4], "Port:|1");
    EXPECT_EQ(rows[9], "Date:|" + LocalDate(1'700'000'000));
    // Channel 1: e' of both of its traces and of the mean, as displayed.
    EXPECT_EQ(rows[10], "frequency(GHz)|" + ChartedDoc::Label(x.a, "(e')") + "|" +
                            ChartedDoc::Label(x.c, "(e')") + "|" + ChartedDoc::Label(x.m, "(e')"));
    // The mean at the first point is (78.25 + 24.5) / 2 = 51.375. Channel 1's value appears twice
    // because it is shown on both charts.
    for (std::size_t i = 0; i < 3; ++i)
        ExpectRow(rows[11 + i],
                  {x.f1[i] / 1e9, x.e1[i].re, x.e1[i].re, (x.e1[i].re + x.e3[i].re) / 2});
    EXPECT_EQ(rows[14], "");
    // Channel 2: e'' of its one trace at its own frequencies.
    EXPECT_EQ(rows[15], "Ch 2");
    EXPECT_EQ(rows[21], "Date:|" + LocalDate(1'700'003'600));
    EXPECT_EQ(rows[22], "frequency(GHz)|" + ChartedDoc::Label(x.b, "(e'')"));
    for (std::size_t i = 0; i < 2; ++i)
        ExpectRow(rows[23 + i], {x.f2[i] / 1e9, x.e2[i].im});
    EXPECT_EQ(rows[25], "");
    EXPECT_EQ(rows[26], "Ch 3");
    EXPECT_EQ(rows[32], "Date:|" + LocalDate(1'700'007'200));
    // Only the channel's own trace is listed: its data enters the mean, but that column already
    // stands under channel 1.
    EXPECT_EQ(rows[33], "frequency(GHz)|" + ChartedDoc::Label(x.d, "(e')"));
    for (std::size_t i = 0; i < 3; ++i)
        ExpectRow(rows[34 + i], {x.f1[i] / 1e9, x.e3[i].re});
    EXPECT_EQ(rows[37], "");
}

// The pair form and the loss-tangent form of the traces' values.
TEST(VovurDataFiles, AllDisplayedTracesAsPairs) {
    struct Case {
        int format;
        const char* second; // the second column of a pair
    };
    for (const Case& k : {Case{0, "(e'')"}, Case{1, "(e''/e')"}}) {
        SCOPED_TRACE(k.format);
        ChartedDoc x;
        const auto file = x.dir.path() / "pairs.csv";
        ASSERT_TRUE(x.doc.WriteProbeCsvTraceFile(file.string(), 2, k.format, "MHz"));
        const std::vector<std::string> rows = PythonRows(file, ",");
        ASSERT_EQ(rows.size(), 3u + 12u + 11u + 12u);
        const std::string second = k.second;
        // The second column of a pair carries only its quantity; the trace's number and name stand
        // once, on the first.
        EXPECT_EQ(rows[10], "frequency(MHz)|" + ChartedDoc::Label(x.a, "(e')") + "|" + second +
                                "|" + ChartedDoc::Label(x.c, "(e')") + "|" + second + "|" +
                                ChartedDoc::Label(x.m, "(e')") + "|" + second);
        auto second_of = [&](const CComplex& e) { return k.format == 0 ? e.im : e.im / e.re; };
        for (std::size_t i = 0; i < 3; ++i) {
            // Real and imaginary parts are averaged separately, and the ratio is taken from the
            // averages: at the first point 2.5 / 51.375 = 0.0487, not the mean of the two traces'
            // ratios, which would be 0.0530.
            const CComplex mean((x.e1[i].re + x.e3[i].re) / 2, (x.e1[i].im + x.e3[i].im) / 2);
            ExpectRow(rows[11 + i], {x.f1[i] / 1e6, x.e1[i].re, second_of(x.e1[i]), x.e1[i].re,
                                     second_of(x.e1[i]), mean.re, second_of(mean)});
        }
        for (std::size_t i = 0; i < 2; ++i)
            ExpectRow(rows[23 + i], {x.f2[i] / 1e6, x.e2[i].re, second_of(x.e2[i])});
    }
}

// "Selected Single Trace": the active chart's active trace alone, under its channel's header
// dated by that trace's data; from the menu's path with the options the operator chose.
TEST(VovurDataFiles, TheSelectedSingleTrace) {
    ChartedDoc x;
    // The options reach the export through the profile here instead of as arguments: scope 1 for
    // the single trace, format 0 for pairs. No unit is set, and the column line then says Hz, with
    // frequencies undivided.
    x.profile.WriteInt("Preferences", "DataScope", 1);
    x.profile.WriteInt("Preferences", "DataFormat", 0);
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    const auto file = x.dir.path() / "one.csv";
    files.Answer(file.string());
    x.doc.OnSaveDataFile();
    const std::vector<std::string> rows = PythonRows(file, ",");
    // Three head rows, seven header rows, the column line, two points and the closing blank row.
    ASSERT_EQ(rows.size(), 3u + 7u + 1u + 2u + 1u);
    EXPECT_EQ(rows[3], "Ch 2");
    EXPECT_EQ(rows[9], "Date:|" + LocalDate(1'700'003'600));
    // The chart shows this trace as e'', yet both columns are written, since the chosen format
    // overrides the displayed one.
    EXPECT_EQ(rows[10], "frequency(Hz)|" + ChartedDoc::Label(x.b, "(e')") + "|(e'')");
    for (std::size_t i = 0; i < 2; ++i)
        ExpectRow(rows[11 + i], {x.f2[i], x.e2[i].re, x.e2[i].im});
    EXPECT_EQ(rows[13], "");
    EXPECT_TRUE(x.who.Messages().empty());
}

TEST(VovurDataFiles, APrnPathOpenedAsADocumentReadsADataFile) {
    Doc d;
    // The folder's name contains ".PRN", so a search for that text anywhere in the path would
    // wrongly take a.txt for a data file.
    const auto folder = d.dir.path() / "runs.PRN.d";
    std::filesystem::create_directories(folder);
    // The file's own extension tells a data file, not a folder's name on its way.
    const auto text = folder / "a.txt";
    std::ofstream(text) << "f e' e''\n1e9 3 0.5\n";
    EXPECT_FALSE(d.doc.OnOpenDocument(text.string())); // no setup file either
    EXPECT_EQ(d.doc.channels.GetChannelCount(), 1);
    const auto file = folder / "a.PRN";
    std::ofstream(file) << "f e' e''\n1e9 3 0.5\n";
    // False does not mean failure here: the data was read, as the second channel shows. The
    // capitals in the extension make no difference.
    EXPECT_FALSE(d.doc.OnOpenDocument(file.string())); // never the document's own file
    EXPECT_EQ(d.doc.channels.GetChannelCount(), 2);
}

} // namespace

namespace {

TEST(VovurMeasurementsTree, ItemsAreAvailableWhenTheirSetsAreStored) {
    Doc d;
    CProbe& probe = *d.doc.Active();
    const int n = probe.m_nPoints;
    // A set counts as stored when its size equals the channel's number of points. These three are
    // given n values, while m_ed gets n - 1 and so leaves its item unavailable.
    for (CData* a : {&probe.m_std1Meas, &probe.m_std2Meas, &probe.m_std3Meas}) {
        a->RemoveAll();
        a->SetSize(n);
    }
    probe.m_ed.SetSize(n - 1); // of another sweep: not stored
    d.doc.StoreIntermediateData(1, 1700000000);
    const vovur::ProbeMeasurements tree(d.doc);
    const auto nodes = tree.Fill(1);
    ASSERT_EQ(nodes.size(), 12u);
    // In the order of the nodes, the first label being the UTF-8 bytes of the Greek letter
    // epsilon. Both this list and the one below are indexed by node, so a new item needs an entry
    // at the same place in each.
    const char* labels[] = {"\xCE\xB5",
                            "Standard 1 measurement",
                            "Standard 2 measurement",
                            "Standard 3 measurement",
                            "Vovur measured",
                            "Vexa load",
                            "Vexa open",
                            "Vexa short",
                            "Directivity",
                            "Source match",
                            "Reflection tracking",
                            "Refresh standard"};
    // The results of a channel count as present from its start (the framework's rule).
    const bool available[] = {true,  true,  true,  true,  false, false,
                              false, false, false, false, false, false};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].label, labels[i]);
        EXPECT_EQ(nodes[i].available, available[i]) << labels[i];
    }
    // Node 2 is "Standard 2 measurement", whose trace gets a short name and plot format 9; the
    // results at node 0 start in format 1, the e' form.
    EXPECT_EQ(vovur::ProbeMeasurements::TraceName(nodes[2]), "Std2");
    EXPECT_EQ(vovur::ProbeMeasurements::TraceFormat(nodes[2]), 9);
    EXPECT_EQ(vovur::ProbeMeasurements::TraceFormat(nodes[0]), 1);
}

} // namespace
