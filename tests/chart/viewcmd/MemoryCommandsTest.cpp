// The memory commands through the history against a view whose two charts show memories of
// one source: the memories (object, references, values) and the memory traces after execute,
// undo and redo, and what becomes of the containers a command held once it is destroyed.

#include "chart/viewcmd/MemoryCommands.h"

#include "chart/trace/ContainerTraces.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"
#include "tests/chart/viewcmd/ViewState.h"

#include <functional>
#include <sstream>

namespace velloran::chart::test {
namespace {

// Runs commands that add, delete and overwrite memories through the command history and compares
// the state around them. MakeMemories builds the same start for the tests: one source, two
// memories taken from it and three memory traces. MemoryState snapshots and MemoryText record the
// memories, StateOf and TextOf the charts, so a test can take both before Execute and compare them
// after Undo and Redo. The expected texts contain trace ids and memory indexes and so hold only on
// a fresh fixture, which is why the loops rebuild it between cases.
struct MemoryState {
    int index;
    const CDataContainer* object;
    int refCount;
    double first; // e' at the first frequency
    // Compares the object's address and reference count too, so an undo that puts an equal copy in
    // place of the original container fails.
    bool operator==(const MemoryState&) const = default;
};

class MemoryCommands : public ViewCommands {
protected:
    // Memory 1 holds e' = 2, 3, 4 and shows in both charts; memory 2 holds 5, 6, 7 (the
    // source's current values) and shows in chart 0.
    void MakeMemories() {
        Make({{"A"}, {"B"}});
        source = GetActiveMeasMgr()->GetContainer(8, CMeasDataId(1, 0));
        source->SetFrequencies(std::vector<double>{1e9, 2e9, 3e9});
        SetValues(2);
        sourceId = source->registryId;
        CDataMemoryMgr* memories = GetDataMemoryMgr();
        ASSERT_EQ(memories->AddMemory(Source(), source), 1);
        // Changing the source after memory 1 is taken proves that a memory keeps its own values:
        // the text below still expects 1:2 beside 2:5.
        SetValues(5);
        ASSERT_EQ(memories->AddMemory(Source(), source), 2);
        ShowMemory(1, 0, "M1");
        ShowMemory(1, 1, "M1");
        ShowMemory(2, 0, "M2");
        ASSERT_EQ(TextOf(*view), "C0/S0[1 A*,3 M1,5 M2] C1/S1[2 B*,4 M1]");
        ASSERT_EQ(MemoryText(), "1:2 2:5 | 3=2 5=5 4=2");
    }
    void SetValues(double first) {
        source->SetData(CDataContainer::kPermittivityKey,
                        CDataContainer::Array{{first, -0.1}, {first + 1, -0.2}, {first + 2, -0.3}});
        source->valid = true;
    }
    void ShowMemory(int index, int chart, const char* name) {
        std::unique_ptr<CNewTrace> t(CreateMemoryTrace(*GetDataMemoryMgr(), Source(), index));
        ASSERT_NE(t, nullptr);
        t->SetName(name);
        view->InsertTrace(chart, -1, t, false);
    }
    // Memories are keyed by a 16-bit source id while the commands take an int; sourceId stays an
    // int so that tests can also pass numbers beyond that range.
    std::uint16_t Source() const { return static_cast<std::uint16_t>(sourceId); }

    std::vector<MemoryState> Memories() const {
        std::vector<int> indexes;
        GetDataMemoryMgr()->GetMemoryIndexes(Source(), indexes);
        std::vector<MemoryState> out;
        for (int i : indexes) {
            const CDataContainer* m = GetDataMemoryMgr()->GetMemory(Source(), i);
            // The memory must hold permittivity data with at least one value; at() throws on an
            // empty array.
            out.push_back(
                {i, m, m->refCount, m->GetData(CDataContainer::kPermittivityKey)->at(0).re});
        }
        return out;
    }
    // "index:e' ..." of the memories, then "trace id=first y" of every memory trace.
    std::string MemoryText() const {
        std::ostringstream s;
        for (const MemoryState& m : Memories())
            s << m.index << ":" << m.first << " ";
        s << "|";
        // Goes chart by chart, so ids need not ascend: trace 5 in chart 0 comes before trace 4 in
        // chart 1, giving "3=2 5=5 4=2".
        for (int c = 0; c < view->GetPlotCount(); ++c)
            for (int t = 0; t < view->GetPlot(c)->GetTraceCount(); ++t) {
                const CNewTrace* trace = view->GetPlot(c)->GetTrace(t);
                if (trace->GetType() == CNewTrace::kTypeMemory)
                    s << " " << trace->GetId() << "=" << trace->GetYValues().at(0);
            }
        return s.str();
    }
    // Counts the registry ids from 0 up to and including GetSize() that still have a container.
    // Tests compare the count before and after to find containers that were leaked or freed too
    // early.
    static int LiveContainers() {
        int n = 0;
        for (int id = 0; id <= GetDataContainerArray()->GetSize(); ++id)
            n += GetDataContainerArray()->GetAt(id) != nullptr ? 1 : 0;
        return n;
    }

