// The word-processor report: its page documents as python3-docx reads them, the report file
// LibreOffice makes of them, and every way the report can fail.

#include "chart/report/WordReport.h"

#include "platform/docx/DocumentFiller.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/chart/support/DocxText.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace velloran;

using charttest::DocxText;

// Encodes a flat-colour picture as a JPEG in memory, so the tests need no picture files on disk.
std::vector<std::uint8_t> Jpeg(QColor colour) {
    QImage image(1366, 768, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes into `bytes` without owning it, so `bytes` is declared first and outlives
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return {bytes.begin(), bytes.end()};
}

// Gives each test its own folder, two filled channel records and working options, of which a test
// changes only what its case needs. The operator is scripted: messages the report raises gather in
// `ops`, where a test can count and read them.
class WordReport : public ::testing::Test {
protected:
    WordReport() : use(ops) {}
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("velloran-word-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder kept through KEEP_REPORT can bear the same name once the system reuses a
        // process id, so it is cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir / "docs");
        settings.title = "Q7360R Permivo Report";
        settings.company = "Acme Materials";
        settings.address1 = "1 Main Street";
        settings.phone = "555-0100";
        // The gap in the numbers shows whether a page is titled by channelNumber or by position:
        // the second record must come out as "Channel 3", not "Channel 2".
        for (int n : {1, 3}) {
            CChannelReportData r;
            r.channelNumber = n;
            r.settingsLabels = {"Instrument", "Number of Points"};
            r.settingsValues = {"Trekla T4428W", "3"};
            r.sampleLabels = {"Sample Thickness"};
            r.sampleValues = {"2.000000 mm"};
            r.otherLines = {"first line", "second line"};
            // The five arrays grow together, so one index is one measured point: i = 2 gives 4e9
            // Hz with an epsReal of 4.5. Three points also match the "Number of Points" value
            // above.
            for (int i = 0; i < 3; ++i) {
                r.frequencies.push_back(2e9 + i * 1e9);
                r.epsReal.push_back(2.5 + i);
                r.epsImag.push_back(0.05);
                r.muReal.push_back(1.0);
                r.muImag.push_back(0.0);
            }
            for (QColor c :
                 {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::gray)}) {
                r.images.push_back(Jpeg(c));
            }
            records.push_back(r);
        }
        // Only the first record carries the path, file type and unit. They are set after the loop
        // because push_back stored copies of `r`. With kHz, 2e9 Hz has to appear in the report as
        // 2000000.000000.
        records[0].reportPath = (dir / "report.html").string();
        records[0].fileType = ".html";
        records[0].frequencyUnit = "kHz";
        options.templatePath = VELLORAN_REPORT_TEMPLATE;
        options.documentsFolder = dir / "docs";
    }
    void TearDown() override {
        // Any value of KEEP_REPORT, even an empty one, keeps the folder so that the report can be
        // opened after the run.
        if (std::getenv("KEEP_REPORT") == nullptr) {
            fs::remove_all(dir);
        }
    }

    // The pointers lead into `records`, so a list holds only until that vector is resized or
    // reassigned. The tests therefore build it afresh for each WriteDocumentReport call.
    std::vector<const CChannelReportData*> List() const {
        std::vector<const CChannelReportData*> list;
        for (const auto& r : records) {
            list.push_back(&r);
        }
        return list;
    }
    // Worked out from the current options on each call, so it follows a test that changes
    // documentsFolder.
    fs::path Temporary() const { return report::ReportTemporaryFolder(options.documentsFolder); }

public:
    // Declared before `use`, which is constructed from it and is destroyed first. These members
    // are public because the failure cases reach them through a WordReport&, and a derived test
    // class may not touch protected members through a base reference.
    op::ScriptedOperator ops;
    op::ScopedOperator use;
    fs::path dir;
    CReportSettings settings;
    std::vector<CChannelReportData> records;
    report::WordReportOptions options;
};

