// The view's part of the setup file: charts of schema 1 and 2, views of schema 1 to 3, the
// reset, and a damaged record that resets the view instead of stopping the load.

#include "chart/view/NewView.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <cstring>
#include <functional>

namespace velloran::chart::test {
namespace {

// Writes a filled view or a single chart into a byte vector, then loads those bytes again, either
// whole or after editing them. Older schemas are imitated by cutting the tail off a current record
// and patching the schema number in its first four bytes. Whatever a load should bring back is
// wiped beforehand, and whatever it should leave alone is set to a recognisable value, so either
// mistake shows. The global limit-test manager is shared by the tests and the view, so they reset
// it by hand.
std::vector<std::uint8_t> Store(const std::function<void(CArchive&)>& write) {
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        write(ar);
        ar.Flush();
    }
    return bytes;
}

// Overwrites four bytes in place without a bounds check, so bytes must hold at least at + 4. The
// callers pass 0, where both the view and the chart records keep their schema number.
void PatchInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4); // little-endian machine, as the archive
}

class ChartRecords : public ChartRegistries {
protected:
    // The base call comes first because it makes the QApplication, which must exist before a
    // widget is constructed, and empties the registries. Events are processed after show() so that
    // the window has its size when the initial update runs.
    void SetUp() override {
        ChartRegistries::SetUp();
        view = std::make_unique<CNewView>();
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
    }
    // The view is destroyed before the base teardown runs, so its charts and traces do not outlive
    // the fixture's registries.
    void TearDown() override {
        view.reset();
        ChartRegistries::TearDown();
    }
    // Chart 0: two traces, titles, chart coupling off, a limit test on channel -1; a second
    // chart maximized; report settings and one report record.
    void Fill() {
        CPlotModel* c = view->GetPlot(0);
        c->SetTitle("Permittivity");
        c->SetSubtitle("Sample 7");
        // Each trace is inserted as the active one, so "second" ends up active; the schema 3 test
        // relies on that order.
        for (const char* name : {"first", "second"}) {
            auto t = MakeTrace(kPlotLogMag, {1e9, 2e9}, {-3, -4}, 1e9, 2e9, -50, 50);
            t->SetName(name);
            view->InsertTrace(0, -1, t, true);
        }
        c->SetScaleCoupling(0);
        c->GetLimitTestSettings()->SetTestOn(-1, true);
        view->AddNewPlot();
        view->GetPlot(1)->SetMaximized(true);
        view->SetMarkerCoupling(true);
        view->GetReportSettings().company = "Acme";
        auto record = std::make_unique<CChannelReportData>();
        record->channelNumber = 2;
        record->sample = "PTFE";
        record->sampleLines = {"PTFE", "2 mm"};
        // The map key repeats the record's channelNumber; the lookups after a load go by this key.
        view->GetReportRecords()[2] = std::move(record);
        // This line lives in the global manager, not in chart 0's own limit-test settings. It is
        // what tells whether the global part of a record was read.
        GetLimitTestMgr()->SetLineOn(3, true);
    }
    std::unique_ptr<CNewView> view;
};

