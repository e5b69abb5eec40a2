/*
 * Checks the CSV export from its smallest parts up to the saved file. The first tests compare
 * column names, number texts, quoted cells, channel headers and trace tables with text written by
 * hand, including the line ends. The later ones use a fixture with a document, scripted dialogs
 * and an operator that records messages, and go through the options, the remembered preferences
 * and the file on disk. Expected tables depend on exact column widths and on "\r\n", so a change
 * of format has to be made in both places.
 */
#include "app/datafiles/CsvFile.h"
#include "tests/app/datafiles/DataFixture.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace datafiles_test;

// The three texts of a row belong to data formats 0, 1 and 2. The first two always name a pair,
// with the imaginary part or the tangent second, while format 2 follows the plot format and may
// name a single column, as "(LogM)" for plot 9.
TEST(CsvColumns, NamesByDataFormatAndPlotFormat) {
    struct Row {
        int plot;
        const char* f0;
        const char* f1;
        const char* f2;
    } rows[] = {
        {1, "(e'),(e'')", "(e'),(e''/e')", "(e')"},
        {3, "(e'),(e'')", "(e'),(e''/e')", "(e''/e')"},
        {4, "(e'),(e'')", "(e'),(e''/e')", "(e'),(e'')"},
        {6, "(u'),(u'')", "(u'),(u''/u')", "(u'')"},
        {8, "(u'),(u'')", "(u'),(u''/u')", "(u'),(u'')"},
        {9, "(Re),(Im)", "(Re),(Tan)", "(LogM)"},
        {12, "(Re),(Im)", "(Re),(Tan)", "(PhaseU)"},
        {14, "(Re),(Im)", "(Re),(Tan)", "(Re),(Im)"},
        {16, "(Re),(Im)", "(Re),(Tan)", "(SWR)"},
        {18, "(Re),(Im)", "(Re),(Tan)", "(Imag)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.plot);
        EXPECT_EQ(ColumnNames(0, r.plot), r.f0);
        EXPECT_EQ(ColumnNames(1, r.plot), r.f1);
        EXPECT_EQ(ColumnNames(2, r.plot), r.f2);
    }
}

TEST(CsvNumbers, ExponentsHaveTwoDigitsWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    // Where this locale is not installed, the call fails and leaves the current one in force, and
    // the checks still hold.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a decimal comma where installed
    EXPECT_EQ(Exponent(1000000.0), "1.000000e+06");
    EXPECT_EQ(Exponent(-2.5e-7), "-2.500000e-07");
    // Two digits are the minimum, not a limit: an exponent of 300 keeps all three.
    EXPECT_EQ(Exponent(1e-300), "1.000000e-300");
    EXPECT_EQ(Exponent(0.0), "0.000000e+00");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The sample channel for the header tests. The blanks around its description are there to be
// trimmed, and length unit 3 is the millimetre.
CsvChannelInfo Channel() {
    CsvChannelInfo c;
    c.number = 2;
    c.description = "  Teflon  ";
    c.port1 = 3;
    c.port2 = 4;
    c.model = 0;
    c.holderTypeName = "Coax/TEM";
    c.lengthUnit = 3;
    c.holderLength = 10;
    c.sampleThickness = 2;
    c.distanceToSample = 1;
    return c;
}

TEST(CsvChannelHeader, LinesByModelHolderAndUnit) {
    CsvChannelInfo c = Channel();
    EXPECT_EQ(CsvChannelHeader(c), "Ch 2:, Teflon\r\n"
                                   "Ports:, 3 & 4\r\n"
                                   "Measurement Model:, Reflection/Transmission Mu and Epsilon\r\n"
                                   "Sample Holder Type:, Coax/TEM\r\n"
                                   "Sample Holder Length:, 10.000000 mm\r\n"
                                   "Distance to Sample:, 1.000000 mm\r\n"
                                   "Sample Thickness:, 2.000000 mm\r\n"
                                   "Date:,\"\"\r\n");
    // Without a description the first line is a bare "Ch 2", with neither colon nor an empty cell.
    c.description.clear();
    // This model has no line for the distance to the sample, and its thickness is labelled as that
    // of a single sample.
    c.model = 6;
    // Holder type 1 adds the line with the cutoff frequency, in the unit given by cutoffUnit.
    c.holderType = 1;
    c.holderTypeName = "Waveguide";
    c.cutoffFrequency = 6.557;
    c.cutoffUnit = "GHz";
    c.lengthUnit = 4; // the metre
    c.showIfbwAndPower = true;
    c.ifBandwidth = 1000;
    c.sourcePower = -5;
    EXPECT_EQ(CsvChannelHeader(c), "Ch 2\r\n"
                                   "Ports:, 3 & 4\r\n"
                                   "Measurement Model:, Two Transmission Mu and Epsilon\r\n"
                                   "Sample Holder Type:, Waveguide\r\n"
                                   "Cutoff Frequency:, 6.557000 GHz\r\n"
                                   "Sample Holder Length:, 10.000000 m\r\n"
                                   "Single Sample Thickness:, 2.000000 m\r\n"
                                   "IFBW:, 1000.000000 Hz\r\n"
                                   "Power:, -5.000000 dBm\r\n"
                                   "Date:,\"\"\r\n");
    // Starts again from the sample channel, so that nothing set for the waveguide carries over.
    c = Channel();
    c.holderType = 2;
    const std::string freeSpace = CsvChannelHeader(c);
    // For holder type 2 the same holder length of 10 mm is written as the thickness of the metal
    // plate.
    EXPECT_NE(freeSpace.find("Metal Plate Thickness:, 10.000000 mm\r\n"), std::string::npos);
    EXPECT_NE(freeSpace.find("Distance to Sample:"), std::string::npos);
    EXPECT_EQ(freeSpace.find("Cutoff"), std::string::npos);
}

TEST(CsvField, QuotesOnlyWhatHoldsTheSeparatorAQuoteOrALineEnd) {
    // A quote inside a quoted cell is doubled, so a lone quote becomes four: the outer pair and
    // the doubled one. A leading blank by itself is no reason to quote.
    const std::pair<const char*, const char*> rows[] = {
        {"Trekla", "Trekla"},
        {"", ""},
        {" 2.000000 mm", " 2.000000 mm"},
        {"Trekla,T4428W,SIM0001,1.0", "\"Trekla,T4428W,SIM0001,1.0\""},
        {"5\" holder", "\"5\"\" holder\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
    };
    for (const auto& [text, field] : rows)
        EXPECT_EQ(CsvField(text), field) << text;
}

TEST(CsvChannelHeader, TextsWithTheSeparatorStayOneCell) {
    // The blanks around the name and the line end after the instrument text are removed before
    // quoting; a line end left in place would become part of the cell.
    EXPECT_EQ(CsvFileHeader(" Vudo ", "Trekla,T4428W,SIM0001,1.0\n"),
              "Vudo\r\n\"Trekla,T4428W,SIM0001,1.0\"\r\n\r\n");
    CsvChannelInfo c = Channel();
    c.description = "PTFE, \"dry\"";
    c.holderTypeName = "Coax, 7 mm";
    const std::string header = CsvChannelHeader(c);
    // The blank that follows the comma belongs to the cell, so it moves inside the quotes. If it
    // stood before them, a reader would not see the quote as the start of the cell.
    EXPECT_EQ(header.substr(0, header.find("Ports")), "Ch 2:,\" PTFE, \"\"dry\"\"\"\r\n");
    EXPECT_NE(header.find("Sample Holder Type:,\" Coax, 7 mm\"\r\n"), std::string::npos);
    CsvTrace t;
    t.channel = 1;
    t.label = "Tr1  e', \"wet\"";
    t.plotFormat = 1;
    // The label and the first column name form one cell and are quoted together, while (e'') is a
    // cell of its own. A trace without points still gets its heading and the closing blank line.
    EXPECT_EQ(CsvTraceTable("GHz", 0, 1, {&t}),
              "frequency(GHz),\"Tr1  e', \"\"wet\"\"(e')\",(e'')\r\n\r\n");
}

// Every length unit a channel can hold has a text, and an unknown model still exports.
TEST(CsvChannelHeader, EveryUnitAndModelExports) {
    // Listed by unit number. Numbers 4 and 5 both stand for the metre.
    const char* units[] = {"inch", "mil", "cm", "mm", "m", "m"};
    for (int u = 0; u < 6; ++u)
        EXPECT_EQ(LengthUnitText(u), units[u]);
    CsvChannelInfo c = Channel();
    c.model = 12;
    EXPECT_NE(CsvChannelHeader(c).find("Measurement Model:, Unknown model 12"), std::string::npos);
}

TEST(CsvChannelHeader, DateInLocalTimeWithEnglishNames) {
    // The header uses local time, so the zone is pinned to make time 0 the midnight of 1 January
    // 1970 on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    CsvChannelInfo c = Channel();
    c.date = 0;
    EXPECT_NE(CsvChannelHeader(c).find("Date:,\"Thursday, January 01, 1970 00:00:00\"\r\n"),
              std::string::npos);
}

// Builds a trace with a label derived from its channel, such as "Tr1  Data". The vectors are taken
// by value and moved in.
CsvTrace Trace(int channel, int plotFormat, std::vector<double> f, std::vector<double> x,
               std::vector<double> y) {
    CsvTrace t;
    t.channel = channel;
    t.label = "Tr" + std::to_string(channel) + "  Data";
    t.plotFormat = plotFormat;
    t.frequencies = std::move(f);
    t.x = std::move(x);
    t.y = std::move(y);
    return t;
}

TEST(CsvTraceTable, RealAndTanWithZeroRealPart) {
    // The second column is y / x: 0.1 / 2 gives 0.05. In the first row x is 0, where 1.000000e+06
    // stands in for the quotient that does not exist.
    const CsvTrace t = Trace(1, 1, {1e9, 2e9}, {0.0, 2.0}, {0.5, 0.1});
    EXPECT_EQ(CsvTraceTable("GHz", 1, 1, {&t}), "frequency(GHz),Tr1  Data(e'),(e''/e')\r\n"
                                                "         1.0000,0.000000e+00,1.000000e+06\r\n"
                                                "         2.0000,2.000000e+00,5.000000e-02\r\n"
                                                "\r\n");
}

TEST(CsvTraceTable, FilterWithoutPassingTraceWritesNothing) {
    // The trace belongs to channel 1 and the filter asks for channel 2. Not even the heading is
    // written then.
    const CsvTrace t = Trace(1, 1, {1e9}, {2.0}, {0.1});
    EXPECT_EQ(CsvTraceTable("Hz", 0, 2, {&t}), "");
}

// A shorter trace leaves its cells of the missing rows empty instead of ending the export.
TEST(CsvTraceTable, ShorterTraceLeavesEmptyCells) {
    const CsvTrace a = Trace(1, 1, {1, 2, 3}, {1, 2, 3}, {4, 5, 6});
    const CsvTrace b = Trace(1, 13, {1, 2}, {7, 8}, {9, 10});
    // Has frequencies but no stored values; what it shows comes from displayAt alone.
    CsvTrace display = Trace(1, 2, {1, 2}, {}, {});
    display.displayAt = [](double f) { return std::make_pair(f, 10 * f); };
    // The filter -1 lets traces of every channel through. The longest trace sets the number of
    // rows, so b leaves two empty cells in the third.
    const std::string table = CsvTraceTable("Hz", 0, -1, {&a, &b});
    EXPECT_NE(table.find("         3.0000,3.000000e+00,6.000000e+00,,\r\n"), std::string::npos)
        << table;
    // In data format 2 the values come from displayAt. Trace a has none, so its cell is empty, and
    // for 2 Hz the other trace gives the pair (2, 20), of which its single column shows the 20.
    const std::string shown = CsvTraceTable("Hz", 2, -1, {&a, &display});
    EXPECT_NE(shown.find("         2.0000,,2.000000e+01\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("         3.0000,,\r\n"), std::string::npos) << shown;
}

class CsvExportTest : public DataFixture {};

// Scope 0 with three channels, of which channel 2 has no results: three blocks, the second
// without rows.
TEST_F(CsvExportTest, ResultScopeWritesEveryChannel) {
    doc.channels.AddChannel();
    doc.channels.AddChannel();
    StoreResults(1, {1e9, 2e9}, {{2.0, 0.1}, {2.5, 0.2}}, {{1.0, 0.0}, {1.1, 0.01}});
    StoreResults(3, {5e9}, {{4.0, 0.4}}, {{1.0, 0.5}});
    SaveDataOptions o;
    o.unit = "GHz";
    const std::string csv = FormatCsv(context, o);
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(csv.rfind("Vudo\r\n\r\n\r\nCh 1\r\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("frequency(GHz),e',e'',u',u''\r\n"
                       "         1.0000,   2.0000,   0.1000,   1.0000,   0.0000\r\n"
                       "         2.0000,   2.5000,   0.2000,   1.1000,   0.0100\r\n\r\nCh 2\r\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("frequency(GHz),e',e'',u',u''\r\n\r\nCh 3\r\n"), std::string::npos);
    o.format = SaveDataOptions::kRealTan;
    // The tangents are computed from the stored pairs: 0.4 / 4.0 = 0.1 for epsilon and 0.5 / 1.0 =
    // 0.5 for mu.
    EXPECT_NE(FormatCsv(context, o).find("         5.0000,   4.0000,   0.1000,   1.0000,   0.5000"),
              std::string::npos);
}

TEST(SaveDataOptions, DisplayedFormatOnlyForTraceScopes) {
    SaveDataOptions o;
    o.scope = 0;
    o.format = SaveDataOptions::kDisplayed;
    o.unit = "GHz";
    // Opening replaces the displayed format, which scope 0 does not offer, with real and
    // imaginary, and sets the unit back to Hz whatever it was before.
    o.Open();
    EXPECT_FALSE(o.displayedEnabled);
    EXPECT_EQ(o.format, SaveDataOptions::kRealImaginary);
    EXPECT_EQ(o.unit, "Hz");
    o.ClickScope(2);
    EXPECT_TRUE(o.displayedEnabled);
    o.format = SaveDataOptions::kDisplayed;
    // Going back to scope 0 must also drop a displayed format chosen in the meantime, not just
    // disable the choice.
    o.ClickScope(0);
    EXPECT_EQ(o.format, SaveDataOptions::kRealImaginary);
}

class SaveDataFileTest : public DataFixture {};

TEST_F(SaveDataFileTest, OtherExtensionIsRefusedWithAMessage) {
    files.Answer((dir / "data.txt").string());
    SaveDataFile(context);
    EXPECT_FALSE(std::filesystem::exists(dir / "data.txt"));
    // The extension is remembered although the file was refused. It names no known type, so the
    // next request falls back to "prn".
    EXPECT_EQ(profile.GetString(CTamrixDoc::kPreferences, "DataType", ""), "txt");
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(oper.Messages()[0].caption, "Save Data File");
    // An empty answer cancels the file dialog; the call is made only to record what the dialog was
    // opened with.
    files.Answer(std::nullopt);
    SaveDataFile(context);
    EXPECT_EQ(files.Requests().back().defaultExt, "prn");
    EXPECT_EQ(files.Requests().back().initialFilter, 0); // "PRN Files (*.prn)"
}

TEST_F(SaveDataFileTest, CsvRemembersScopeAndFormat) {
    profile.WriteInt(CTamrixDoc::kPreferences, "DataScope", 0);
    // Format 2 is the displayed one, which does not go with scope 0.
    profile.WriteInt(CTamrixDoc::kPreferences, "DataFormat", 2);
    dialogs.options = [](SaveDataOptions& o) {
        o.format = SaveDataOptions::kRealTan;
        return true;
    };
    // The extension counts in any case of letters: the file keeps its name as typed, and the type
    // is remembered as "csv".
    files.Answer((dir / "Data.CSV").string());
    SaveDataFile(context);
    // These are the options as the dialog received them, before the callback chose real and
    // tangent. That choice is what gets stored, as format 1.
    EXPECT_EQ(dialogs.lastOptions.format, SaveDataOptions::kRealImaginary); // not "Displayed"
    EXPECT_TRUE(std::filesystem::exists(dir / "Data.CSV"));
    EXPECT_EQ(profile.GetString(CTamrixDoc::kPreferences, "DataType", ""), "csv");
    EXPECT_EQ(profile.GetInt(CTamrixDoc::kPreferences, "DataFormat", -1), 1);
    files.Answer(std::nullopt);
    SaveDataFile(context);
    EXPECT_EQ(files.Requests().back().defaultExt, "csv");
    EXPECT_EQ(files.Requests().back().initialFilter, 1); // "CSV Files (*.csv)"
}

// A file far longer than one piece of the stream: its rows, in order and each once, are what
// the values print as; a folder that is not there gets nothing, with a message.
TEST_F(SaveDataFileTest, ALongCsvFileComesWholeInItsRowsAndAFailedOneLeavesNothing) {
    // A row takes 15 + 4 * 10 + 2 = 57 bytes, which makes 1.14 million bytes for all of them.
    constexpr int kPoints = 20000; // about 1.1 MB
    std::vector<double> f;
    std::vector<CComplex> e, u;
    for (int i = 0; i < kPoints; ++i) {
        f.push_back(1e9 + 1e5 * i);
        e.push_back({2.0 + 1e-4 * i, 0.25});
        u.push_back({1.0, 1e-5 * i});
    }
    StoreResults(1, f, e, u);
    profile.WriteInt(CTamrixDoc::kPreferences, "DataScope", 0);
    dialogs.options = [](SaveDataOptions& o) {
        o.unit = "GHz";
        return true;
    };
    files.Answer((dir / "long.csv").string());
    SaveDataFile(context);
    EXPECT_TRUE(oper.Messages().empty());
    std::ifstream in(dir / "long.csv", std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = "frequency(GHz),e',e'',u',u''\r\n";
    const std::size_t start = csv.find(head);
    ASSERT_NE(start, std::string::npos);
    std::size_t at = start + head.size();
    for (int i = 0; i < kPoints; ++i) {
        char row[128];
        std::snprintf(row, sizeof row, "%15.4f,%9.4f,%9.4f,%9.4f,%9.4f\r\n", f[i] / 1e9, e[i].re,
                      e[i].im, u[i].re, u[i].im);
        // Each row is compared at the exact place where the previous one ended, so a lost,
        // repeated or torn row fails at its own index.
        ASSERT_EQ(csv.compare(at, std::strlen(row), row), 0) << "row " << i;
        at += std::strlen(row);
    }
    // Only the blank line that closes the block may remain after the last row.
    EXPECT_EQ(csv.substr(at), "\r\n");

    files.Answer((dir / "absent" / "long.csv").string());
    SaveDataFile(context);
    // The missing folder must not be created on the way to the failed file.
    EXPECT_FALSE(std::filesystem::exists(dir / "absent"));
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(oper.Messages()[0].caption, "Save Data File");
}

TEST_F(SaveDataFileTest, CancelledOptionsWriteNothing) {
    // Returning false stands for cancelling the options, which come after the file has been
    // chosen. No empty file may be left under that name.
    dialogs.options = [](SaveDataOptions&) { return false; };
    files.Answer((dir / "data.csv").string());
    SaveDataFile(context);
    EXPECT_FALSE(std::filesystem::exists(dir / "data.csv"));
}

} // namespace
