// The chart document without any widget: the view section of a setup file written by the
// chart view before the document existed (data/charts.view, made by the view's Serialize over
// two charts, a memory, markers, a report record) is read and written back byte for byte, and
// what it holds is found where the chart view put it.

#include "chart/document/ChartDocument.h"

#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/ChartCommands.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/containers/DataContainer.h"
#include "tests/chart/support/ChartRegistries.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velloran::chart::test {
namespace {

std::vector<std::uint8_t> ReadData(const char* name) {
    const std::string path =
        std::string(std::getenv("VELLORAN_SOURCE_DIR")) + "/tests/chart/document/data/" + name;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Written(CChartDocument& doc) {
    std::vector<std::uint8_t> bytes;
    CArchive out(bytes);
    doc.Serialize(out);
    return bytes;
}

class ChartDocumentTest : public HeadlessChartRegistries {};

TEST_F(ChartDocumentTest, ViewSectionOfTheChartViewRoundTripsByteForByte) {
    const std::vector<std::uint8_t> stored = ReadData("charts.view");
    ASSERT_GT(stored.size(), 1000u);
    CChartDocument doc;
    CArchive in(stored.data(), stored.size());
    ASSERT_TRUE(doc.LoadOrReset(in));
    EXPECT_EQ(Written(doc), stored);

    // What the view stored, read back without a window.
    ASSERT_EQ(doc.GetPlotCount(), 2);
    const CPlotModel* first = doc.GetPlot(0);
    const CPlotModel* second = doc.GetPlot(1);
    EXPECT_EQ(first->GetTitle(), "Permittivity");
    EXPECT_EQ(first->GetSubtitle(), "10 mm slab");
    EXPECT_EQ(second->GetTitle(), "S21");
    EXPECT_FALSE(first->IsMaximized());
    EXPECT_TRUE(second->IsMaximized());
    EXPECT_EQ(doc.GetActivePlotIndex(), 1);
    EXPECT_EQ(second->GetScaleCoupling(), CPlotModel::kCouplingAll);
    ASSERT_EQ(first->GetTraceCount(), 3);
    EXPECT_EQ(first->GetTrace(0)->GetName(), "Data");
    EXPECT_EQ(first->GetTrace(1)->GetName(), "Mu");
    EXPECT_EQ(first->GetTrace(2)->GetType(), CNewTrace::kTypeMemory);
    EXPECT_EQ(first->GetTrace(1)->GetPlotFormat(), 5);
    const CMarker* delta = first->GetTrace(1)->PeekMarker(2);
    ASSERT_NE(delta, nullptr);
    EXPECT_TRUE(delta->IsOn());
    EXPECT_TRUE(delta->IsDelta());
    EXPECT_TRUE(delta->IsDiscrete());
    EXPECT_DOUBLE_EQ(delta->GetPosition(), 4e9);
    ASSERT_EQ(second->GetTraceCount(), 1);
    EXPECT_EQ(second->GetTrace(0)->GetName(), "S21 raw");
    EXPECT_FALSE(doc.IsMarkerCouplingOn());
    ASSERT_EQ(doc.GetReportRecords().count(1), 1u);
    EXPECT_EQ(doc.GetReportRecords()[1]->sample, "PTFE");
    EXPECT_EQ(doc.GetReportSettings().title, "Slab report");
}

TEST_F(ChartDocumentTest, DamagedSectionResetsToOneEmptyChart) {
    std::vector<std::uint8_t> stored = ReadData("charts.view");
    ASSERT_GT(stored.size(), 100u);
    // The last records cut short.
    stored.resize(stored.size() - 200);
    CChartDocument doc;
    CArchive in(stored.data(), stored.size());
    EXPECT_FALSE(doc.LoadOrReset(in));
    ASSERT_EQ(doc.GetPlotCount(), 1);
    EXPECT_EQ(doc.GetPlot(0)->GetTraceCount(), 0);
    EXPECT_EQ(doc.GetActivePlotIndex(), 0);
}

TEST_F(ChartDocumentTest, SectionNamingOneContainerTwiceResetsToOneEmptyChart) {
    // Each record is well formed; only together do they contradict each other.
    std::vector<std::uint8_t> bytes;
    CArchive out(bytes);
    out.WriteInt32(CChartDocument::kSchema);
    out.WriteInt32(1); // the container registry's schema
    out.WriteInt32(2); // slots
    out.WriteInt32(2); // used
    CDataContainer container;
    container.registryId = 0;
    container.Serialize(out);
    container.Serialize(out);
    CChartDocument doc;
    CArchive in(bytes.data(), bytes.size());
    EXPECT_FALSE(doc.LoadOrReset(in));
    ASSERT_EQ(doc.GetPlotCount(), 1);
    EXPECT_EQ(doc.GetPlot(0)->GetTraceCount(), 0);
}

TEST_F(ChartDocumentTest, CommandsChangeTheChartsWithoutAWindow) {
    CChartDocument doc;
    doc.OnInitialUpdate();
    ASSERT_EQ(doc.GetPlotCount(), 1);
    CCommandHistory& history = GetCommandHistory();
    history.Execute(new CNewChartCommand(&doc));
    history.Execute(new CChartTitleCommand(&doc, 1, "Second"));
    ASSERT_EQ(doc.GetPlotCount(), 2);
    EXPECT_EQ(doc.GetActivePlotIndex(), 1);
    EXPECT_EQ(doc.GetPlot(1)->GetTitle(), "Second");
    history.Undo();
    EXPECT_EQ(doc.GetPlot(1)->GetTitle(), "");
    history.Undo();
    EXPECT_EQ(doc.GetPlotCount(), 1);
    EXPECT_EQ(doc.GetActivePlotIndex(), 0);
}

} // namespace
} // namespace velloran::chart::test
