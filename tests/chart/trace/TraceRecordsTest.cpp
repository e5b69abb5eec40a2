// Stored forms of the trace, its pen and the screen-trace registry, against records written
// by hand; damaged records raise the archive error and change nothing.
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/archive/ArchiveException.h"
#include "model/format/DisplayFormat.h"
#include "tests/chart/support/RecordBytes.h"
#include "tests/chart/trace/TraceFixture.h"

#include <gtest/gtest.h>

namespace {

// The display format record: schema, scale record, units, log flags, count.
RecordBytes& DisplayFormatRecord(RecordBytes& r, double x0, double x1, double y0, double y1,
                                 const std::string& xu, const std::string& yu, int count) {
    // The second 1 opens the nested scale record, whose x limits come before the y limits. The
    // last number is the count that GetRefCount returns after loading.
    r.I32(1).I32(1).D(x0).D(x1).D(y0).D(y1).S(xu).S(yu).B(0).B(0).I32(count);
    return r;
}

// The three flags between on and active stay false in these tests. The index repeats the slot
// number that the trace record writes just before, so a damaged file can hold a wrong value in
// either place.
RecordBytes& MarkerRecord(RecordBytes& r, int index, double position, bool on, bool active) {
    r.I32(1).I32(index).D(position).B(on).B(0).B(0).B(0).B(active);
    return r;
}

// Save and Read run the same Serialize, and the archive decides the direction: built on a vector
// it writes, built on a pointer and a length it reads. The maths manager is built on the registry
// and so is declared after it.
class TraceRecords : public ::testing::Test {
protected:
    CDataContainerMgr registry;
    CTraceMathMgr maths{&registry};
    CDataContainer* container = MakeContainer(registry, 22, {1e9, 2e9}, {{0.5, 0.5}, {0.25, 0.25}});

    std::vector<std::uint8_t> Save(CNewTrace& t) {
        std::vector<std::uint8_t> out;
        CArchive ar(out);
        t.Serialize(ar, registry, maths);
        // The archive is still alive when out is returned, so bytes it holds back have to be
        // pushed out now.
        ar.Flush();
        return out;
    }
    void Read(CNewTrace& t, const std::vector<std::uint8_t>& bytes) {
        CArchive ar(bytes.data(), bytes.size());
        t.Serialize(ar, registry, maths);
    }