    // Set by MakeMemories and not owned here; after a rebuild of the fixture it must be called
    // again before this is used.
    CDataContainer* source = nullptr;
    int sourceId = 0;
};

struct Case {
    const char* what;
    // Builds the command only when called, since the view and the source exist only after
    // MakeMemories. The history takes over the returned pointer.
    std::function<CQ7360RCommand*(CChartDocument&, int, CDataContainer*)> make;
    const char* name;
    const char* view;
    const char* memories;
};

const Case kCases[] = {
    {"new memory with its trace",
     [](CChartDocument& v, int id, CDataContainer* s) {
         // Indexes 1 and 2 are taken, so the memory becomes 3; its trace gets the next id, 6, and
         // shows 5, the source's current first value.
         return new CNewMemoryCommand(id, s, true, &v, "Mem 3");
     },
     "New Memory", "C0/S0[1 A*,3 M1,5 M2] C1/S1[2 B*,4 M1,6 Mem 3]",
     "1:2 2:5 3:5 | 3=2 5=5 4=2 6=5"},
    {"new memory without a trace and without a view",
     [](CChartDocument&, int id, CDataContainer* s) {
         return new CNewMemoryCommand(id, s, false, nullptr, "Mem 3");
     },
     "New Memory", "C0/S0[1 A*,3 M1,5 M2] C1/S1[2 B*,4 M1]", "1:2 2:5 3:5 | 3=2 5=5 4=2"},
    {"delete a memory shown in both charts",
     [](CChartDocument& v, int id, CDataContainer*) { return new CDeleteMemoryCommand(&v, id, 1); },
     "Delete Memory", "C0/S0[1 A*,5 M2] C1/S1[2 B*]", "2:5 | 5=5"},
    {"delete a memory shown once",
     [](CChartDocument& v, int id, CDataContainer*) { return new CDeleteMemoryCommand(&v, id, 2); },
     "Delete Memory", "C0/S0[1 A*,3 M1] C1/S1[2 B*,4 M1]", "1:2 | 3=2 4=2"},
    {"overwrite a memory with the current data",
     [](CChartDocument& v, int id, CDataContainer* s) {
         // Only values change: traces 3 and 4 both show memory 1 and go from 2 to 5, keeping their
         // ids, names and places.
         return new COverwriteMemoryCommand(&v, id, 1, s);
     },
     "Overwrite Memory", "C0/S0[1 A*,3 M1,5 M2] C1/S1[2 B*,4 M1]", "1:5 2:5 | 3=5 5=5 4=5"},
};

TEST_F(MemoryCommands, ExecuteUndoAndRedoOfEachCommand) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        MakeMemories();
        const ViewState beforeView = StateOf(*view);
        const std::vector<MemoryState> before = Memories();
        const std::string beforeText = MemoryText();

        CCommandHistory& history = GetCommandHistory();
        history.Execute(c.make(*view, sourceId, source));
        EXPECT_EQ(history.GetUndoName(), c.name);
        EXPECT_EQ(TextOf(*view), c.view);
        EXPECT_EQ(MemoryText(), c.memories);
        const ViewState doneView = StateOf(*view);
        const std::vector<MemoryState> done = Memories();