// Drives the filler directly, without the converter: copy the template, open the copy, fill it,
// close it, then read the file back. Steps the rest depends on use ASSERT; single fields use
// EXPECT, so one run can show several that fail.
TEST_F(WordReport, APageFilledFromTheTemplateAsPythonDocxReadsIt) {
    docx::DocumentFiller f;
    const fs::path page = dir / "0.docx";
    ASSERT_TRUE(f.CreateFromTemplate(options.templatePath, page)) << f.Error();
    ASSERT_TRUE(f.OpenDocument(page)) << f.Error();
    // The ampersand and angle brackets are markup in the document's XML, so this text comes back
    // intact only if it is escaped when written.
    EXPECT_TRUE(f.SetTextField("Company Name", "Acme & Sons <Ltd>"));
    EXPECT_TRUE(f.SetTextField("Channel Title", "Channel 3"));
    EXPECT_TRUE(f.SetTextField("Instrument", "Trekla T4428W"));
    EXPECT_TRUE(f.SetTextField("Overall Comments", "first line\nsecond line\n"));
    EXPECT_TRUE(f.SetImageField("Er Trace Image", Jpeg(Qt::red)));
    // Three bytes that form no picture must be refused, and the later "PICTURES:1" shows that the
    // refusal added nothing to the page.
    EXPECT_FALSE(f.SetImageField("Ei Trace Image", {1, 2, 3}));
    EXPECT_TRUE(f.SetTextField("Frequency Unit", "kHz"));
    ASSERT_TRUE(f.BeginTable("Measurement Data Table")) << f.Error();
    // Commas separate the cells, so this row must read back as five of them:
    // 2000000.000000|2.5|0.05|1|0.
    EXPECT_TRUE(f.AddTableRow("Measurement Data Table", "2000000.000000,2.5,0.05,1,0", 44));
    EXPECT_TRUE(f.EndTable("Measurement Data Table"));
    // An unknown table name must return false and still leave the document able to close.
    EXPECT_FALSE(f.BeginTable("No Such Table"));
    ASSERT_TRUE(f.CloseDocument()) << f.Error();

    // In this text a paragraph starts with "P:", a table row with "R:" and its cells are joined by
    // "|"; "PICTURES:" gives the picture count.
    const std::string text = DocxText(page);
    EXPECT_NE(text.find("P:Acme & Sons <Ltd>"), std::string::npos) << text;
    EXPECT_NE(text.find("P:Channel 3"), std::string::npos);
    EXPECT_NE(text.find("R:Instrument|Trekla T4428W"), std::string::npos);
    EXPECT_NE(text.find("first line\nsecond line"), std::string::npos);
    EXPECT_NE(text.find("R:Frequency (kHz)|e'|e''|u'|u''"), std::string::npos);
    EXPECT_NE(text.find("R:2000000.000000|2.5|0.05|1|0"), std::string::npos);
    EXPECT_NE(text.find("PICTURES:1"), std::string::npos);
    // Fields never filled leave nothing behind: no placeholder, no row of a value not given.
    EXPECT_EQ(text.find("{{"), std::string::npos);
    EXPECT_EQ(text.find("Cutoff Frequency"), std::string::npos);
}

TEST_F(WordReport, TheConverterMakesTheReportWithEveryChannel) {
    fs::create_directories(Temporary());
    // The leftover page must neither stop the report nor survive it. The unnamed stream closes at
    // the end of the statement, so the text is on disk before the report starts.
    std::ofstream(Temporary() / "7.docx") << "left by an interrupted report";
    const report::WordReportResult r = report::WriteDocumentReport(settings, List(), options);
    ASSERT_TRUE(r.written) << r.error;
    EXPECT_TRUE(ops.Messages().empty());
    EXPECT_FALSE(fs::exists(Temporary()));
    std::ifstream in(records[0].reportPath);
    std::stringstream html;
    html << in.rdbuf();
    // The HTML breaks long lines anywhere between words.
    std::string report;
    // Folds each run of white space into one space and drops any at the start, so "first\n  line"
    // becomes "first line" and the searches below don't depend on where lines break.
    for (char c : html.str()) {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!space || (!report.empty() && report.back() != ' ')) {
            report += space ? ' ' : c;
        }
    }
    // The first and last frequencies stand for the whole table: 2e9 and 4e9 Hz in kHz. The space
    // after "<br/>" is white space of the HTML, folded by the loop above.
    for (const char* expected :
         {"Q7360R Permivo Report", "Acme Materials", "Channel 1", "Channel 3", "Trekla T4428W",
          "2000000.000000", "4000000.000000", "first line<br/> second line"}) {
        EXPECT_NE(report.find(expected), std::string::npos) << expected;
    }
    // The pictures travel inside the report file.
    int pictures = 0;
    // Searching on from at + 1 steps past the match just counted; from `at` itself the loop would
    // find the same one forever. Two channels with four pictures each make eight.
    for (auto at = report.find("data:image"); at != std::string::npos;
         at = report.find("data:image", at + 1)) {
        ++pictures;
    }
    EXPECT_EQ(pictures, 8);
}

