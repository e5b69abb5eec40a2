// The arch report: the "Equipment and Settings" rows of a channel as a table of cases, and the
// PDF report read back by pdftotext, with TE and TM as the data table's columns.

#include "ArchDocumentFixture.h"

#include "chart/report/PdfReport.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchReport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using archdoctest::DocumentFixture;

// The settings of one channel and the rows they should give. Names and values leave out the first
// and last row, which the test handles itself.
struct EquipmentCase {
    double start;
    const char* startUnit;
    double stop;
    const char* stopUnit;
    int points;
    double power, bandwidth;
    std::vector<std::string> names;  // between "Instrument" and the software
    std::vector<std::string> values; // after "Instrument"
};

class ArchEquipmentTable : public ::testing::TestWithParam<EquipmentCase> {};

TEST_P(ArchEquipmentTable, RowsInOrder) {
    // Each case starts from a new document and sets its values straight on the active channel,
    // with no analyzer connected.
    const EquipmentCase c = GetParam();
    DocumentFixture f;
    CArch& arch = *f.doc->channels.GetActiveChannel();
    arch.m_startFrequency = c.start;
    arch.m_startUnit = c.startUnit;
    arch.m_stopFrequency = c.stop;
    arch.m_stopUnit = c.stopUnit;
    arch.m_numPoints = c.points;
    arch.m_sourcePower = c.power;
    arch.m_ifBandwidth = c.bandwidth;
    std::vector<std::string> names, values;
    archreport::FillEquipmentTable(*f.doc, 1, names, values);
    // The first and last row are there in each case, and the case's own names stand between them
    // in the order of the table.
    std::vector<std::string> expected{"Instrument"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    expected.push_back("Corvane Q7360R Software");
    EXPECT_EQ(names, expected);
    // The sizes must agree before the next line steps one in from both ends. The expected list has
    // at least two entries, so that range is valid.
    ASSERT_EQ(values.size(), expected.size());
    // The value beside "Instrument" is left out of the comparison.
    EXPECT_EQ(std::vector<std::string>(values.begin() + 1, values.end() - 1), c.values);
    EXPECT_EQ(values.back(), "Dera Reflectivity Method 7.0109");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ArchEquipmentTable,
    ::testing::Values(
        // Without an analyzer, -100 dBm and 0 Hz or less are no reading: the row is left out.
        EquipmentCase{100, "MHz", 20, "GHz", 51, -100, 1000.7,
                      {"Frequency", "Number of Points", "IFBW"},
                      {"100.00 MHz ~ 20.00 GHz", "51", "1000 Hz"}},
        EquipmentCase{2.5, "GHz", 18.126, "GHz", 401, 5.555, 70,
                      {"Frequency", "Number of Points", "Power", "IFBW"},
                      {"2.50 GHz ~ 18.13 GHz", "401", "5.55 dBm", "70 Hz"}},
        EquipmentCase{2, "GHz", 18, "GHz", 201, -99.99, -1,
                      {"Frequency", "Number of Points", "Power"},
                      {"2.00 GHz ~ 18.00 GHz", "201", "-99.99 dBm"}}));

TEST(ArchReport, PdfShowsTheTableAndTeTmColumns) {
    DocumentFixture f;
    CArch& arch = *f.doc->channels.GetActiveChannel();
    f.doc->channels.SetChannelFrequencies(arch, {8e9, 9e9, 10e9});
    arch.m_ifBandwidth = 1000; // set, so the row is printed without an analyzer
    // Each value holds TE as its real part and TM as its imaginary part. There are three of them,
    // one for each frequency set above.
    CMyTrace record(CMyTrace::kDataCaptionId);
    record.eArray.Add(CComplex{-1.25, -3.5});
    record.eArray.Add(CComplex{-2.25, -4.5});
    record.eArray.Add(CComplex{-6.75, -7.125});
    record.shown = record.hasData = true;
    velloran::arch::StoreArchResults(arch, record, 1700000000);

    // The record takes its content from the document, so the results must be stored before this
    // call. Path, file type and unit are then filled in by hand.
    CChannelReportData data = archreport::ChannelRecord(*f.doc, 1);
    const std::string pdf = (f.dir / "report.pdf").string();
    data.reportPath = pdf;
    data.fileType = ".pdf";
    data.frequencyUnit = "GHz";
    CReportSettings settings;
    archreport::ShowTeAndTmColumns(settings);
    // The writer gets a pointer to data, which therefore has to live until the call returns.
    const auto written = velloran::report::WritePdfReportByChannel(settings, {&data});
    ASSERT_TRUE(written.written) << written.error;

    std::string text;
    // "-" sends the text to standard output and -layout keeps table columns side by side. Error
    // output is merged in, so if the tool is missing the shell's complaint appears in the failure
    // text below.
    if (FILE* p = popen(("pdftotext -layout '" + pdf + "' - 2>&1").c_str(), "r")) {
        char buffer[4096];
        // A line longer than the buffer arrives in pieces, which are simply joined again.
        while (std::fgets(buffer, sizeof buffer, p))
            text += buffer;
        pclose(p);
    }
    // The last two numbers are TE and TM of the third point, -6.75 and -7.125, printed with six
    // decimals. The frequency range is 8e9 to 10e9 Hz shown in GHz.
    for (const char* expected : {"Equipment and Settings", "Number of Points", "IFBW",
                                 "1000 Hz", "8.00 GHz ~ 10.00 GHz", "Measurement Data Table", "TE", "TM",
                                 "-6.750000", "-7.125000"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // The table must not carry an e'' heading where TE and TM are meant to stand.
    EXPECT_EQ(text.find("e''"), std::string::npos);
}

} // namespace
