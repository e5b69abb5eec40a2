/*
 * Covers PRN tables in both directions, first as strings and then as files behind the document
 * commands. Formatting takes a header and five columns, and parsing returns header fields, columns
 * and a count of skipped rows; the column line decides whether the text is a PRN table at all. In
 * the file tests the dialogs choose which header fields are written or taken over, and a
 * successful read ends in an opened trace.
 */
#include "app/datafiles/PrnFile.h"
#include "tests/app/datafiles/DataFixture.h"

namespace {

using namespace datafiles_test;

TEST(PrnFile, WrittenRowsEndInCrCrLf) {
    PrnHeader h;
    h.title = "My title";
    EXPECT_EQ(FormatPrn(h, {1e9}, {2.5}, {0.125}, {1.0}, {0.0}),
              "Title:My title\r\r\nfrequency\te'\te''\tu'\tu''\r\r\n"
              "1000000000.0000\t   2.5000\t   0.1250\t   1.0000\t   0.0000\r\r\n");
    // Header fields that are not set produce no line, and without data the column line still
    // stands.
    EXPECT_EQ(FormatPrn({}, {}, {}, {}, {}, {}), "frequency\te'\te''\tu'\tu''\r\r\n");
}

// The three line ends read alike; rows are read as doubles.
TEST(PrnFile, ReaderTakesEveryLineEnd) {
    for (const char* eol : {"\n", "\r\n", "\r\r\n"}) {
        // The size, 1 to 3, identifies the line end in a failure, where the characters themselves
        // would not be visible.
        SCOPED_TRACE(std::string(eol).size());
        // Quotes around a title are removed, while the space after "Comments:" stays in the
        // subtitle. The second row is separated by spaces instead of tabs and must read the same.
        const std::string text = std::string("Title:\"Quoted\"") + eol + "Comments: a note" + eol +
                                 "frequency\te'\te''\tu'\tu''" + eol +
                                 "100000000.1234\t2.123456789\t0.1\t1\t0" + eol +
                                 "2e8 3 0.2 1.5 0.25" + eol;
        const PrnContents c = ParsePrn(text);
        ASSERT_TRUE(c.hasColumnLine);
        EXPECT_EQ(c.header.title.value_or("?"), "Quoted");
        EXPECT_EQ(c.header.subtitle.value_or("?"), " a note");
        ASSERT_EQ(c.frequencies.GetSize(), 2);
        EXPECT_EQ(c.frequencies[0], 100000000.1234);
        EXPECT_EQ(c.permittivity[0].re, 2.123456789); // a float would give 2.1234567165...
        EXPECT_EQ(c.permeability[1].im, 0.25);
    }
}

TEST(PrnFile, RowsWithoutFiveNumbersAreSkipped) {
    // The skipped rows are the blank line, "end of data" and "1 2 3"; reading goes on after them,
    // so 6 7 8 9 10 becomes the second row.
    const PrnContents c = ParsePrn("frequency e'\n1 2 3 4 5\n\nend of data\n1 2 3\n6 7 8 9 10\n");
    EXPECT_EQ(c.frequencies.GetSize(), 2);
    EXPECT_EQ(c.skippedRows, 3);
    EXPECT_EQ(c.frequencies[1], 6.0);
}

TEST(PrnFile, LastSubtitleWinsAndLongLinesComeInPieces) {
    // The keyword straddles the cut after 499 characters, so neither piece holds it.
    const std::string longLine = std::string(497, 'x') + "Label:late";
    // "Sub Title:" and "Comments:" fill the same field, so the later one replaces the earlier. A
    // lone e' is enough for a column line.
    const PrnContents c = ParsePrn("Sub Title:first\nComments:second\n" + longLine + "\ne'\n");
    EXPECT_EQ(c.header.subtitle.value_or("?"), "second");
    EXPECT_FALSE(c.header.title.has_value());
    EXPECT_FALSE(c.header.label.has_value());
    EXPECT_FALSE(ParsePrn("no column line\n1 2 3 4 5\n").hasColumnLine);
}

class PrnDataFileTest : public DataFixture {};

TEST_F(PrnDataFileTest, ExportAndOpenRoundTrip) {
    StoreResults(1, {1e9, 2e9}, {{2.0, 0.1}, {2.5, 0.2}}, {{1.0, 0.0}, {1.1, 0.01}});
    doc.chartTitle = "T";
    dialogs.include = [](PrnIncludeChoice& c) {
        c.title = true;
        return true;
    };
    const std::string path = (dir / "round.prn").string();
    ASSERT_TRUE(WritePrnDataFile(context, path));
    // Only the title was ticked, so the column line follows it directly.
    EXPECT_EQ(ReadFile(path).rfind("Title:T\r\r\nfrequency", 0), 0u);

    dialogs.overwrite = [](PrnOverwriteChoice& c) {
        c.title = true;
        return true;
    };
    // The title is changed after the export, so finding T again proves that it came from the file.
    doc.chartTitle = "Changed";
    ASSERT_TRUE(ReadPrnDataFile(context, path));
    // The dialog offers only what the file contains: there is a title line but no subtitle line.
    EXPECT_TRUE(dialogs.lastOverwrite.titleEnabled);
    EXPECT_FALSE(dialogs.lastOverwrite.subtitleEnabled);
    EXPECT_EQ(doc.chartTitle, "T");
    ASSERT_EQ(actions.opened.size(), 1u);
    const auto& opened = actions.opened[0];
    EXPECT_TRUE(opened.useTitle);
    EXPECT_EQ(opened.label, "round"); // no label line: the file name
    ASSERT_EQ(opened.record.frequencies.GetSize(), 2);
    // Exact comparison works because the stored values have at most four decimals, the precision
    // the file is written with.
    EXPECT_EQ(opened.record.eArray[1].re, 2.5);
    EXPECT_EQ(opened.record.uArray[1].im, 0.01);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], "Open Data File: The data trace will be created in a new channel.");
}

