/*
 * Exercises the container registry, the list of current measurements and the numbered memories,
 * first one by one and then together through an archive. The registry gives containers their ids
 * and drops one when its count reaches zero; the other two managers are built on a registry
 * pointer and hold references to containers in it. Managers saves and loads the three in one fixed
 * order, registry first, because the later records name containers by registry id. Records writes
 * the same layout by hand, so the loaders can be given ids, counts and slot numbers that
 * contradict each other.
 */
#include "model/archive/Archive.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"

#include <gtest/gtest.h>

namespace {

// An id is a position in the registry's table. Create registers a container without taking a
// reference, which is why the first AddRef returns 1, and the Release that reaches zero also
// empties the slot.
TEST(DataContainerMgr, LowestFreeSlotAndReleaseAtZero) {
    CDataContainerMgr reg;
    CDataContainer* a = reg.Create();
    CDataContainer* b = reg.Create();
    CDataContainer* c = reg.Create();
    EXPECT_EQ(a->registryId, 0);
    EXPECT_EQ(b->registryId, 1);
    EXPECT_EQ(c->registryId, 2);
    EXPECT_EQ(b->owner, &reg);
    EXPECT_EQ(b->AddRef(), 1);
    EXPECT_EQ(b->AddRef(), 2);
    EXPECT_EQ(b->Release(), 1);
    EXPECT_EQ(reg.GetAt(1), b);
    EXPECT_EQ(b->Release(), 0); // b is gone
    EXPECT_EQ(reg.GetAt(1), nullptr);
    // Slot 1 lies empty between 0 and 2, so the new container gets id 1 and not 3.
    CDataContainer* d = reg.Create();
    EXPECT_EQ(d->registryId, 1);
    EXPECT_EQ(reg.GetAt(1), d);
    EXPECT_EQ(reg.GetAt(-1), nullptr);
    EXPECT_EQ(reg.GetAt(3), nullptr);
    EXPECT_EQ(reg.Remove(3), nullptr);
    // Remove unregisters the container and hands it back without deleting it, so c can be added
    // again below. Its old slot 2 is then the lowest free one.
    EXPECT_EQ(reg.Remove(2), c);
    EXPECT_EQ(reg.GetAt(2), nullptr);
    EXPECT_EQ(reg.Add(c), 2);
    // Slots 0 to 2 are occupied again, so the table has to grow by one.
    EXPECT_EQ(reg.Create()->registryId, 3);
    reg.DeleteAll();
    EXPECT_EQ(reg.GetSize(), 0);
}

// The container lives on the stack and has no registry, so a delete at count zero would be
// undefined behaviour. Deletion has to depend on being registered, not on the count alone.
TEST(DataContainerMgr, AnUnregisteredContainerIsNeverDeletedByRelease) {
    CDataContainer temporary;
    temporary.AddRef();
    EXPECT_EQ(temporary.Release(), 0);
    temporary.type = 21; // still alive
    EXPECT_EQ(temporary.type, 21);
}

TEST(DataContainerMgr, GlobalAccessorsAreSingletons) {
    EXPECT_NE(GetDataContainerArray(), nullptr);
    EXPECT_EQ(GetDataContainerArray(), GetDataContainerArray());
    EXPECT_EQ(GetActiveMeasMgr(), GetActiveMeasMgr());
    EXPECT_EQ(GetDataMemoryMgr(), GetDataMemoryMgr());
    CDataContainer* c = GetActiveMeasMgr()->GetContainer(21, CMeasDataId(1, 5));
    // The global measurement list creates its containers in the global registry, so an id from one
    // can be looked up in the other.
    EXPECT_EQ(GetDataContainerArray()->GetAt(c->registryId), c);
    // These objects are shared by the whole process. The test empties them before it ends, or the
    // container made above would still be there for another test that uses them.
    GetDataContainerArray()->DeleteAll();
    GetActiveMeasMgr()->RemoveAll();
    GetDataMemoryMgr()->RemoveAll();
}

TEST(ActiveMeasMgr, FindOrCreateByTypeAndIdentifier) {
    CDataContainerMgr reg;
    CActiveMeasMgr active(&reg);
    // The first number is the setup that RemoveSetup selects by further down. Ports belong to the
    // identifier but take no part in the lookup.
    CMeasDataId ch2(2, 5);
    ch2.ports = CPortPair(3, 4);
    EXPECT_FALSE(active.HasData(21, ch2));
    // Type 8 reports data although no container has been created, whereas type 21 needs a
    // container that has frequencies.
    EXPECT_TRUE(active.HasData(8, CMeasDataId(2, 0)));
    EXPECT_TRUE(active.HasData(8, CMeasDataId(7, 2)));
    CDataContainer* a = active.GetContainer(21, ch2);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(a->type, 21);
    EXPECT_EQ(a->id.ports.port1, 3) << "the whole identifier is kept";
    // Same type, setup and second number but default ports: the lookup returns the existing
    // container and takes no further reference.
    CMeasDataId otherPorts(2, 5);
    EXPECT_EQ(active.GetContainer(21, otherPorts), a);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_FALSE(active.HasData(21, ch2)) << "no frequency yet";
    a->SetFrequencies(std::vector<double>{1e9});
    EXPECT_TRUE(active.HasData(21, ch2));
    EXPECT_FALSE(active.HasData(22, ch2));
    CDataContainer* b = active.GetContainer(21, CMeasDataId(3, 5));
    EXPECT_NE(a, b);
    CDataContainer* c = active.GetContainer(22, CMeasDataId(2, 5));
    EXPECT_NE(a, c);
    ASSERT_EQ(active.GetList().size(), 3u);

    // RemoveSetup moves the entries of setup 2 into the vector in list order. The list's reference
    // goes with them, so the count stays 1 and whoever holds the vector now owns that reference.
    std::vector<CDataContainer*> removed;
    active.RemoveSetup(2, removed);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], a);
    EXPECT_EQ(removed[1], c);
    EXPECT_EQ(a->refCount, 1) << "kept for undo, not released";
    ASSERT_EQ(active.GetList().size(), 1u);
    // AddContainers takes a reference of its own on top of the one kept with the vector, hence 1
    // becomes 2.
    active.AddContainers(removed);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(active.GetList().size(), 3u);
    active.RemoveAll();
    EXPECT_TRUE(active.GetList().empty());
    // The container is read after the list was emptied, so it has to outlive RemoveAll; its count
    // was 2 going in.
    EXPECT_EQ(reg.GetAt(a->registryId), a);
}

