// Reference counts of a loaded view section. The records restore the counts of containers and
// trace-math definitions, and the loaded traces and operands bind without references of their
// own; a damaged count below the real holders must never let one holder's release free what
// another still uses, whether the load succeeds or is reset halfway.

#include "chart/document/ChartDocument.h"

#include "chart/math/TraceMathInfo.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"
#include "tests/chart/support/ChartRegistries.h"

#include <functional>
#include <string>
#include <vector>

namespace velloran::chart::test {
namespace {

std::vector<std::uint8_t> Written(CChartDocument& doc) {
    std::vector<std::uint8_t> bytes;
    CArchive out(bytes);
    doc.Serialize(out);
    return bytes;
}

// Objects of the written document, named by their identity in the section.
struct Ids {
    int current = -1;    // registry id of the current measurement
    int memory = -1;     // registry id of its memory copy
    int equation = -1;   // id of "current + memory"
    int reference = -1;  // id of the definition whose operand names the equation
};

// One chart holding two data traces on the current measurement, a memory trace, and a math
// trace on current + memory, their scales coupled; a second definition takes the equation as its operand. Holders
// (expected): current 4 (list, two traces, an operand), memory 3 (its slot, a trace, an
// operand), equation 2 (a trace, an operand).
class LoadedCounts : public HeadlessChartRegistries {
protected:
    static constexpr int kCurrentHolders = 4;
    static constexpr int kMemoryHolders = 3;
    static constexpr int kEquationHolders = 2;

    // The section of that document written while `damage` has lowered stored counts; the
    // live counts are put back before the writer goes.
    std::vector<std::uint8_t> Section(const std::function<void(CDataContainer&, CDataContainer&,
                                                               CTraceMathInfo&)>& damage,
                                      Ids& ids) {
        CChartDocument doc;
        doc.OnInitialUpdate();
        const CMeasDataId measured(1, 3);
        CDataContainer* current = GetActiveMeasMgr()->GetContainer(21, measured);
        current->SetFrequencies(std::vector<double>{1e9, 2e9});
        current->SetData(21, CDataContainer::Array{{0.5, 0.1}, {0.4, 0.2}});
        current->valid = true;
        for (const char* name : {"A", "B"}) {
            std::unique_ptr<CNewTrace> t(CreateTrace(*GetActiveMeasMgr(), 21, measured));
            t->SetName(name);
            doc.InsertTrace(0, -1, t, false);
        }
        const auto source = static_cast<std::uint16_t>(current->registryId);
        const int index = GetDataMemoryMgr()->AddMemory(source, current);
        CDataContainer* memory = GetDataMemoryMgr()->GetMemory(source, index);
        std::unique_ptr<CNewTrace> memoryTrace(CreateMemoryTrace(*GetDataMemoryMgr(), source, index));
        doc.InsertTrace(0, -1, memoryTrace, false);

        CTraceMathInfo* equation = GetTraceMathMgr()->Create();
        equation->SetOperation(CTraceMathInfo::kAdd);
        equation->GetLeftOperand().SetType(CMathOperand::kDataTrace);
        equation->GetLeftOperand().BindContainer(current);
        equation->GetRightOperand().SetType(CMathOperand::kMemory);
        equation->GetRightOperand().BindContainer(memory);
        auto mathTrace = std::make_unique<CNewTrace>();
        mathTrace->SetDataKind(CNewTrace::kKindNetwork);
        mathTrace->SetType(CNewTrace::kTypeMath);
        mathTrace->SetTraceMathInfo(equation);
        mathTrace->SetPlotFormat(9);
        doc.InsertTrace(0, -1, mathTrace, false);
        CTraceMathInfo* reference = GetTraceMathMgr()->Create();
        reference->SetOperation(CTraceMathInfo::kSubtract);
        reference->GetLeftOperand().SetType(CMathOperand::kMath);
        reference->GetLeftOperand().BindMathInfo(equation);

        // The chart's traces share their scales: the shared display formats' counts are
        // stored too.
        doc.GetPlot(0)->SetScaleCoupling(CPlotModel::kCouplingChart);

        // The live counts are the holders' (no undo step holds anything here).
        EXPECT_EQ(current->refCount, kCurrentHolders);
        EXPECT_EQ(memory->refCount, kMemoryHolders);
        EXPECT_EQ(equation->GetRefCount(), kEquationHolders);
        ids = {current->registryId, memory->registryId, equation->GetId(), reference->GetId()};

        const int currentCount = current->refCount;
        const int memoryCount = memory->refCount;
        const int equationCount = equation->GetRefCount();
        damage(*current, *memory, *equation);
        std::vector<std::uint8_t> bytes = Written(doc);
        current->refCount = currentCount;
        memory->refCount = memoryCount;
        while (equation->GetRefCount() < equationCount)
            equation->AddRef();
        return bytes;
    }