TEST_F(PrnDataFileTest, ChannelWithoutResultsWritesTheHeaderOnly) {
    const std::string path = (dir / "empty.prn").string();
    // Missing results are no error: the export succeeds and leaves a file with just the column
    // line.
    ASSERT_TRUE(WritePrnDataFile(context, path));
    EXPECT_EQ(ReadFile(path), "frequency\te'\te''\tu'\tu''\r\r\n");
}

TEST_F(PrnDataFileTest, NotAPrnFileIsRefused) {
    WriteFile(dir / "x.prn", "hello\n1 2 3 4 5\n");
    EXPECT_FALSE(ReadPrnDataFile(context, (dir / "x.prn").string()));
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(oper.Messages()[0].text, "Improper file type.");
    EXPECT_EQ(oper.Messages()[0].caption, "Reading data file");
    EXPECT_TRUE(actions.opened.empty());
}

TEST_F(PrnDataFileTest, LabelLineNamesSlotZeroAndTheMessageCanBeSuppressed) {
    WriteFile(dir / "l.prn", "Label:\"Sample 7\"\ne'\n1 2 3 4 5\n");
    dialogs.tick = true;
    ASSERT_TRUE(ReadPrnDataFile(context, (dir / "l.prn").string()));
    EXPECT_EQ(doc.legacyTraces[0].label, "Sample 7");
    EXPECT_EQ(actions.opened.at(0).label, "Sample 7");
    // The same file is read again and still opens a trace; only the message is left out.
    ASSERT_TRUE(ReadPrnDataFile(context, (dir / "l.prn").string()));
    EXPECT_EQ(dialogs.shown.size(), 1u); // suppressed the second time
}

TEST_F(PrnDataFileTest, DocumentOpensPrnThroughItsReader) {
    Install(context);
    WriteFile(dir / "d.PRN", "e'\n1 2 3 4 5\n");
    // OnOpenDocument returns false although the trace was opened: a PRN file adds data to the
    // current document and does not become the document.
    EXPECT_FALSE(doc.OnOpenDocument((dir / "d.PRN").string()));
    EXPECT_EQ(actions.opened.size(), 1u);
}

} // namespace
