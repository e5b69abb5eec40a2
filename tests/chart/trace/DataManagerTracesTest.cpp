// The traces that the current-measurement list and the memory store make.
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(DataManagerTraces, ActiveMeasurementTraceIsBoundToItsContainer) {
    // The registry is declared first and the traces last, so the traces are destroyed while the
    // list and the registry they depend on still exist.
    CDataContainerMgr registry;
    CActiveMeasMgr active(&registry);
    // Kinds 0 to 2 always make a trace.
    std::unique_ptr<CNewTrace> t(CreateTrace(active, 22, CMeasDataId(1, 0)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetName(), "Default");
    EXPECT_EQ(t->GetType(), CNewTrace::kTypeData);
    // The container type sets the data kind and the first plot format: type 22 gives kind 2 in
    // format 9, and type 8 below gives kind 1 in format 1.
    EXPECT_EQ(t->GetDataKind(), 2);
    EXPECT_EQ(t->GetPlotFormat(), 9);
    CDataContainer* c = active.GetContainer(22, CMeasDataId(1, 0));
    EXPECT_EQ(t->GetDataContainer(), c);
    EXPECT_EQ(c->refCount, 2); // the list and the trace
    EXPECT_EQ(t->GetChannel(), 1);

    std::unique_ptr<CNewTrace> e(CreateTrace(active, 8, CMeasDataId(2, 1)));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetDataKind(), 1);
    EXPECT_EQ(e->GetPlotFormat(), 1);

    // Another kind needs data.
    EXPECT_EQ(CreateTrace(active, 22, CMeasDataId(1, 7)), nullptr);
    // The same type and id lead to the same container, so frequencies set through this pointer are
    // what the next CreateTrace finds. Frequencies alone are enough; no measured values are set.
    CDataContainer* other = active.GetContainer(22, CMeasDataId(1, 7));
    other->SetFrequencies(std::vector<double>{1e9});
    std::unique_ptr<CNewTrace> o(CreateTrace(active, 22, CMeasDataId(1, 7)));
    EXPECT_NE(o, nullptr);
}

TEST(DataManagerTraces, MemoryTraceIsBoundToTheStoredCopy) {
    CDataContainerMgr registry;
    CDataMemoryMgr memories(&registry);
    CDataContainer source;
    source.type = 21;
    source.SetFrequencies(std::vector<double>{1e9, 2e9});
    const std::vector<CComplex> z{{0.1, 0.0}, {0.2, 0.0}};
    source.SetData(21, z);
    source.valid = true;
    // The first memory of a channel gets index 1, which is why index 0 is refused below along with
    // 2, -1 and the unused channel 4.
    const int index = memories.AddMemory(3, &source);
    ASSERT_EQ(index, 1);
    std::unique_ptr<CNewTrace> t(CreateMemoryTrace(memories, 3, index));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetName(), "MEM");
    EXPECT_EQ(t->GetType(), CNewTrace::kTypeMemory);
    EXPECT_EQ(t->GetDataKind(), 2);
    EXPECT_EQ(t->GetPlotFormat(), 9);
    EXPECT_EQ(t->GetDataContainer(), memories.GetMemory(3, index));
    // The stored 0.2 + j0 shows in format 9 as 20 log10(0.2), about -13.98 dB.
    EXPECT_DOUBLE_EQ(t->GetYValues()[1], 20.0 * std::log10(0.2));
    EXPECT_EQ(CreateMemoryTrace(memories, 3, 0), nullptr);
    EXPECT_EQ(CreateMemoryTrace(memories, 3, 2), nullptr);
    EXPECT_EQ(CreateMemoryTrace(memories, 4, 1), nullptr);
    EXPECT_EQ(CreateMemoryTrace(memories, 3, -1), nullptr);
}

} // namespace