// The coaxial probe's template: its settings rows, the e' and e'' pictures and a data table
// without permeability, as python3-docx reads a page of it.
TEST_F(WordReport, TheProbeTemplateHoldsThePermittivityOnly) {
    docx::DocumentFiller f;
    const fs::path page = dir / "probe.docx";
    ASSERT_TRUE(f.CreateFromTemplate(VELLORAN_PROBE_REPORT_TEMPLATE, page)) << f.Error();
    ASSERT_TRUE(f.OpenDocument(page)) << f.Error();
    // One list both fills the fields and checks the rows read back, so the two can't drift apart.
    const std::pair<const char*, const char*> rows[] = {
        {"Instrument", "Trekla T4451A"},     {"IFBW", "1000 Hz"},
        {"Vovur Option", "CyrelA"},          {"Calibration Standard 1", "Air"},
        {"Calibration Standard 2", "Short"}, {"Calibration Standard 3", "22.5C water"}};
    for (const auto& [name, value] : rows)
        EXPECT_TRUE(f.SetTextField(name, value)) << name;
    EXPECT_TRUE(f.SetImageField("Er Trace Image", Jpeg(Qt::red)));
    EXPECT_TRUE(f.SetImageField("Ei Trace Image", Jpeg(Qt::blue)));
    EXPECT_TRUE(f.SetTextField("Frequency Unit", "GHz"));
    ASSERT_TRUE(f.BeginTable("Measurement Data Table")) << f.Error();
    // Three values only, one for each column of this template's table.
    EXPECT_TRUE(f.AddTableRow("Measurement Data Table", "2.000000,20.5,1.25", 44));
    EXPECT_TRUE(f.EndTable("Measurement Data Table"));
    ASSERT_TRUE(f.CloseDocument()) << f.Error();

    const std::string text = DocxText(page);
    for (const auto& [name, value] : rows)
        EXPECT_NE(text.find(std::string("R:") + name + "|" + value), std::string::npos) << name;
    // The closing "\n" ends the match right after e'', so a heading that went on with "|u'|u''"
    // would fail.
    EXPECT_NE(text.find("R:Frequency (GHz)|e'|e''\n"), std::string::npos) << text;
    EXPECT_NE(text.find("R:2.000000|20.5|1.25\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PICTURES:2"), std::string::npos) << text;
    // Nothing of the transmission line's: no permeability, no sample holder, no placeholder.
    for (const char* absent :
         {"u'", "Sample Holder", "Measurement Model", "Sample Thickness", "{{"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

// The arch reflectivity's template: its equipment rows, the TE and TM labels over the pictures
// and as the data table's headings, as python3-docx reads a page of it.
TEST_F(WordReport, TheArchTemplateLabelsTeAndTm) {
    docx::DocumentFiller f;
    const fs::path page = dir / "arch.docx";
    ASSERT_TRUE(f.CreateFromTemplate(VELLORAN_ARCH_REPORT_TEMPLATE, page)) << f.Error();
    ASSERT_TRUE(f.OpenDocument(page)) << f.Error();
    // The comma in "Trekla,T5080" must stay inside one cell; it separates cells only in
    // AddTableRow.
    const std::pair<const char*, const char*> rows[] = {{"Instrument", "Trekla,T5080"},
                                                        {"Frequency", "8.00 GHz ~ 12.00 GHz"},
                                                        {"Number of Points", "201"},
                                                        {"Power", "0.00 dBm"},
                                                        {"IFBW", "1000 Hz"},
                                                        {"Corvane Q7360R Software", "Dera 7.0109"}};
    for (const auto& [name, value] : rows)
        EXPECT_TRUE(f.SetTextField(name, value)) << name;
    // Each label is set once but expected in two places: as a paragraph of its own and as a column
    // heading of the data table.
    EXPECT_TRUE(f.SetTextField("TE Label", "TE"));
    EXPECT_TRUE(f.SetTextField("TM Label", "TM"));
    // The picture fields keep their Er and Ei names in this template, although the labels read TE
    // and TM.
    EXPECT_TRUE(f.SetImageField("Er Trace Image", Jpeg(Qt::red)));
    EXPECT_TRUE(f.SetImageField("Ei Trace Image", Jpeg(Qt::blue)));
    EXPECT_TRUE(f.SetTextField("Frequency Unit", "GHz"));
    ASSERT_TRUE(f.BeginTable("Measurement Data Table")) << f.Error();
    EXPECT_TRUE(f.AddTableRow("Measurement Data Table", "8.000000,-12.5,-20.25", 44));
    EXPECT_TRUE(f.EndTable("Measurement Data Table"));
    ASSERT_TRUE(f.CloseDocument()) << f.Error();

    const std::string text = DocxText(page);
    // The line end is part of the match, so a cell holding "2010" could not pass for "201".
    for (const auto& [name, value] : rows)
        EXPECT_NE(text.find(std::string("R:") + name + "|" + value + "\n"), std::string::npos)
            << name << "\n"
            << text;
    EXPECT_NE(text.find("P:TE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("P:TM\n"), std::string::npos) << text;
    EXPECT_NE(text.find("R:Frequency (GHz)|TE|TM\n"), std::string::npos) << text;
    EXPECT_NE(text.find("R:8.000000|-12.5|-20.25\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PICTURES:2"), std::string::npos) << text;
    // Nothing of a material's: no permittivity or permeability, no probe rows, no placeholder.
    for (const char* absent : {"e'", "u'", "Vovur Option", "Calibration Standard", "{{"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

// A report of channels with two pictures and no permeability, as the probe makes it.
TEST_F(WordReport, ARecordWithTwoPicturesAndNoPermeabilityIsReported) {
    // Cutting the pictures to two is not enough by itself: the failure test does only that to a
    // record, leaving its permeability and imageFormats alone, and expects "has no results".
    for (CChannelReportData& r : records) {
        r.muReal.clear();
        r.muImag.clear();
        r.images.resize(2);
        r.imageFormats = {1, 2};
        r.sampleLabels.clear();
        r.sampleValues.clear();
    }
    options.templatePath = VELLORAN_PROBE_REPORT_TEMPLATE;
    const report::WordReportResult r = report::WriteDocumentReport(settings, List(), options);
    ASSERT_TRUE(r.written) << r.error;
    std::ifstream in(records[0].reportPath);
    std::stringstream html;
    html << in.rdbuf();
    int pictures = 0;
    // str() returns a new copy on each call; a position found in one is valid in the next because
    // the text doesn't change in between.
    for (auto at = html.str().find("data:image"); at != std::string::npos;
         at = html.str().find("data:image", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 4); // two channels, two pictures each
    // 4e9 Hz in kHz is the last point, so the table was written to its end without permeability
    // values.
    EXPECT_NE(html.str().find("4000000.000000"), std::string::npos);
}

// Puts each failure through the same checks: nothing written, exactly one message to the operator,
// no temporary folder, and the earlier report untouched.
TEST_F(WordReport, EveryFailureSaysSoAndLeavesNoTemporaryFolder) {
    std::ofstream(records[0].reportPath) << "the old report";
    // `arrange` spoils one thing in the fixture, and `message` is a fragment the operator's
    // message must contain.
    struct Case {
        const char* name;
        std::function<void(WordReport&)> arrange;
        const char* message;
    };
    // "false" and "true" are the standard commands: one exits with a failure status, the other
    // succeeds without writing anything, so a bad exit and a missing output file are told apart.
    // The "no results" case spoils records[1], so its message has to name channel 3.
    const Case cases[] = {
        {"template", [](WordReport& t) { t.options.templatePath = t.dir / "none.docx"; },
         "none.docx"},
        {"office missing",
         [](WordReport& t) { t.options.converter.office = "/nonexistent/soffice"; },
         "cannot start"},
        {"office fails", [](WordReport& t) { t.options.converter.office = "false"; },
         "failed to convert"},
        {"office writes nothing", [](WordReport& t) { t.options.converter.office = "true"; },
         "wrote no report"},
        {"no results", [](WordReport& t) { t.records[1].images.resize(2); },
         "channel 3 has no results"},
        {"no documents folder", [](WordReport& t) { t.options.documentsFolder.clear(); },
         "documents folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordReport& t = *this;
        // Taken before `arrange` so that each case starts from the same working fixture and fails
        // for its own reason only.
        const auto keepRecords = records;
        const auto keepOptions = options;
        c.arrange(t);
        // Messages gather over the whole test, so only the growth counts. The check on it is an
        // ASSERT because back() needs at least one message.
        const std::size_t before = ops.Messages().size();
        const report::WordReportResult r = report::WriteDocumentReport(settings, List(), options);
        EXPECT_FALSE(r.written);
        ASSERT_EQ(ops.Messages().size(), before + 1);
        EXPECT_NE(ops.Messages().back().text.find(c.message), std::string::npos)
            << ops.Messages().back().text;
        // With documentsFolder cleared there is no folder to derive a temporary one from, so that
        // case skips the check.
        if (!options.documentsFolder.empty()) {
            EXPECT_FALSE(fs::exists(Temporary()));
        }
        std::ifstream in(records[0].reportPath);
        std::string old;
        std::getline(in, old);
        EXPECT_EQ(old, "the old report");
        // Put back only after the checks, since Temporary() and the report path are read from the
        // current values.
        records = keepRecords;
        options = keepOptions;
    }
}

} // namespace