TEST_F(ChartRecords, ViewOfSchema3KeepsChartsTracesAndReports) {
    Fill();
    const std::vector<std::uint8_t> bytes = Store([&](CArchive& ar) { view->Serialize(ar); });
    // The low byte of the schema number comes first, so one byte is enough to compare with 3.
    ASSERT_EQ(bytes[0], 3);
    // Charts, reports and limit lines are emptied before the load, so the values expected below
    // can come only from the bytes.
    view->ResetView();
    view->GetReportRecords().clear();
    view->GetReportSettings() = CReportSettings();
    *GetLimitTestMgr() = CLimitTestMgr();
    ASSERT_EQ(view->GetPlotCount(), 1);
    ASSERT_EQ(view->GetPlot(0)->GetTraceCount(), 0);

    CArchive in(bytes.data(), bytes.size());
    ASSERT_NO_THROW(view->Serialize(in));
    ASSERT_EQ(view->GetPlotCount(), 2);
    CNewPlot* c = view->GetPlotView(0);
    EXPECT_EQ(c->GetModel().GetTitle(), "Permittivity");
    EXPECT_EQ(c->GetModel().GetSubtitle(), "Sample 7");
    ASSERT_EQ(c->GetModel().GetTraceCount(), 2);
    EXPECT_EQ(c->GetModel().GetTrace(0)->GetName(), "first");
    EXPECT_EQ(c->GetModel().GetTrace(1)->GetName(), "second");
    EXPECT_TRUE(c->GetModel().GetTrace(1)->IsActive());
    EXPECT_EQ(c->GetTraceNameLabels().GetCount(), 2);
    EXPECT_EQ(c->GetModel().GetScaleCoupling(), 0);
    // Two traces take one palette entry each. A load that counted a trace twice, or kept uses from
    // before, would show here as 2 or as a nonzero third entry.
    EXPECT_EQ(c->GetModel().GetPalette()[0].useCount, 1);
    EXPECT_EQ(c->GetModel().GetPalette()[1].useCount, 1);
    EXPECT_EQ(c->GetModel().GetPalette()[2].useCount, 0);
    EXPECT_TRUE(c->GetModel().GetLimitTestSettings()->IsTestOn(-1));
    EXPECT_TRUE(view->GetPlot(1)->IsMaximized());
    EXPECT_TRUE(view->GetPlot(1)->IsActive());
    EXPECT_FALSE(c->IsActive());
    EXPECT_TRUE(view->IsMarkerCouplingOn());
    EXPECT_TRUE(GetLimitTestMgr()->IsLineOn(3));
    EXPECT_EQ(view->GetReportSettings().company, "Acme");
    ASSERT_EQ(view->GetReportRecords().count(2), 1u);
    EXPECT_EQ(view->GetReportRecords()[2]->sampleLines, (std::vector<std::string>{"PTFE", "2 mm"}));
}

TEST_F(ChartRecords, OlderViewSchemasStopWhereTheirRecordEnded) {
    Fill();
    const std::vector<std::uint8_t> full = Store([&](CArchive& ar) { view->Serialize(ar); });
    // The view's tail: the global limit-test settings, then the report part.
    const std::size_t limits =
        Store([&](CArchive& ar) { GetLimitTestMgr()->Serialize(ar); }).size();
    // Repeats by hand how the view writes its report part: the number of records, then the key and
    // the record, then the settings. If that layout changes, this must change with it, or the cut
    // lands in the wrong place.
    const std::size_t reports = Store([&](CArchive& ar) {
                                    ar.WriteInt32(1);
                                    ar.WriteInt32(2);
                                    view->GetReportRecords()[2]->Serialize(ar);
                                    view->GetReportSettings().Serialize(ar);
                                }).size();
    struct Case {
        int schema;
        std::size_t cut;
        bool limitsLoaded;
    } const cases[] = {{2, reports, true}, {1, reports + limits, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.schema);
        std::vector<std::uint8_t> bytes(full.begin(), full.end() - static_cast<long>(k.cut));
        PatchInt32(bytes, 0, k.schema);
        view->GetReportRecords().clear();
        // A value that is not in the record: if an older schema touched the report settings,
        // "kept" would be gone.
        view->GetReportSettings().company = "kept";
        *GetLimitTestMgr() = CLimitTestMgr();
        CArchive in(bytes.data(), bytes.size());
        ASSERT_NO_THROW(view->Serialize(in));
        // The view already holds two charts when the load starts, so 2 rather than 4 shows that
        // loading replaces them.
        EXPECT_EQ(view->GetPlotCount(), 2);
        EXPECT_EQ(view->GetPlot(0)->GetTraceCount(), 2);
        EXPECT_EQ(GetLimitTestMgr()->IsLineOn(3), k.limitsLoaded);
        EXPECT_TRUE(view->GetReportRecords().empty());
        EXPECT_EQ(view->GetReportSettings().company, "kept");
    }
}