        // The second round shows that a redone command can be undone again and that redo brings
        // back the same objects as the first execution.
        for (int round = 0; round < 2; ++round) {
            history.Undo();
            EXPECT_EQ(StateOf(*view), beforeView);
            EXPECT_EQ(Memories(), before);
            EXPECT_EQ(MemoryText(), beforeText);
            history.Redo();
            EXPECT_EQ(StateOf(*view), doneView);
            EXPECT_EQ(Memories(), done);
            EXPECT_EQ(MemoryText(), c.memories);
        }
        // The framework sets the fixture up once per test, so the loop does it by hand. Ending on
        // SetUp leaves a live fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(MemoryCommands, NewMemoryTakesTheFirstFreeIndex) {
    MakeMemories();
    GetCommandHistory().Execute(new CDeleteMemoryCommand(view.get(), sourceId, 1));
    auto* added = new CNewMemoryCommand(sourceId, source, true, view.get(), "Again");
    GetCommandHistory().Execute(added);
    EXPECT_EQ(added->GetMemoryIndex(), 1);
    // The deletion freed trace ids 3 and 4 along with index 1. The new trace takes id 3 but stands
    // behind M2, hence 5=5 before 3=5.
    EXPECT_EQ(MemoryText(), "1:5 2:5 | 5=5 3=5");
    auto* third = new CNewMemoryCommand(sourceId, source, false, nullptr, "");
    GetCommandHistory().Execute(third);
    EXPECT_EQ(third->GetMemoryIndex(), 3);
}

// Whatever a command still holds when the history lets it go is freed with it, and nothing
// it gave back is freed twice.
TEST_F(MemoryCommands, ContainersHeldByCommandsAreFreedWithThem) {
    // The order matters: the expected counts below tell the new memory (0) and the deletion (1)
    // apart by index.
    const std::function<CQ7360RCommand*(CChartDocument&, int, CDataContainer*)> cases[] = {
        [](CChartDocument& v, int id, CDataContainer* s) {
            return new CNewMemoryCommand(id, s, true, &v, "Mem");
        },
        [](CChartDocument& v, int id, CDataContainer*) { return new CDeleteMemoryCommand(&v, id, 1); },
        [](CChartDocument& v, int id, CDataContainer* s) {
            return new COverwriteMemoryCommand(&v, id, 2, s);
        },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        for (bool undone : {false, true}) {
            MakeMemories();
            const int live = LiveContainers();
            const std::vector<MemoryState> before = Memories();
            GetCommandHistory().Execute(cases[i](*view, sourceId, source));
            if (undone)
                GetCommandHistory().Undo();
            GetCommandHistory().Clear();
            // An undone new memory and a done deletion leave one container fewer; the rest
            // leave the registry as it was.
            const int lost = (i == 1 && !undone) ? 1 : 0;
            // Both are relative to the count before Execute: a kept new memory gives live + 1, a
            // kept deletion live - 1. An overwrite gives live whether undone or not, as the
            // container it held goes with it.
            const int gained = (i == 0 && !undone) ? 1 : 0;
            EXPECT_EQ(LiveContainers(), live - lost + gained);
            // Destroying an undone command must not take along the memories that the undo gave
            // back.
            if (undone) {
                EXPECT_EQ(Memories(), before);
            }
            TearDown();
            SetUp();
        }
    }
}

// A memory that is not there (a free slot, another source, a number beyond the 16-bit source
// ids that would wrap onto this one) is left alone, and so is everything else.
TEST_F(MemoryCommands, MissingMemoriesLeaveEverythingAlone) {
    const std::function<CQ7360RCommand*(CChartDocument&, int, CDataContainer*)> cases[] = {
        [](CChartDocument& v, int id, CDataContainer*) { return new CDeleteMemoryCommand(&v, id, 9); },
        [](CChartDocument& v, int id, CDataContainer*) {
            return new CDeleteMemoryCommand(&v, id + 1, 1);
        },
        [](CChartDocument& v, int id, CDataContainer*) {
            // Cut to 16 bits this is id again, as 65537 becomes 1, so a command that narrows
            // before it checks would delete the real memory 1.
            return new CDeleteMemoryCommand(&v, id + 0x10000, 1);
        },
        [](CChartDocument& v, int id, CDataContainer* s) {
            return new COverwriteMemoryCommand(&v, id, 3, s);
        },
        [](CChartDocument& v, int id, CDataContainer* s) {
            return new COverwriteMemoryCommand(&v, id + 0x10000, 1, s);
        },
        [](CChartDocument& v, int id, CDataContainer*) {
            // Memory 1 does exist here; only the data to copy is missing.
            return new COverwriteMemoryCommand(&v, id, 1, nullptr);
        },
        [](CChartDocument& v, int id, CDataContainer*) {
            return new CNewMemoryCommand(id, nullptr, true, &v, "M");
        },
        [](CChartDocument& v, int id, CDataContainer* s) {
            // A negative number wraps onto id in the same way, and with valid data passed the id
            // alone has to stop the command.
            return new CNewMemoryCommand(id - 0x10000, s, true, &v, "M");
        },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        MakeMemories();
        const ViewState view0 = StateOf(*view);
        const std::vector<MemoryState> memories0 = Memories();
        const int live = LiveContainers();
        GetCommandHistory().Execute(cases[i](*view, sourceId, source));
        // Undo and redo must do nothing either: an undo that assumed the execution had worked
        // could remove or restore something that was never touched.
        GetCommandHistory().Undo();
        GetCommandHistory().Redo();
        EXPECT_EQ(StateOf(*view), view0);
        EXPECT_EQ(Memories(), memories0);
        EXPECT_EQ(MemoryText(), "1:2 2:5 | 3=2 5=5 4=2");
        GetCommandHistory().Clear();
        // Checked after Clear, so a container that a command made without being able to use it
        // would show up here.
        EXPECT_EQ(LiveContainers(), live);
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace velloran::chart::test