TEST(DataMemoryMgr, SlotsFromOneUpward) {
    CDataContainerMgr reg;
    CDataMemoryMgr mem(&reg);
    CDataContainer* src = reg.Create();
    src->type = 21;
    src->SetFrequencies(std::vector<double>{1, 2});
    src->SetData(21, {{1, 0}, {2, 0}});
    // A source without memories still yields a list of one entry, the unused slot 0. That is why
    // the first AddMemory returns 1.
    EXPECT_EQ(mem.GetMemoryList(5).size(), 1u);
    EXPECT_EQ(mem.AddMemory(5, src), 1);
    EXPECT_EQ(mem.AddMemory(5, src), 2);
    EXPECT_EQ(mem.AddMemory(5, src), 3);
    // A memory is a copy with its own registry id, and the slot holds the one reference to it.
    // Later changes to src do not belong in it.
    CDataContainer* m1 = mem.GetMemory(5, 1);
    ASSERT_NE(m1, nullptr);
    EXPECT_NE(m1, src);
    EXPECT_EQ(m1->refCount, 1);
    EXPECT_EQ(m1->type, 21);
    EXPECT_EQ(reg.GetAt(m1->registryId), m1);

    // Given an out pointer, TakeMemory passes the slot's reference to the caller, so the count
    // stays 1. The slot is left empty instead of being closed up, and memory 3 keeps its number.
    CDataContainer* taken = nullptr;
    mem.TakeMemory(5, 2, &taken);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->refCount, 1);
    std::vector<int> idx;
    mem.GetMemoryIndexes(5, idx);
    EXPECT_EQ(idx, (std::vector<int>{1, 3}));
    EXPECT_EQ(mem.AddMemory(5, src), 2) << "the lowest free slot is filled";
    mem.GetMemoryIndexes(5, idx);
    EXPECT_EQ(idx, (std::vector<int>{1, 2, 3}));

    // Restoring fails with 0 on an occupied slot, on slot 0 and on an index past the end. A null
    // container counts as success even though slot 2 is occupied here.
    EXPECT_EQ(mem.RestoreMemory(5, 2, taken), 0) << "slot taken";
    EXPECT_EQ(mem.RestoreMemory(5, 0, taken), 0);
    EXPECT_EQ(mem.RestoreMemory(5, 9, taken), 0);
    EXPECT_EQ(mem.RestoreMemory(5, 2, nullptr), 1);
    mem.TakeMemory(5, 2, nullptr); // released: the copy is deleted
    mem.GetMemoryIndexes(5, idx);
    EXPECT_EQ(idx, (std::vector<int>{1, 3}));
    // A successful restore adds a reference for the slot, 1 to 2. The caller still owns the one it
    // got from TakeMemory and gives it up two lines below.
    EXPECT_EQ(mem.RestoreMemory(5, 2, taken), 1);
    EXPECT_EQ(taken->refCount, 2);
    taken->Release();

    // The pointer starts as src so that a null afterwards proves TakeMemory wrote it, both for
    // slot 0 and for source 7, which has no memories.
    CDataContainer* out = src;
    mem.TakeMemory(5, 0, &out);
    EXPECT_EQ(out, nullptr);
    out = src;
    mem.TakeMemory(7, 1, &out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(mem.GetMemory(5, 0), nullptr);
    EXPECT_EQ(mem.GetMemory(5, 4), nullptr);

    // This container is a local outside the registry, so the slot must receive its contents. The
    // replaced memory comes back through old with its values intact and its count still 1, now the
    // caller's to release.
    CDataContainer update;
    update.type = 21;
    update.SetFrequencies(std::vector<double>{1, 2});
    update.SetData(21, {{9, 9}, {8, 8}});
    CDataContainer* old = nullptr;
    mem.OverwriteMemory(5, 3, &update, &old);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ((*old->GetData(21))[0].re, 1);
    EXPECT_EQ(old->refCount, 1);
    EXPECT_EQ((*mem.GetMemory(5, 3)->GetData(21))[0].re, 9);
    CDataContainer* none = nullptr;
    // Slot 0 and an index beyond the list are ignored, and nothing is passed back for them.
    mem.OverwriteMemory(5, 0, &update, &none);
    mem.OverwriteMemory(5, 8, &update, &none);
    EXPECT_EQ(none, nullptr);
}

