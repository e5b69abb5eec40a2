// The report's content from the data managers and the chart view: results, pictures, the
// marker table, and a report by channel read back by pdftotext.

#include "app/reportview/ReportContent.h"

#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/chart/support/Shell.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace velloran::report;

// Stores 11 points from 1.0 to 2.0 GHz in steps of 0.1 GHz. The real part of the permittivity and
// the imaginary part of the permeability grow by 0.01 a point, so a row can be told by its values:
// row 3 is 1.3 GHz, 2.53 and 0.05, 1.2 and 0.03.
void StoreResults(int channel) {
    CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel, 0));
    std::vector<double> f;
    std::vector<CComplex> e, u;
    for (int i = 0; i < 11; ++i) {
        f.push_back(1e9 + i * 1e8);
        e.emplace_back(2.5 + 0.01 * i, 0.05);
        u.emplace_back(1.2, 0.01 * i);
    }
    c.SetFrequencies(f);
    c.SetData(CDataContainer::kPermittivityKey, e);
    c.SetData(CDataContainer::kPermeabilityKey, u);
    c.timeStamp = 1'700'000'000;
    c.valid = true;
}

// The operator is declared before the scope that puts it in use, so it is built first and
// destroyed last. The constructor also asks for the Qt application, so it is there before a test
// body draws pictures or opens a view.
class ReportContent : public ::testing::Test {
protected:
    ReportContent() : use(ops) { velloran::ui::test::QtApp(); }
    velloran::op::ScriptedOperator ops;
    velloran::op::ScopedOperator use;
};

TEST_F(ReportContent, ResultsAndOnePicturePerFormat) {
    StoreResults(4);
    CChannelReportData r;
    GetChannelResults(4, r);
    ASSERT_EQ(r.frequencies.size(), 11u);
    EXPECT_DOUBLE_EQ(r.frequencies[3], 1.3e9);
    // The stored values come from sums such as 2.5 + 0.01 * 3, which are not exact in binary,
    // hence the small tolerance.
    EXPECT_NEAR(r.epsReal[3], 2.53, 1e-12);
    EXPECT_NEAR(r.epsImag[3], 0.05, 1e-12);
    EXPECT_NEAR(r.muReal[3], 1.2, 1e-12);
    EXPECT_NEAR(r.muImag[3], 0.03, 1e-12);
    RenderReportImages(4, {1, 2, 5, 6}, r.images);
    ASSERT_EQ(r.images.size(), 4u);
    for (const auto& jpeg : r.images) {
        QImage image;
        // Naming the format makes the decoding fail for bytes that are not a JPEG, so this checks
        // the encoding as well as the size.
        ASSERT_TRUE(image.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG"));
        EXPECT_EQ(image.size(), QSize(1366, 768));
    }
    // Nothing is stored for channel 99: both calls must leave their output empty and not fail.
    CChannelReportData none;
    GetChannelResults(99, none);
    EXPECT_TRUE(none.frequencies.empty());
    RenderReportImages(99, {1}, none.images);
    EXPECT_TRUE(none.images.empty());
}

// Results without a permeability array (the arch's TE and TM) keep every row and give empty
// permeability columns, not the permittivity's values again.
TEST_F(ReportContent, ResultsWithoutPermeabilityKeepTheirRows) {
    // Each test stores under a channel of its own (4, 6 and 2), so results left in the manager by
    // one cannot pass for those of another.
    CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(6, 0));
    c.SetFrequencies({8e9, 9e9, 10e9});
    // All six numbers differ and are exact in binary, so the columns can be compared with plain
    // equality and a swap of real and imaginary parts would show.
    c.SetData(CDataContainer::kPermittivityKey,
              {CComplex(-1.25, -3.5), CComplex(-2.25, -4.5), CComplex(-6.75, -7.125)});
    c.valid = true;
    CChannelReportData r;
    GetChannelResults(6, r);
    EXPECT_EQ(r.frequencies, (std::vector<double>{8e9, 9e9, 10e9}));
    EXPECT_EQ(r.epsReal, (std::vector<double>{-1.25, -2.25, -6.75}));
    EXPECT_EQ(r.epsImag, (std::vector<double>{-3.5, -4.5, -7.125}));
    EXPECT_TRUE(r.muReal.empty());
    EXPECT_TRUE(r.muImag.empty());
    // Pictures titled by the application: a picture given its format's own name again is the
    // untitled one, a picture under another name is not.
    std::vector<std::vector<std::uint8_t>> plain, named, renamed;
    RenderReportImages(6, {1, 2}, plain);
    // One title is given for two formats. Equality with the untitled pictures shows both that "e'"
    // is the first format's own name and that a format without a title keeps its own.
    RenderReportImages(6, {1, 2}, named, {"e'"});
    RenderReportImages(6, {1, 2}, renamed, {"TE", "TM"});
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(named, plain);
    EXPECT_NE(renamed[0], plain[0]);
    EXPECT_NE(renamed[1], plain[1]);
}