    // The loaded objects are counted at least once per holder.
    static void ExpectCountsCoverHolders(const Ids& ids) {
        const CDataContainer* current = GetDataContainerArray()->GetAt(ids.current);
        const CDataContainer* memory = GetDataContainerArray()->GetAt(ids.memory);
        const CTraceMathInfo* equation = GetTraceMathMgr()->Get(ids.equation);
        ASSERT_NE(current, nullptr);
        ASSERT_NE(memory, nullptr);
        ASSERT_NE(equation, nullptr);
        EXPECT_GE(current->refCount, kCurrentHolders);
        EXPECT_GE(memory->refCount, kMemoryHolders);
        EXPECT_GE(equation->GetRefCount(), kEquationHolders);
    }
};

// Lowers the equation's count to `count` (at least 1: it must survive the writing).
void LowerTo(CTraceMathInfo& info, int count) {
    while (info.GetRefCount() > count)
        info.Release();
}

struct Damage {
    const char* what;
    std::function<void(CDataContainer&, CDataContainer&, CTraceMathInfo&)> apply;
};

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> cases{
        {"current measurement counted once for its list, two traces and an operand",
         [](CDataContainer& c, CDataContainer&, CTraceMathInfo&) { c.refCount = 1; }},
        {"current measurement counted zero times",
         [](CDataContainer& c, CDataContainer&, CTraceMathInfo&) { c.refCount = 0; }},
        {"memory counted once for its slot, a trace and an operand",
         [](CDataContainer&, CDataContainer& m, CTraceMathInfo&) { m.refCount = 1; }},
        {"negative memory count",
         [](CDataContainer&, CDataContainer& m, CTraceMathInfo&) { m.refCount = -7; }},
        {"equation counted once for a trace and an operand",
         [](CDataContainer&, CDataContainer&, CTraceMathInfo& e) { LowerTo(e, 1); }},
        {"every count 1",
         [](CDataContainer& c, CDataContainer& m, CTraceMathInfo& e) {
             c.refCount = 1;
             m.refCount = 1;
             LowerTo(e, 1);
         }},
    };
    return cases;
}

TEST_F(LoadedCounts, AGenuineSectionKeepsItsCountsAndRoundTrips) {
    Ids ids;
    const std::vector<std::uint8_t> stored =
        Section([](CDataContainer&, CDataContainer&, CTraceMathInfo&) {}, ids);
    Clear();
    CChartDocument doc;
    CArchive in(stored.data(), stored.size());
    ASSERT_TRUE(doc.LoadOrReset(in));
    EXPECT_EQ(GetDataContainerArray()->GetAt(ids.current)->refCount, kCurrentHolders);
    EXPECT_EQ(GetDataContainerArray()->GetAt(ids.memory)->refCount, kMemoryHolders);
    EXPECT_EQ(GetTraceMathMgr()->Get(ids.equation)->GetRefCount(), kEquationHolders);
    // The four traces and the chart's coupling share one display format again.
    const CDisplayFormat* shared = doc.GetPlot(0)->GetTrace(0)->FindDisplayFormat(9);
    ASSERT_NE(shared, nullptr);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(doc.GetPlot(0)->GetTrace(i)->FindDisplayFormat(9), shared);
    EXPECT_EQ(shared->GetRefCount(), 5);
    EXPECT_EQ(Written(doc), stored);
}

TEST_F(LoadedCounts, ADamagedCountIsRaisedToItsHoldersAndTheChartsGoCleanly) {
    for (const Damage& d : Damages()) {
        SCOPED_TRACE(d.what);
        Ids ids;
        const std::vector<std::uint8_t> stored = Section(d.apply, ids);
        Clear();
        std::vector<std::uint8_t> first;
        {
            CChartDocument doc;
            CArchive in(stored.data(), stored.size());
            ASSERT_TRUE(doc.LoadOrReset(in));
            ASSERT_EQ(doc.GetPlotCount(), 1);
            ASSERT_EQ(doc.GetPlot(0)->GetTraceCount(), 4);
            ExpectCountsCoverHolders(ids);
            first = Written(doc);
            // The charts go: every trace lets go of what it holds while the others still use
            // it.
        }
        Clear();
        // What is written loads again to the same bytes, and a reset lets go of everything.
        CChartDocument again;
        CArchive back(first.data(), first.size());
        ASSERT_TRUE(again.LoadOrReset(back));
        EXPECT_EQ(Written(again), first);
        again.ResetView();
        EXPECT_EQ(GetDataContainerArray()->GetSize(), 0);
        EXPECT_EQ(GetTraceMathMgr()->GetSize(), 0);
    }
}

TEST_F(LoadedCounts, ALoadThatFailsAfterTheTracesResetsWithoutReleasingTwice) {
    for (const Damage& d : Damages()) {
        SCOPED_TRACE(d.what);
        Ids ids;
        std::vector<std::uint8_t> cut = Section(d.apply, ids);
        Clear();
        // Everything up to the charts, then their count and a few bytes of the first: the
        // registries load, the traces wait for a chart that never takes them.
        std::vector<std::uint8_t> registries;
        {
            CChartDocument doc;
            CArchive in(cut.data(), cut.size());
            ASSERT_TRUE(doc.LoadOrReset(in));
            ExpectCountsCoverHolders(ids);
            CArchive out(registries);
            out.WriteInt32(CChartDocument::kSchema);
            GetDataContainerArray()->Serialize(out);
            GetActiveMeasMgr()->Serialize(out);
            GetDataMemoryMgr()->Serialize(out);
            GetTraceMathMgr()->Serialize(out);
            GetScreenTraceMgr()->Serialize(out);
        }
        Clear();
        cut.resize(registries.size() + 4 + 10);
        CChartDocument doc;
        CArchive in(cut.data(), cut.size());
        EXPECT_FALSE(doc.LoadOrReset(in));
        ASSERT_EQ(doc.GetPlotCount(), 1);
        EXPECT_EQ(doc.GetPlot(0)->GetTraceCount(), 0);
        EXPECT_EQ(GetDataContainerArray()->GetSize(), 0);
        EXPECT_EQ(GetTraceMathMgr()->GetSize(), 0);
        Clear();
    }
}

TEST_F(LoadedCounts, ATraceNoChartTookGoesBeforeTheNextSectionReplacesItsContainer) {
    // A section whose trace table lists a trace that no chart names.
    std::vector<std::uint8_t> stored;
    int currentId = -1;
    {
        CChartDocument doc;
        doc.OnInitialUpdate();
        const CMeasDataId measured(1, 3);
        CDataContainer* current = GetActiveMeasMgr()->GetContainer(21, measured);
        currentId = current->registryId;
        current->SetFrequencies(std::vector<double>{1e9});
        current->SetData(21, CDataContainer::Array{{0.5, 0.1}});
        std::unique_ptr<CNewTrace> stray(CreateTrace(*GetActiveMeasMgr(), 21, measured));
        ASSERT_NE(stray, nullptr);
        GetScreenTraceMgr()->Register(stray.get());
        stored = Written(doc);
        GetScreenTraceMgr()->Unregister(stray->GetId());
    }
    Clear();
    CChartDocument doc;
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        CArchive in(stored.data(), stored.size());
        ASSERT_TRUE(doc.LoadOrReset(in));
        const CDataContainer* current = GetDataContainerArray()->GetAt(currentId);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->refCount, 2); // the list and the stray trace
        EXPECT_EQ(Written(doc), stored);
    }
    // A damaged section after it: the reset must not reach the replaced containers either.
    std::vector<std::uint8_t> cut(stored.begin(), stored.end() - 3);
    CArchive in(cut.data(), cut.size());
    EXPECT_FALSE(doc.LoadOrReset(in));
    EXPECT_EQ(GetDataContainerArray()->GetSize(), 0);
}

TEST_F(LoadedCounts, UndoStepsOfTheLastSetupGoBeforeItsContainers) {
    Ids ids;
    const std::vector<std::uint8_t> stored =
        Section([](CDataContainer&, CDataContainer&, CTraceMathInfo&) {}, ids);
    Clear();
    CChartDocument doc;
    CArchive in(stored.data(), stored.size());
    ASSERT_TRUE(doc.LoadOrReset(in));
    // A deleted trace waits in its undo step, holding the current measurement.
    const int traceId = doc.GetPlot(0)->GetTrace(0)->GetId();
    GetCommandHistory().Execute(new CDeleteTraceCommand(&doc, 0, traceId));
    ASSERT_EQ(doc.GetPlot(0)->GetTraceCount(), 3);
    // The next setup replaces every container; the step cannot outlive them.
    CArchive again(stored.data(), stored.size());
    ASSERT_TRUE(doc.LoadOrReset(again));
    EXPECT_FALSE(GetCommandHistory().CanUndo());
    GetCommandHistory().Clear();
    EXPECT_EQ(GetDataContainerArray()->GetAt(ids.current)->refCount, kCurrentHolders);
    EXPECT_EQ(Written(doc), stored);
}

} // namespace
} // namespace velloran::chart::test