// Writes the three managers as the chart view does and loads them into fresh ones.
struct Managers {
    // The registry is declared first because the other two take its address, and members are
    // destroyed in reverse order, so it also outlives them.
    CDataContainerMgr reg;
    CActiveMeasMgr active{&reg};
    CDataMemoryMgr mem{&reg};

    std::vector<std::uint8_t> Save() {
        std::vector<std::uint8_t> bytes;
        CArchive ar(bytes);
        reg.Serialize(ar);
        active.Serialize(ar);
        mem.Serialize(ar);
        // The archive may still hold bytes in its buffer. Its destructor would run after the
        // return value is set up, so the flush has to come first.
        ar.Flush();
        return bytes;
    }
    // Reads in the order Save writes. The registry must be filled before the other two can turn
    // stored ids into containers.
    void Load(const std::vector<std::uint8_t>& bytes) {
        CArchive ar(bytes.data(), bytes.size());
        reg.Serialize(ar);
        active.Serialize(ar);
        mem.Serialize(ar);
    }
};

TEST(DataManagers, ArchiveRoundTripKeepsSlotsAndCounts) {
    Managers a;
    for (int i = 0; i < 5; ++i)
        a.reg.Create();
    // Remove gives up the registry's hold, so the test deletes the container itself. The table
    // keeps its length of 5 even with its last slot empty.
    delete a.reg.Remove(0);
    delete a.reg.Remove(2);
    delete a.reg.Remove(4);
    ASSERT_EQ(a.reg.GetSize(), 5);
    CDataContainer* s1 = a.reg.GetAt(1);
    CDataContainer* s3 = a.reg.GetAt(3);
    s1->type = 21;
    s3->type = 8;
    Managers b;
    b.Load(a.Save());
    EXPECT_EQ(b.reg.GetSize(), 5);
    for (int id : {0, 2, 4})
        EXPECT_EQ(b.reg.GetAt(id), nullptr) << id;
    ASSERT_NE(b.reg.GetAt(1), nullptr);
    ASSERT_NE(b.reg.GetAt(3), nullptr);
    EXPECT_EQ(b.reg.GetAt(1)->type, 21);
    EXPECT_EQ(b.reg.GetAt(3)->type, 8);
    // The owner pointer cannot come from the file; it has to be set to the registry that did the
    // loading.
    EXPECT_EQ(b.reg.GetAt(3)->owner, &b.reg);

    Managers c;
    CDataContainer* m = c.active.GetContainer(21, CMeasDataId(1, 5));
    m->SetFrequencies(std::vector<double>{1e9, 2e9});
    m->SetData(21, {{1, 2}, {3, 4}});
    // The list holds one reference and this adds a second. After loading, the stored count of 2 is
    // kept, although the list is the one visible holder.
    m->AddRef(); // a trace holds it too
    c.active.GetContainer(8, CMeasDataId(1, 0));
    c.mem.AddMemory(static_cast<std::uint16_t>(m->registryId), m);
    c.mem.AddMemory(static_cast<std::uint16_t>(m->registryId), m);
    // Slot 1 is emptied before saving, so the file holds a gap: memory 2 must come back as number
    // 2, and the taken copy must come back with no list naming it.
    CDataContainer* gone = nullptr;
    c.mem.TakeMemory(static_cast<std::uint16_t>(m->registryId), 1, &gone);
    Managers d;
    d.Load(c.Save());
    ASSERT_EQ(d.active.GetList().size(), 2u);
    CDataContainer* m2 = d.active.GetList()[0];
    EXPECT_EQ(m2->registryId, m->registryId);
    EXPECT_EQ(m2->refCount, 2);
    EXPECT_EQ((*m2->GetData(21))[1].im, 4);
    std::vector<int> idx;
    d.mem.GetMemoryIndexes(static_cast<std::uint16_t>(m->registryId), idx);
    EXPECT_EQ(idx, std::vector<int>{2});
    CDataContainer* mem2 = d.mem.GetMemory(static_cast<std::uint16_t>(m->registryId), 2);
    ASSERT_NE(mem2, nullptr);
    EXPECT_EQ(mem2->refCount, 1);
    EXPECT_EQ(d.reg.GetAt(gone->registryId)->refCount, 1) << "held by an undo step when saved";
    // The memory's own reference ends it when released.
    const int memId = mem2->registryId;
    d.mem.TakeMemory(static_cast<std::uint16_t>(m->registryId), 2, nullptr);
    EXPECT_EQ(d.reg.GetAt(memId), nullptr);
}

