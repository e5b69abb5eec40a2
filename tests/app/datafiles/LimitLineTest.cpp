/*
 * Checks how limit lines travel between records, XML text and files, and how they are made from a
 * PRN table. The plain tests call the formatter and parser on strings, where a failure comes back
 * as an error text. The fixture tests go through files, where a failure comes back as an empty
 * optional and, for a file with the right extension, a message to the scripted operator. Nesting
 * depth gets its own tests, because the parser has to refuse a deep file before it recurses into
 * it.
 */
#include "app/datafiles/LimitLineFile.h"
#include "tests/app/datafiles/DataFixture.h"

namespace {

using namespace datafiles_test;

std::vector<LimitLineRecord> Lines() {
    LimitLineRecord max;
    max.type = "MAX";
    max.format = 1;
    // Both connect states, both limit types and a negative response occur in the sample. The
    // numbers are exact in binary, so the round trip can be compared with EXPECT_EQ.
    max.points = {{1e9, 2.5, true}, {2e9, 3.25, false}};
    LimitLineRecord min;
    min.type = "MIN";
    min.format = 6;
    min.points = {{5e8, -0.125, true}};
    return {max, min};
}

TEST(LimitLineXml, WrittenTreeHasTheFileLayout) {
    const std::string xml = FormatLimitLineXml(Lines());
    // rfind with position 0 can match only at the start, so this is a prefix test: declaration,
    // root, first line and first point are fixed, and the rest is left to the round trip.
    EXPECT_EQ(
        xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LimitTest>\n\t<Vudo Type=\"MAX\" "
                  "Format=\"1\">\n\t\t<Point Stimulus=\"1000000000\" Response=\"2.5\" "
                  "Connect=\"true\"/>\n",
                  0),
        0u)
        << xml;
}

TEST(LimitLineXml, RoundTripKeepsLinesAndPoints) {
    const LimitLineRead read = ParseLimitLineXml(FormatLimitLineXml(Lines()));
    ASSERT_TRUE(read.error.empty()) << read.error;
    // The count is asserted before the loop indexes the lines; an EXPECT would carry on into
    // missing elements.
    ASSERT_EQ(read.lines.size(), 2u);
    const auto expected = Lines();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.lines[i].type, expected[i].type);
        EXPECT_EQ(read.lines[i].format, expected[i].format);
        ASSERT_EQ(read.lines[i].points.size(), expected[i].points.size());
        for (std::size_t k = 0; k < expected[i].points.size(); ++k) {
            EXPECT_EQ(read.lines[i].points[k].stimulus, expected[i].points[k].stimulus);
            EXPECT_EQ(read.lines[i].points[k].response, expected[i].points[k].response);
            EXPECT_EQ(read.lines[i].points[k].connect, expected[i].points[k].connect);
        }
    }
}

TEST(LimitLineXml, MissingAttributesTakeTheirDefaults) {
    // Element names below the root do not matter: Other is taken as a line and P as a point. A
    // line without Type and Format becomes MAX and -1, an unreadable Response becomes 0, a missing
    // Connect is false, and "1" counts as true.
    const LimitLineRead read = ParseLimitLineXml(
        "<LimitTest><Other><Point Response=\"x\"/><P Stimulus=\"5\" Connect=\"1\"/></Other>"
        "</LimitTest>");
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].type, "MAX");
    EXPECT_EQ(read.lines[0].format, -1);
    ASSERT_EQ(read.lines[0].points.size(), 2u);
    EXPECT_EQ(read.lines[0].points[0].response, 0.0);
    EXPECT_FALSE(read.lines[0].points[0].connect);
    EXPECT_EQ(read.lines[0].points[1].stimulus, 5.0);
    EXPECT_TRUE(read.lines[0].points[1].connect);
}

TEST(LimitLineXml, SavePathGetsTheExtension) {
    // An .xml ending is recognised in whatever case and left as typed; another extension is kept
    // and .xml is added after it, not put in its place.
    EXPECT_EQ(LimitLineSavePath("/a/lines"), "/a/lines.xml");
    EXPECT_EQ(LimitLineSavePath("/a/lines.XmL"), "/a/lines.XmL");
    EXPECT_EQ(LimitLineSavePath("/a/lines.txt"), "/a/lines.txt.xml");
}

class LimitLineFileTest : public DataFixture {};

TEST_F(LimitLineFileTest, BrokenFilesNameTheFileAndKeepTheLines) {
    // Three ways to fail: elements left open, a wrong root, and text that is no XML. Each must
    // give exactly one message that contains the full path.
    for (const char* text : {"<LimitTest><Vudo>", "<Other/>", "not xml at all"}) {
        SCOPED_TRACE(text);
        WriteFile(dir / "bad.xml", text);
        const std::size_t before = oper.Messages().size();
        EXPECT_FALSE(LoadLimitLineFile((dir / "bad.xml").string()).has_value());
        ASSERT_EQ(oper.Messages().size(), before + 1);
        EXPECT_NE(oper.Messages().back().text.find((dir / "bad.xml").string()), std::string::npos);
    }
    // This file was never written, yet no message comes, so the extension is judged before a
    // missing file could be reported.
    EXPECT_FALSE(LoadLimitLineFile((dir / "lines.txt").string()).has_value());
    EXPECT_EQ(oper.Messages().size(), 3u); // another extension: silently nothing
}