TEST_F(ChartRecords, ChartSchema1HasNoLimitTestSettingsAndOthersAreRefused) {
    CPlotModel* c = view->GetPlot(0);
    c->SetTitle("Old");
    const std::vector<std::uint8_t> two = Store([&](CArchive& ar) { c->Serialize(ar); });
    // The limit-test settings close the chart record, so dropping exactly their length leaves what
    // schema 1 held.
    const std::size_t limits =
        Store([&](CArchive& ar) { c->GetLimitTestSettings()->Serialize(ar); }).size();
    std::vector<std::uint8_t> one(two.begin(), two.end() - static_cast<long>(limits));
    PatchInt32(one, 0, 1);
    CPlotModel loaded;
    // Test 5 is on only in the target. Schema 1 has nothing to say about it and must leave it on;
    // the schema 2 record, saved with it off, must then clear it.
    loaded.GetLimitTestSettings()->SetTestOn(5, true);
    CArchive in1(one.data(), one.size());
    ASSERT_NO_THROW(loaded.Serialize(in1));
    EXPECT_EQ(loaded.GetTitle(), "Old");
    EXPECT_EQ(loaded.GetSubtitle(), c->GetSubtitle());
    EXPECT_TRUE(loaded.GetLimitTestSettings()->IsTestOn(5));
    CArchive in2(two.data(), two.size());
    ASSERT_NO_THROW(loaded.Serialize(in2));
    EXPECT_FALSE(loaded.GetLimitTestSettings()->IsTestOn(5));

    // Charts stop at schema 2, so 3 is refused here although it is valid for a view.
    for (int schema : {0, 3, -1}) {
        std::vector<std::uint8_t> bad = two;
        PatchInt32(bad, 0, schema);
        CArchive in(bad.data(), bad.size());
        try {
            loaded.Serialize(in);
            ADD_FAILURE() << "schema " << schema << " was accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
            EXPECT_EQ(e.GetFileName(), "Tamrix Archive Name");
        }
    }
}

TEST_F(ChartRecords, DamagedViewRecordResetsTheView) {
    Fill();
    const std::vector<std::uint8_t> full = Store([&](CArchive& ar) { view->Serialize(ar); });
    std::vector<std::vector<std::uint8_t>> damaged;
    // Three kinds of damage: a record that ends halfway, a schema one above the newest, and three
    // bytes, too few even for the schema number.
    damaged.emplace_back(full.begin(), full.begin() + static_cast<long>(full.size() / 2));
    damaged.push_back(full);
    PatchInt32(damaged.back(), 0, 4);
    damaged.emplace_back(full.begin(), full.begin() + 3);
    for (const auto& bytes : damaged) {
        CArchive in(bytes.data(), bytes.size());
        EXPECT_FALSE(view->LoadOrReset(in));
        ASSERT_EQ(view->GetPlotCount(), 1);
        EXPECT_EQ(view->GetPlot(0)->GetTraceCount(), 0);
        EXPECT_TRUE(view->GetPlot(0)->IsActive());
        CNewTrace* any = nullptr;
        // The iterator is rewound before asking for a trace; a negative result then means that
        // none is registered, so the reset left no stale entry.
        GetScreenTraceMgr()->ResetIterator();
        EXPECT_LT(GetScreenTraceMgr()->GetNextTrace(any), 0);
        // The view still works: a new trace goes in.
        auto t = MakeTrace(kPlotLogMag, {1e9, 2e9}, {0, 0}, 1e9, 2e9, -1, 1);
        EXPECT_GT(view->InsertTrace(0, -1, t, true), 0);
        // Fills the view again so that the next damaged record also meets charts and traces that
        // have to be cleared away.
        Fill();
    }
}

TEST_F(ChartRecords, ResetViewLeavesOneEmptyChartAndEmptyRegistries) {
    Fill();
    view->ResetView();
    ASSERT_EQ(view->GetPlotCount(), 1);
    EXPECT_EQ(view->GetPlot(0)->GetTraceCount(), 0);
    EXPECT_EQ(view->GetPlot(0)->GetTitle(), "");
    // The undo history is expected to be empty too, since its commands could refer to traces that
    // the reset removed.
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    CNewTrace* any = nullptr;
    GetScreenTraceMgr()->ResetIterator();
    EXPECT_LT(GetScreenTraceMgr()->GetNextTrace(any), 0);
}

} // namespace
} // namespace velloran::chart::test
