/*
 * Keeps numbered copies of containers for each source and saves them as ids into the container
 * registry. Lookups by index treat slot 0, an unknown source and an index past the end like an
 * empty slot. The map holds bare pointers: adding or restoring takes a reference, and taking
 * passes it on or drops it. Loading relies on the holder marks inside the containers to notice one
 * claimed twice, so the registry and the current-measurement list have to be loaded before this
 * store.
 */
#include "model/containers/DataMemoryMgr.h"

#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <stdexcept>
#include <string>

CDataMemoryMgr::CDataMemoryMgr(CDataContainerMgr* registry) : m_registry(registry) {}

CDataContainerMgr* CDataMemoryMgr::Registry() const {
    return m_registry ? m_registry : GetDataContainerArray();
}

CDataMemoryMgr::Slots& CDataMemoryMgr::GetMemoryList(std::uint16_t source) {
    Slots& slots = m_memories[source];
    // A new map entry starts as an empty vector; filling slot 0 here makes the first appended
    // memory land at index 1.
    if (slots.empty())
        slots.push_back(nullptr);
    return slots;
}

// Uses find because operator[] would add the source with zero slots, and Serialize would then
// write a slot count that its own loading branch refuses.
CDataContainer* CDataMemoryMgr::Slot(std::uint16_t source, int index) const {
    const auto it = m_memories.find(source);
    if (it == m_memories.end() || index <= 0 || index >= static_cast<int>(it->second.size()))
        return nullptr;
    return it->second[static_cast<std::size_t>(index)];
}

int CDataMemoryMgr::AddMemory(std::uint16_t source, const CDataContainer* container) {
    Slots& slots = GetMemoryList(source);
    CDataContainer* copy = Registry()->Create();
    if (container)
        copy->CopyFrom(*container);
    // Create starts the count at 0 and CopyFrom leaves it alone, so this is the slot's own
    // reference.
    copy->AddRef();
    // Slots {null, A, null, B} give index 2; with {null, A, B} nothing is free and the copy is
    // appended as 3.
    for (std::size_t i = 1; i < slots.size(); ++i) {
        if (!slots[i]) {
            slots[i] = copy;
            return static_cast<int>(i);
        }
    }
    slots.push_back(copy);
    return static_cast<int>(slots.size() - 1);
}

void CDataMemoryMgr::OverwriteMemory(std::uint16_t source, int index, const CDataContainer* data,
                                     CDataContainer** oldCopy) {
    CDataContainer* memory = Slot(source, index);
    if (!memory)
        return;
    // The old values must be copied out before the memory is overwritten in place. The memory
    // object and its registry id stay the same, so pointers to it remain valid.
    if (oldCopy) {
        CDataContainer* copy = Registry()->Create();
        copy->CopyFrom(*memory);
        copy->AddRef();
        *oldCopy = copy;
    }
    if (data)
        memory->CopyFrom(*data);
}

int CDataMemoryMgr::RestoreMemory(std::uint16_t source, int index, CDataContainer* container) {
    if (!container)
        return 1;
    const auto it = m_memories.find(source);
    if (it == m_memories.end() || index <= 0 || index >= static_cast<int>(it->second.size()))
        return 0;
    CDataContainer*& slot = it->second[static_cast<std::size_t>(index)];
    if (slot)
        return 0;
    // The slot takes a reference of its own; the caller keeps the one it already had.
    slot = container;
    container->AddRef();
    return 1;
}

void CDataMemoryMgr::TakeMemory(std::uint16_t source, int index, CDataContainer** out) {
    if (out)
        *out = nullptr;
    CDataContainer* memory = Slot(source, index);
    if (!memory)
        return;
    // Slot has proved that the entry exists, so operator[] inserts nothing. The pointer is cleared
    // before Release, which may delete the container, and the vector keeps its length so that
    // other memories keep their indexes.
    m_memories[source][static_cast<std::size_t>(index)] = nullptr;
    if (out)
        *out = memory;
    else
        memory->Release();
}

CDataContainer* CDataMemoryMgr::GetMemory(std::uint16_t source, int index) const {
    return Slot(source, index);
}

void CDataMemoryMgr::GetMemoryIndexes(std::uint16_t source, std::vector<int>& out) const {
    out.clear();
    const auto it = m_memories.find(source);
    if (it == m_memories.end())
        return;
    for (std::size_t i = 1; i < it->second.size(); ++i)
        if (it->second[i])
            out.push_back(static_cast<int>(i));
}