    // A data trace on the container in "Log Mag" with marker 2 on and active.
    RecordBytes Expected() {
        RecordBytes r;
        // After the schema and the name come data kind 2, trace type 1, number 3 and id 4.
        r.I32(1).S("S21").I32(2).I32(1).I32(3).I32(4);
        // The source is stored as its registry id, not as points, so the container must be in the
        // registry before the trace is loaded. A trace of type 0 has no such field.
        r.I32(container->registryId);
        // The colour has red in its lowest byte: (0, 128, 255) gives 0x00FF8000. The last number
        // is the use count.
        r.I32(1).I32(5).I32(2).I32(0x00FF8000).I32(0).I32(1); // attribute
        r.I32(9);                                             // plot format
        // One stored display format, keyed by its format number, which is written with W and not
        // I32.
        r.I32(1).W(9);
        DisplayFormatRecord(r, 1e9, 2e9, -50, 50, "Hz", "dB", 1);
        r.B(1).B(1);      // active, shown
        r.I32(10).I32(1); // slots, markers present
        r.I32(2);
        MarkerRecord(r, 2, 1.5e9, true, true);
        return r;
    }
};

TEST_F(TraceRecords, DataTraceRecordIsByteExact) {
    auto t = MakeDataTrace(container, 9);
    t->SetName("S21");
    t->SetNumber(3);
    t->SetId(4);
    t->GetDisplayFormat(); // shown once in "Log Mag"
    t->SetAttribute(CTraceAttribute(5, 2, MakeColour(0, 128, 255), 0));
    t->GetMarker(2)->SetOn(true);
    t->GetMarker(2)->SetPosition(1.5e9);
    t->GetMarker(2)->SetActive(true);
    t->SetActive(true);
    t->SetShown(true);
    // The attribute's use count is 1 in the fixture.
    CTraceAttribute a = t->GetAttribute();
    // The use count starts at 0, and this raises it to the 1 that ends the attribute in the
    // expected record. The change is made on a copy, so it has to be set back.
    a.AddUse();
    t->SetAttribute(a);
    EXPECT_EQ(Save(*t), Expected().b);
}

// The loaded trace releases its container when it is destroyed although loading took no reference.
// The test therefore raises the count from 1 to 2 at the end, which leaves the fixture's own
// reference in place.
TEST_F(TraceRecords, LoadingKeepsNumberIdScalesPenAndMarkers) {
    CNewTrace t;
    Read(t, Expected().b);
    EXPECT_EQ(t.GetName(), "S21");
    EXPECT_EQ(t.GetNumber(), 3);
    EXPECT_EQ(t.GetId(), 4);
    EXPECT_EQ(t.GetDataContainer(), container);
    EXPECT_EQ(container->refCount, 1); // bound without a further reference
    EXPECT_EQ(t.GetPlotFormat(), 9);
    ASSERT_NE(t.FindDisplayFormat(9), nullptr);
    EXPECT_EQ(t.FindDisplayFormat(9)->GetRefCount(), 1);
    EXPECT_EQ(t.FindDisplayFormat(9)->GetYUnit(), "dB");
    EXPECT_EQ(t.GetAttribute().colour, MakeColour(0, 128, 255));
    EXPECT_EQ(t.GetActiveMarkerIndex(), 2);
    EXPECT_EQ(t.GetMarker(2)->GetPosition(), 1.5e9);
    EXPECT_TRUE(t.GetXValues().empty()); // no values until a chart takes it
    // Saving again must give the same bytes, which also covers the fields not compared above.
    EXPECT_EQ(Save(t), Expected().b);
    container->AddRef(); // the loaded binding stands for a stored reference
}

// Each record is read into a trace that already has a name, a format, points and a marker. A
// reader that assigned fields while still parsing would leave some of them changed.
TEST_F(TraceRecords, DamagedRecordsRaiseTheArchiveErrorAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(RecordBytes&)> build;
    };
    // A well-formed rest of the record from the attribute on, with no display formats and no
    // markers. It leaves the source id as the one thing wrong, so the error cannot come from
    // running out of bytes.
    const auto tail = [this](RecordBytes& r) {
        r.I32(1).I32(5).I32(2).I32(0).I32(0).I32(1).I32(9).I32(0).B(0).B(0).I32(10).I32(0);
        (void)this;
    };
    const std::vector<Case> cases{
        {"schema 2", [](RecordBytes& r) { r.I32(2).S("x"); }},
        {"unknown container",
         [&](RecordBytes& r) {
             // Type 1 takes a container id, and the registry has no container 77.
             r.I32(1).S("x").I32(2).I32(1).I32(3).I32(4).I32(77);
             tail(r);
         }},
        {"unknown math id",
         [&](RecordBytes& r) {
             // Type 3 takes its source from the maths manager, which is empty here.
             r.I32(1).S("x").I32(2).I32(3).I32(3).I32(4).I32(0);
             tail(r);
         }},
        {"marker slot 10",
         [&](RecordBytes& r) {
             // Type 0 has no source field, so the attribute follows the id directly.
             r.I32(1).S("x").I32(2).I32(0).I32(3).I32(4);
             r.I32(1).I32(5).I32(2).I32(0).I32(0).I32(1).I32(9).I32(0).B(0).B(0);
             // One marker for slot 10, just past the last slot, 9.
             r.I32(10).I32(1).I32(10);
             MarkerRecord(r, 10, 1e9, true, false);
         }},
        {"marker record index 12",
         [&](RecordBytes& r) {
             r.I32(1).S("x").I32(2).I32(0).I32(3).I32(4);
             r.I32(1).I32(5).I32(2).I32(0).I32(0).I32(1).I32(9).I32(0).B(0).B(0);
             // Slot 3 is valid, but the marker record inside it says 12.
             r.I32(10).I32(1).I32(3);
             MarkerRecord(r, 12, 1e9, true, false);
         }},
        {"marker count beyond the stream",
         [&](RecordBytes& r) {
             r.I32(1).S("x").I32(2).I32(0).I32(3).I32(4);
             r.I32(1).I32(5).I32(2).I32(0).I32(0).I32(1).I32(9).I32(0).B(0).B(0);
             // Nine markers would fit into ten slots, but no bytes follow the count.
             r.I32(10).I32(9);
         }},
        {"display format count beyond the stream",
         [&](RecordBytes& r) {
             r.I32(1).S("x").I32(2).I32(0).I32(3).I32(4);
             // The count announces 100000 entries and the record ends right there.
             r.I32(1).I32(5).I32(2).I32(0).I32(0).I32(1).I32(9).I32(100000);
         }},
        {"cut short", [&](RecordBytes& r) { r.I32(1).S("x").I32(2); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Format 17 differs from the 9 in the damaged records, so a format taken over from one
        // would show.
        auto t = MakeDataTrace(container, 17);
        t->SetName("kept");
        t->TurnMarkerOn(1, 1.5e9, false, false);
        RecordBytes r;
        k.build(r);
        EXPECT_THROW(Read(*t, r.b), CArchiveException);
        EXPECT_EQ(t->GetName(), "kept");
        EXPECT_EQ(t->GetPlotFormat(), 17);
        EXPECT_EQ(t->GetDataContainer(), container);
        EXPECT_EQ(t->GetMarker(1)->GetPosition(), 1.5e9);
        EXPECT_EQ(t->GetYValues().size(), 2u);
    }
}

// The record holds the constructor's four values in their order, then the use count, here 2 after
// two AddUse calls. The rejected record differs from the accepted one only in its schema.
TEST(TraceAttributeRecord, IsByteExactAndRejectsOtherSchemas) {
    CTraceAttribute a(7, 3, MakeColour(64, 0, 0), 2);
    a.AddUse();
    a.AddUse();
    RecordBytes r;
    r.I32(1).I32(7).I32(3).I32(64).I32(2).I32(2);
    EXPECT_EQ(Store(a), r.b);
    CTraceAttribute back;
    Load(back, r.b);
    EXPECT_EQ(back, a);
    RecordBytes bad;
    bad.I32(2).I32(7).I32(3).I32(64).I32(2).I32(2);
    EXPECT_THROW(Load(back, bad.b), CArchiveException);
    EXPECT_EQ(back, a);
}

// The trace registry is declared last and so destroyed first, while the containers and maths its
// loaded traces refer to still exist.
class RegistryRecords : public ::testing::Test {
protected:
    CDataContainerMgr registry;
    CTraceMathMgr maths{&registry};
    CScreenTraceMgr traces;

    std::vector<std::uint8_t> Save() {
        std::vector<std::uint8_t> out;
        CArchive ar(out);
        traces.Serialize(ar, registry, maths);
        ar.Flush();
        return out;
    }
    void Read(const std::vector<std::uint8_t>& bytes) {
        CArchive ar(bytes.data(), bytes.size());
        traces.Serialize(ar, registry, maths);
    }
    // A bare trace of type 0 with the given id and number.
    static void BareTrace(RecordBytes& r, int id, int number) {
        // The record has the number before the id, the reverse of the parameters. The kind and
        // type are 0, so no source id follows.
        r.I32(1).S("").I32(0).I32(0).I32(number).I32(id);
        // These are the values of a newly made trace: an attribute starting with -1, format 0, no
        // display formats, neither active nor shown, and ten empty slots.
        r.I32(1).I32(-1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).B(0).B(0).I32(10).I32(0);
    }
};

TEST_F(RegistryRecords, RegistryRecordIsByteExact) {
    CNewTrace a, b;
    traces.Register(&a); // id 1, number 1
    traces.Register(&b); // id 2, number 2
    traces.Unregister(1);
    RecordBytes r;
    // The id table keeps size 3 for ids 0 to 2 although only trace 2 is left. Then come the count
    // of traces and, for each, its id and its record.
    r.I32(1).I32(3).I32(1).I32(2);
    BareTrace(r, 2, 2);
    // The number table follows: size 3, one entry, and number 2 leading to id 2.
    r.I32(3).I32(1).I32(2).I32(2);
    EXPECT_EQ(Save(), r.b);
}

TEST_F(RegistryRecords, LoadingRebuildsBothTablesAndNumbersUnnumberedTraces) {
    RecordBytes r;
    r.I32(1).I32(4).I32(2);
    r.I32(1);
    BareTrace(r, 1, 2);
    r.I32(3);
    BareTrace(r, 3, -1);
    // Only number 2 is in the table, leading to id 1. Trace 3 was stored with -1 and gets a number
    // during loading.
    r.I32(3).I32(1).I32(2).I32(1);
    Read(r.b);
    ASSERT_NE(traces.GetTrace(1), nullptr);
    ASSERT_NE(traces.GetTrace(3), nullptr);
    EXPECT_EQ(traces.GetTrace(2), nullptr);
    EXPECT_EQ(traces.GetTrace(1)->GetNumber(), 2);
    EXPECT_EQ(traces.GetTrace(3)->GetNumber(), 1); // the lowest free number
    EXPECT_EQ(traces.GetTraceByNumber(2), traces.GetTrace(1));
    // Taking a trace passes its ownership to the caller but leaves it in the tables, so GetTrace
    // still finds it. A second take has nothing left to give.
    auto taken = traces.TakeLoadedTrace(3);
    EXPECT_EQ(taken.get(), traces.GetTrace(3));
    EXPECT_EQ(traces.TakeLoadedTrace(3), nullptr);
}

TEST_F(RegistryRecords, DamagedRegistryRecordsLeaveTheRegistryAsItWas) {
    struct Case {
        const char* what;
        std::function<void(RecordBytes&)> build;
    };
    const std::vector<Case> cases{
        {"schema 2", [](RecordBytes& r) { r.I32(2); }},
        {"id beyond the table",
         [](RecordBytes& r) {
             // A table of size 2 covers ids 0 and 1, so 5 lies outside it.
             r.I32(1).I32(2).I32(1).I32(5);
             BareTrace(r, 5, 1);
             r.I32(0).I32(0);
         }},
        {"id 0",
         [](RecordBytes& r) {
             // Ids start at 1, so slot 0 of the table must stay empty.
             r.I32(1).I32(2).I32(1).I32(0);
             BareTrace(r, 0, 1);
             r.I32(0).I32(0);
         }},
        {"number naming an empty id",
         [](RecordBytes& r) {
             r.I32(1).I32(2).I32(1).I32(1);
             BareTrace(r, 1, 1);
             // Number 1 leads to id 3, which no trace in this record has.
             r.I32(2).I32(1).I32(1).I32(3);
         }},
        {"trace count beyond the stream", [](RecordBytes& r) { r.I32(1).I32(2).I32(500); }},
        {"negative table size", [](RecordBytes& r) { r.I32(1).I32(-2).I32(0); }},
    };
    CNewTrace kept;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Clearing first gives the kept trace id 1 and a table of size 2 again in each case, which
        // the checks below rely on.
        traces.RemoveAll();
        traces.Register(&kept);
        RecordBytes r;
        k.build(r);
        EXPECT_THROW(Read(r.b), CArchiveException);
        EXPECT_EQ(traces.GetTrace(1), &kept);
        EXPECT_EQ(traces.GetIdTableSize(), 2);
    }
}

TEST_F(RegistryRecords, LoadedTracesRaiseDamagedCountsOfTheirSourcesToTheirHolders) {
    // The sources' stored counts are below the traces that name them.
    CDataContainer* shared = registry.Create();
    // Two traces will name this container, so a count of 1 is too low: the first trace to go would
    // free it while the other still uses it.
    shared->refCount = 1;
    CTraceMathInfo* equation = maths.Create(); // count 0
    // Laid out like BareTrace, but with kind 2 and a source id after the trace id. The id serves
    // as the number too.
    auto sourced = [](RecordBytes& r, int id, int type, int sourceId) {
        r.I32(1).S("").I32(2).I32(type).I32(id).I32(id).I32(sourceId);
        r.I32(1).I32(-1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).B(0).B(0).I32(10).I32(0);
    };
    RecordBytes r;
    r.I32(1).I32(4).I32(3);
    r.I32(1);
    sourced(r, 1, CNewTrace::kTypeData, shared->registryId);
    r.I32(2);
    sourced(r, 2, CNewTrace::kTypeMemory, shared->registryId);
    r.I32(3);
    sourced(r, 3, CNewTrace::kTypeMath, equation->GetId());
    // The number table has size 4 and three entries, each number leading to the equal id.
    r.I32(4).I32(3).I32(1).I32(1).I32(2).I32(2).I32(3).I32(3);
    Read(r.b);
    // The count is raised to the number of holders, not increased by it, which would give 3.
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(equation->GetRefCount(), 1);
    // Each trace that goes releases once; the last one frees the source, never an earlier one.
    const int sharedId = shared->registryId;
    // The ids are copied now because both objects are gone by the time of the last checks.
    const int equationId = equation->GetId();
    for (int id : {1, 2, 3}) {
        // Unregister clears the table entries, yet the loaded trace stays owned until it is taken.
        // The reset then destroys it and releases its source.
        traces.Unregister(id);
        traces.TakeLoadedTrace(id).reset();
        // Trace 1 lowers the count from 2 to 1 and the container stays. Trace 2 lowers it to 0 and
        // the container goes, so it is also missing after trace 3.
        EXPECT_EQ(registry.GetAt(sharedId) != nullptr, id == 1) << "after trace " << id;
    }
    EXPECT_EQ(maths.Get(equationId), nullptr);
}

} // namespace