TEST_F(ReportContent, MarkersByNumberWithTenLastAndAReportByChannel) {
    StoreResults(2);
    CNewView view;
    view.OnInitialUpdate();
    std::unique_ptr<CNewTrace> trace(CreateTrace(*GetActiveMeasMgr(), 8, CMeasDataId(2, 0)));
    ASSERT_TRUE(trace);
    const int id = view.InsertTrace(0, -1, trace, true);
    view.TurnMarkerOn(id, 0, 1.5e9, false, false); // slot 0 is marker 10
    view.TurnMarkerOn(id, 3, 1.2e9, false, false);
    // Index n - 1 holds the rows of marker n. The view counts differently: its slot 3 is marker 3,
    // found at index 2, while its slot 0 is marker 10, found at index 9.
    std::array<std::vector<ReportMarkerRow>, 10> markers;
    FillPlotMarkerTable(view, 0, markers);
    ASSERT_EQ(markers[2].size(), 1u);
    EXPECT_EQ(markers[2][0].markerNumber, 3);
    EXPECT_DOUBLE_EQ(markers[2][0].stimulus, 1.2e9);
    ASSERT_EQ(markers[9].size(), 1u);
    EXPECT_EQ(markers[9][0].markerNumber, 10);
    EXPECT_FALSE(markers[9][0].firstReadout.empty());
    // The trace went to plot 0, so asking for plot 7 must give no rows.
    std::array<std::vector<ReportMarkerRow>, 10> missing;
    FillPlotMarkerTable(view, 7, missing);
    EXPECT_TRUE(missing[2].empty());

    // The process id keeps test runs that go on at the same time from writing the same file.
    const std::filesystem::path pdf = std::filesystem::temp_directory_path() /
                                      ("velloran-content-" + std::to_string(getpid()) + ".pdf");
    CChannelReportData record;
    record.channelNumber = 2;
    record.reportPath = pdf.string();
    record.fileType = ".pdf";
    record.frequencyUnit = "GHz";
    // The list holds pointers, so the report fills this very record: only its number, path, type
    // and unit are set here, and its four images are checked afterwards.
    std::vector<CChannelReportData*> records{&record};
    CReportSettings settings;
    const ReportOutcome outcome = GenerateReportByChannel(settings, records, {});
    ASSERT_TRUE(outcome.written) << outcome.error;
    EXPECT_EQ(record.images.size(), 4u);
    // The final dash sends the text to standard output, from where it is searched. The path is
    // quoted for the shell.
    const std::string text = charttest::Shell("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("CHANNEL 2"), std::string::npos);
    EXPECT_NE(text.find("1.300000"), std::string::npos); // 1.3 GHz in the data table
    // The real permittivity of the point at 1.3 GHz: 2.5 + 0.01 * 3.
    EXPECT_NE(text.find("2.530000"), std::string::npos);
    std::filesystem::remove(pdf);
}

} // namespace
