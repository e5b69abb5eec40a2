#pragma once
// Trace memories: copies of data containers kept per source container (its registry id).
// Index 0 of every source's slots stays empty; memories are numbered from 1. Each stored
// memory carries one reference.

#include <cstdint>
#include <map>
#include <vector>

class CArchive;
class CDataContainer;
class CDataContainerMgr;

class CDataMemoryMgr {
public:
    static constexpr int kSchema = 1;

    // Copies are made in and resolved through `registry` (the process-wide one when null).
    explicit CDataMemoryMgr(CDataContainerMgr* registry = nullptr);
    CDataMemoryMgr(const CDataMemoryMgr&) = delete;
    CDataMemoryMgr& operator=(const CDataMemoryMgr&) = delete;

    using Slots = std::vector<CDataContainer*>;

    // The source's slots, created on first use with the empty slot 0.
    Slots& GetMemoryList(std::uint16_t source);
    // A registered copy of `container` in the lowest free slot from 1 (or appended), with
    // one reference. Returns its index.
    int AddMemory(std::uint16_t source, const CDataContainer* container);
    // Nothing for index 0, an index beyond the slots or a free slot. With `oldCopy` a new
    // registered container with one reference receives the current memory (for undo); then
    // the memory copies `data`.
    void OverwriteMemory(std::uint16_t source, int index, const CDataContainer* data,
                         CDataContainer** oldCopy);
    // 1 when the container went into the free slot (with one reference); 0 for index 0, an
    // index beyond the slots or a taken slot; 1 without effect for a null container.
    int RestoreMemory(std::uint16_t source, int index, CDataContainer* container);
    // Empties the slot; its reference goes to the caller through `out`, or is released when
    // `out` is null. Nothing for a bad index or an empty slot (`out` then gets null).
    void TakeMemory(std::uint16_t source, int index, CDataContainer** out);
    // The stored container, or null.
    CDataContainer* GetMemory(std::uint16_t source, int index) const;
    // The used indexes from 1 upwards.
    void GetMemoryIndexes(std::uint16_t source, std::vector<int>& out) const;
    // Forgets every memory without releasing the containers.
    void RemoveAll() { m_memories.clear(); }
    const std::map<std::uint16_t, Slots>& GetAll() const { return m_memories; }

    // Schema 1: number of sources; per source its id (16 bits), slot count, used count and
    // per used slot the index and the container's registry id. Loading resolves the ids in
    // the registry, which must have been loaded first. A source stored twice, an index
    // outside 1 .. slot count - 1 or used twice, an id that names no container, or a
    // container that another memory or the current-measurement list holds throw
    // std::invalid_argument and leave the store empty. A stored reference count below the
    // holders found is raised to them.
    void Serialize(CArchive& ar);

private:
    CDataContainerMgr* Registry() const;
    CDataContainer* Slot(std::uint16_t source, int index) const;

    CDataContainerMgr* m_registry;
    std::map<std::uint16_t, Slots> m_memories;
};

// The process-wide store.
CDataMemoryMgr* GetDataMemoryMgr();