// Records assembled by hand, to feed the loaders what a damaged or hostile file holds.
struct Records {
    std::vector<std::uint8_t> b;
    // Writes the low byte first, so 0x10000 becomes 00 00 01 00. Converting to unsigned before the
    // shift keeps a negative value such as -1 well defined, as four FF bytes.
    void I32(std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    }
    void W(std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // The fields must stand in exactly the order the registry loader reads them, or each later
    // value would be taken for another. Just the id and the count vary, since those are what the
    // cases corrupt.
    void Container(int registryId, int refCount) {
        I32(2);
        I32(2);
        I32(-1);
        I32(-1);
        I32(5);
        I32(1); // id
        I32(21);
        I32(0); // 32-bit time
        I32(registryId);
        I32(refCount);
        I32(0); // no arrays
        W(0);   // no frequencies
        b.push_back(1);
    }
    // Schema number, table length, number of records, then the records. The table length is passed
    // separately from the records so that the two can disagree.
    void Registry(int slots, std::initializer_list<std::pair<int, int>> records) {
        I32(1);
        I32(slots);
        I32(static_cast<std::int32_t>(records.size()));
        for (auto [id, count] : records)
            Container(id, count);
    }
    void Active(std::initializer_list<int> ids) {
        I32(1);
        I32(static_cast<std::int32_t>(ids.size()));
        for (int id : ids)
            I32(id);
    }
    // The first 1 is the schema and the second the number of sources. After the source come its
    // slot count, including unused slot 0, the number of used slots, and an index and container id
    // for each of them.
    void Memories(std::uint16_t source, int slots,
                  std::initializer_list<std::pair<int, int>> used) {
        I32(1);
        I32(1);
        W(source);
        I32(slots);
        I32(static_cast<std::int32_t>(used.size()));
        for (auto [index, id] : used) {
            I32(index);
            I32(id);
        }
    }
};

TEST(DataManagers, LoadingRefusesWhatWouldLeaveDanglingOrDoublyOwnedContainers) {
    struct Case {
        const char* what;
        Records r;
    };
    std::vector<Case> cases;
    // Each builder fills a fresh Records, so a case states just the bytes that matter and cannot
    // inherit anything from the one before it.
    auto add = [&](const char* what, auto build) {
        Case c{what, {}};
        build(c.r);
        cases.push_back(std::move(c));
    };
    // Two slots allow the ids 0 and 1, so 2 is the first one out of range.
    add("registry id beyond the slots", [](Records& r) { r.Registry(2, {{2, 1}}); });
    add("negative registry id", [](Records& r) { r.Registry(2, {{-1, 1}}); });
    add("two records for one slot", [](Records& r) { r.Registry(3, {{1, 1}, {1, 1}}); });
    add("more used than slots", [](Records& r) { r.Registry(1, {{0, 1}, {1, 1}}); });
    // Counts no document reaches, which would otherwise be allocated before anything is read.
    add("registry slots beyond any document", [](Records& r) { r.Registry(1 << 30, {{0, 1}}); });
    // Forty sources claim 65536 slots each, 2621440 in total, while none is used. The file stays
    // tiny, so its length gives no hint of the memory asked for.
    add("memory slots beyond any document", [](Records& r) {
        r.Registry(1, {{0, 1}});
        r.Active({0});
        r.I32(1);
        r.I32(40);
        for (std::uint16_t source = 0; source < 40; ++source) {
            r.W(source);
            r.I32(0x10000);
            r.I32(0);
        }
    });
    // Id 2 is within the three slots but no record filled it, so a range check alone would let a
    // null pointer into the list.
    add("current measurement names a free slot", [](Records& r) {
        r.Registry(3, {{0, 1}});
        r.Active({2});
    });
    add("current measurement names an id beyond the slots", [](Records& r) {
        r.Registry(1, {{0, 1}});
        r.Active({7});
    });
    // The stored count of 2 would cover both entries, so it is the repeated id itself that must be
    // refused.
    add("container listed twice", [](Records& r) {
        r.Registry(1, {{0, 2}});
        r.Active({0, 0});
    });
    // Container 0 may not be a current measurement and a memory at once, even with a count of 2.
    add("memory of a current measurement", [](Records& r) {
        r.Registry(1, {{0, 2}});
        r.Active({0});
        r.Memories(0, 2, {{1, 0}});
    });
    add("memory index 0", [](Records& r) {
        r.Registry(2, {{0, 1}, {1, 1}});
        r.Active({0});
        r.Memories(0, 2, {{0, 1}});
    });
    // Two slots mean the unused 0 and memory 1, so index 2 lies one past the end.
    add("memory index beyond its slots", [](Records& r) {
        r.Registry(2, {{0, 1}, {1, 1}});
        r.Active({0});
        r.Memories(0, 2, {{2, 1}});
    });
    // Containers 1 and 2 both claim index 1. Accepting the second would overwrite the first and
    // lose the slot's reference to it.
    add("memory index used twice", [](Records& r) {
        r.Registry(3, {{0, 1}, {1, 1}, {2, 1}});
        r.Active({0});
        r.Memories(0, 3, {{1, 1}, {1, 2}});
    });
    add("memory names a free slot", [](Records& r) {
        r.Registry(3, {{0, 1}});
        r.Active({0});
        r.Memories(0, 3, {{1, 2}});
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Managers s;
        // Something is already listed, so a load that replaces the registry and then fails must
        // not leave this old pointer behind in the list.
        s.active.GetContainer(21, CMeasDataId(9, 5)); // state from before the load
        EXPECT_THROW(s.Load(c.r.b), std::invalid_argument);
        // What stays behind is consistent: every listed container is registered.
        for (CDataContainer* listed : s.active.GetList())
            EXPECT_EQ(s.reg.GetAt(listed->registryId), listed);
        // Different managers refuse different cases, so an earlier one may already have loaded.
        // The test therefore asks for consistency and not for the old state; empty slots are null
        // and skipped.
        for (const auto& [source, slots] : s.mem.GetAll())
            for (CDataContainer* m : slots) {
                if (m) {
                    EXPECT_EQ(s.reg.GetAt(m->registryId), m);
                }
            }
    }
}

TEST(DataManagers, StoredCountsBelowTheirHoldersAreRaised) {
    Records r;
    // Container 0 is held by the list and 1 by a memory, so their counts 0 and -4 are raised to 1.
    // Container 2 has no holder here and keeps its 5.
    r.Registry(3, {{0, 0}, {1, -4}, {2, 5}});
    r.Active({0});
    // Source 3 is no id in this registry of three slots, and loading accepts it: a source number
    // need not name a registered container.
    r.Memories(3, 2, {{1, 1}});
    Managers s;
    s.Load(r.b);
    EXPECT_EQ(s.reg.GetAt(0)->refCount, 1);
    EXPECT_EQ(s.reg.GetAt(1)->refCount, 1);
    EXPECT_EQ(s.reg.GetAt(2)->refCount, 5) << "counts above the lists' holders stay";
    // The memory's release now ends it exactly once.
    CDataContainer* taken = nullptr;
    s.mem.TakeMemory(3, 1, &taken);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->Release(), 0);
    EXPECT_EQ(s.reg.GetAt(1), nullptr);
    // Loading the current list again by itself is fine.
    Records again;
    // Container 0 is still listed from the first load. Ending with two entries shows that loading
    // replaces the list instead of appending to it.
    again.Active({0, 2});
    CArchive ar(again.b.data(), again.b.size());
    s.active.Serialize(ar);
    EXPECT_EQ(s.active.GetList().size(), 2u);
}

// Schema 2 is followed by zeros, which would otherwise describe something empty, so the schema
// number is the sole reason to refuse. It surfaces as a CArchiveException, while the bad contents
// above raise std::invalid_argument.
TEST(DataManagers, UnknownSchemasAreRefused) {
    for (int which = 0; which < 3; ++which) {
        Records r;
        r.I32(2);
        r.I32(0);
        r.I32(0);
        Managers s;
        CArchive ar(r.b.data(), r.b.size());
        try {
            if (which == 0)
                s.reg.Serialize(ar);
            else if (which == 1)
                s.active.Serialize(ar);
            else
                s.mem.Serialize(ar);
            // Reached when the loader accepted the record; a throw skips straight to the handler.
            FAIL() << which;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
            EXPECT_EQ(e.GetFileName(), "Tamrix Archive Name");
        }
    }
}

} // namespace