void CDataMemoryMgr::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(static_cast<std::int32_t>(m_memories.size()));
        for (const auto& [source, slots] : m_memories) {
            ar.WriteWord(source);
            ar.WriteInt32(static_cast<std::int32_t>(slots.size()));
            int used = 0;
            for (std::size_t i = 1; i < slots.size(); ++i)
                used += slots[i] != nullptr;
            ar.WriteInt32(used);
            // Free slots are skipped but the full slot count is stored, so indexes survive: {null,
            // A, null, B} writes count 4, used 2, then the pairs for 1 and 3.
            for (std::size_t i = 1; i < slots.size(); ++i) {
                if (!slots[i])
                    continue;
                ar.WriteInt32(static_cast<std::int32_t>(i));
                ar.WriteInt32(slots[i]->registryId);
            }
        }
        return;
    }
    ar.ReadSchema({1});
    // Dropped without Release, because loading the registry has already deleted the containers
    // these pointers named.
    m_memories.clear();
    CDataContainerMgr* registry = Registry();
    // Clears marks from an earlier load of this list, which would otherwise look like duplicates
    // below.
    for (int id = 0; id < registry->GetSize(); ++id)
        if (CDataContainer* c = registry->GetAt(id))
            c->SetLoadedHolders(CDataContainer::kMemories, 0);
    std::map<std::uint16_t, Slots> memories;
    std::vector<CDataContainer*> held;
    try {
        const int sources = ar.ReadInt32();
        if (sources < 0 || sources > 0x10000)
            throw std::invalid_argument("memory source count " + std::to_string(sources));
        // Each source's slots are allocated whole, so a damaged file naming many large
        // sources is refused before their sum is.
        constexpr long long kMaxTotalSlots = 1 << 20;
        long long totalSlots = 0;
        for (int s = 0; s < sources; ++s) {
            const std::uint16_t source = ar.ReadWord();
            const int slotCount = ar.ReadInt32();
            const int used = ar.ReadInt32();
            // Sixteen sources of 65536 slots just reach the limit; one more slot throws. A
            // negative count lowers the sum only until the range check below rejects it.
            totalSlots += slotCount;
            if (totalSlots > kMaxTotalSlots)
                throw std::invalid_argument("memory slots beyond " +
                                            std::to_string(kMaxTotalSlots));
            if (memories.count(source))
                throw std::invalid_argument("memory source " + std::to_string(source) +
                                            " stored twice");
            if (slotCount < 1 || slotCount > 0x10000 || used < 0 || used > slotCount - 1)
                throw std::invalid_argument("memory source " + std::to_string(source) + ": " +
                                            std::to_string(used) + " used of " +
                                            std::to_string(slotCount) + " slots");
            // Each used slot takes two 32-bit values, index and id.
            ar.RequireBytes(static_cast<std::uint64_t>(used) * 8);
            Slots slots(static_cast<std::size_t>(slotCount), nullptr);
            for (int u = 0; u < used; ++u) {
                const int index = ar.ReadInt32();
                const int id = ar.ReadInt32();
                if (index < 1 || index >= slotCount || slots[static_cast<std::size_t>(index)])
                    throw std::invalid_argument("memory index " + std::to_string(index) +
                                                " of source " + std::to_string(source));
                CDataContainer* c = registry->GetAt(id);
                if (!c)
                    throw std::invalid_argument("memory names no container: id " +
                                                std::to_string(id));
                if (c->GetLoadedHolders(CDataContainer::kMemories) != 0 ||
                    c->GetLoadedHolders(CDataContainer::kActiveList) != 0)
                    throw std::invalid_argument("container " + std::to_string(id) + " held twice");
                c->SetLoadedHolders(CDataContainer::kMemories, 1);
                held.push_back(c);
                slots[static_cast<std::size_t>(index)] = c;
            }
            memories.emplace(source, std::move(slots));
        }
    } catch (...) {
        // Takes back the marks set so far, so that a failed load leaves no holders to be counted
        // for another list.
        for (CDataContainer* c : held)
            c->SetLoadedHolders(CDataContainer::kMemories, 0);
        throw;
    }
    // Counts are raised only after every record has passed, so a failed load changes none.
    for (CDataContainer* c : held)
        c->RaiseCountToHolders();
    m_memories.swap(memories);
}

CDataMemoryMgr* GetDataMemoryMgr() {
    static CDataMemoryMgr store;
    return &store;
}