// A limit-line file inside `depth - 3` further elements below its point.
std::string Nested(int depth, const std::string& extra = "") {
    std::string xml = "<?xml version=\"1.0\"?><LimitTest><Vudo Type=\"MAX\" Format=\"1\">"
                      "<Point Stimulus=\"1e9\" Response=\"2\" Connect=\"true\">" +
                      extra;
    // LimitTest, Vudo and Point are levels 1 to 3, so depth 64 adds 61 x elements. The quoted "/>"
    // in the attribute would make a careless scan take x as closed at once and count too few
    // levels.
    for (int k = 3; k < depth; ++k)
        xml += "<x a=\"/>\">";
    for (int k = 3; k < depth; ++k)
        xml += "</x>";
    return xml + "</Point></Vudo></LimitTest>";
}

// The parser recurses per element: depth is refused before it runs, and what a file may
// hold besides elements (comments, CDATA, a quoted '>') counts for nothing.
TEST(LimitLineXml, NestingBeyondTheBoundIsRefusedBeforeParsing) {
    // The extra text sits inside Point, ahead of the x elements. If its seven unclosed tags in
    // comment, CDATA and processing instruction were counted, the depth would come to 71 and the
    // file would be refused; the empty element closes itself and adds nothing to the levels after
    // it.
    const LimitLineRead atBound =
        ParseLimitLineXml(Nested(64, "<!-- <a><a><a> --><![CDATA[<b><b>]]><?pi <c><c>?><empty/>"));
    EXPECT_EQ(atBound.error, "");
    ASSERT_EQ(atBound.lines.size(), 1u);
    ASSERT_EQ(atBound.lines[0].points.size(), 1u);
    EXPECT_EQ(atBound.lines[0].points[0].stimulus, 1e9);
    // 65 is the first depth over the bound; 30000 shows that the refusal does not itself depend on
    // recursion.
    for (int depth : {65, 30000}) {
        SCOPED_TRACE(depth);
        const LimitLineRead read = ParseLimitLineXml(Nested(depth));
        EXPECT_TRUE(read.lines.empty());
        EXPECT_EQ(read.error, "The file's elements are nested more than 64 deep; it is no "
                              "limit-line file.");
    }
}

// 30,000 opened elements, never closed: the file that overflowed the editor's stack.
TEST_F(LimitLineFileTest, DeeplyNestedFileIsRefusedWithAMessage) {
    std::string xml = "<LimitTest>";
    for (int k = 0; k < 30000; ++k)
        xml += "<Vudo>";
    WriteFile(dir / "deep.xml", xml);
    EXPECT_FALSE(LoadLimitLineFile((dir / "deep.xml").string()).has_value());
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_NE(oper.Messages()[0].text.find("nested more than 64 deep"), std::string::npos)
        << oper.Messages()[0].text;
}

TEST_F(LimitLineFileTest, SaveThenLoad) {
    // Saved under a bare name and loaded with .xml, so the extension added on saving is part of
    // the test.
    ASSERT_TRUE(SaveLimitLineFile((dir / "lines").string(), Lines()));
    const auto loaded = LoadLimitLineFile((dir / "lines.xml").string());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->size(), 2u);
}

TEST_F(LimitLineFileTest, PrnImportMakesFourUpperLines) {
    // The upper-case extension is accepted, and the broken row is dropped without failing the
    // import: four rows give three points per line.
    WriteFile(dir / "data.PRN", "Title:x\r\r\nfrequency\te'\te''\tu'\tu''\r\r\n"
                                "1e9 2 0.1 1 0\r\r\nbroken row\r\r\n2e9 3 0.2 1.1 0.01\r\r\n"
                                "3e9 4 0.3 1.2 0.02\r\r\n");
    const auto lines = ImportLimitLinesFromPrn((dir / "data.PRN").string());
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 4u);
    // One line per value column, in column order: e' becomes format 1, e'' 2, u' 5 and u'' 6. The
    // last row, 3e9 4 0.3 1.2 0.02, therefore supplies the third response of the four lines.
    const int formats[] = {1, 2, 5, 6};
    const double third[] = {4, 0.3, 1.2, 0.02};
    for (int k = 0; k < 4; ++k) {
        const LimitLineRecord& l = (*lines)[static_cast<std::size_t>(k)];
        EXPECT_EQ(l.type, "MAX");
        EXPECT_EQ(l.format, formats[k]);
        ASSERT_EQ(l.points.size(), 3u);
        EXPECT_EQ(l.points[2].stimulus, 3e9);
        EXPECT_EQ(l.points[2].response, third[k]);
        EXPECT_TRUE(l.points[2].connect);
    }
    // Five numbers alone are not enough; without a column line the file is refused.
    WriteFile(dir / "no.prn", "1 2 3 4 5\n");
    EXPECT_FALSE(ImportLimitLinesFromPrn((dir / "no.prn").string()).has_value());
    EXPECT_EQ(oper.Messages().back().text, "Improper file type.");
    EXPECT_FALSE(ImportLimitLinesFromPrn((dir / "data.txt").string()).has_value());
}

} // namespace
