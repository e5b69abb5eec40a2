// A setup file older than the view section opens with its charts rebuilt from the result
// slots; the file is built here from the older layouts.

// The file fixtures come before any Qt header: they name a parameter like a Qt macro.
// clang-format off
#include "tests/app/setupfile/DocFixture.h"
#include "tests/app/setupfile/Fixture.h"
// clang-format on

#include "app/setupfile/SetupFiles.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataMemoryMgr.h"
#include "programs/vudo/VudoChartView.h"
#include "tests/platform/ui/QtTestSupport.h"

namespace {

using fixture::Bytes;

struct Slot {
    std::string label;
    bool withData;
};

// A version 5.02 file: settings, the four result slots, the format records, one channel.
std::string LegacyFile(const std::array<Slot, 4>& resultSlots) {
    Bytes b;
    b.Block("QRVLumexE5.02", 200).Block("", 200);
    b.Append(fixture::SettingsRecord("Legacy title", "Legacy subtitle", 1'000'000'000));
    for (const Slot& s : resultSlots)
        b.Append(fixture::TraceRecord(s.label, s.withData));
    for (int tag = 3; tag <= 12; ++tag)
        b.Append(fixture::FormatRecord(tag));
    b.Append(fixture::FormatRecord(12));
    b.Append(fixture::LegacyRecord(fixture::Version::V5_02));
    return b.data;
}

class LegacyTracesTest : public setupfile_test::DocFixture {
protected:
    LegacyTracesTest() {
        velloran::ui::test::QtApp();
        view = new CNewView();
        view->resize(800, 600);
        view->OnInitialUpdate();
    }
    ~LegacyTracesTest() override { delete view; }

    // name@type of every trace of every chart.
    std::vector<std::string> Traces() const {
        std::vector<std::string> out;
        for (int i = 0; i < view->GetPlotCount(); ++i) {
            for (int t = 0; t < view->GetPlot(i)->GetTraceCount(); ++t) {
                const CNewTrace* trace = view->GetPlot(i)->GetTrace(t);
                out.push_back(trace->GetName() + "@" + std::to_string(trace->GetType()));
            }
        }
        return out;
    }

    CNewView* view = nullptr;
    vudo::VudoViewArchive archive{view};
};

TEST_F(LegacyTracesTest, DataSlotAndShownMemorySlotsBecomeTracesOfOneChart) {
    CTamrixDoc& doc = MakeDoc(&archive);
    setupfile::LoadBytes(
        doc,
        LegacyFile(
            {{{"< Data", true}, {"", true}, {"Trace Information", false}, {"< Probe", true}}}),
        &archive);
    ASSERT_EQ(view->GetPlotCount(), 1);
    EXPECT_EQ(view->GetPlot(0)->GetTitle(), "Legacy title");
    EXPECT_EQ(view->GetPlot(0)->GetSubtitle(), "Legacy subtitle");
    // The unlabelled memory is named after its slot and the "Data" trace's number (1); the
    // labelled one loses its leading "< ".
    EXPECT_EQ(Traces(), (std::vector<std::string>{"Data@1", "MEM1(Tr1)@2", "Probe@2"}));

    const CDataContainer* results =
        GetActiveMeasMgr()->GetContainer(8, CMeasDataId(doc.channels.GetActiveChannelNumber(), 0));
    ASSERT_NE(results->GetData(2), nullptr);
    ASSERT_EQ(results->GetData(2)->size(), 2u); // the slot's two points
    EXPECT_DOUBLE_EQ((*results->GetData(2))[1].re, 2.1);
    EXPECT_DOUBLE_EQ((*results->GetData(2))[1].im, 0.2);
    EXPECT_EQ(results->timeStamp, 1'000'000'000);

    // Memories 1 and 3 hold slots 1 and 3; memory 2 stays free.
    const auto source = static_cast<std::uint16_t>(results->registryId);
    std::vector<int> indexes;
    GetDataMemoryMgr()->GetMemoryIndexes(source, indexes);
    EXPECT_EQ(indexes, (std::vector<int>{1, 3}));
}

TEST_F(LegacyTracesTest, FileWithoutDataOpensWithOneEmptyChartAndItsTitles) {
    CTamrixDoc& doc = MakeDoc(&archive);
    setupfile::LoadBytes(
        doc, LegacyFile({{{"< Data", false}, {"", false}, {"", false}, {"", false}}}), &archive);
    ASSERT_EQ(view->GetPlotCount(), 1);
    EXPECT_EQ(view->GetPlot(0)->GetTitle(), "Legacy title");
    EXPECT_TRUE(Traces().empty());
}

} // namespace
