/*
 * Keeps the definitions in a slot list whose index is the definition's id, so a slot is emptied
 * rather than erased and the other ids stay put. The pointers are raw: a definition goes either
 * with its last release, which calls back into Remove, or when the manager deletes all of them.
 * Loading builds a separate slot list, binds the operands within it and swaps it in only when
 * nothing has failed. After that the owners are set and the reference counts are raised to the
 * number of loaded holders.
 */
#include "chart/math/TraceMathMgr.h"

#include "chart/math/TraceMathInfo.h"
#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <memory>
#include <string>

CTraceMathMgr::CTraceMathMgr(CDataContainerMgr* containers) : m_containers(containers) {}

CTraceMathMgr::~CTraceMathMgr() {
    RemoveAll();
}

// The process-wide registry is looked up at each use, not at construction, so creating a manager
// does not need it yet.
CDataContainerMgr& CTraceMathMgr::GetContainerRegistry() const {
    return m_containers != nullptr ? *m_containers : *GetDataContainerArray();
}

// Nobody holds the new definition yet. It stays in its slot until a reference is taken and
// released again, or until RemoveAll.
CTraceMathInfo* CTraceMathMgr::Create() {
    auto* info = new CTraceMathInfo();
    Add(info);
    return info;
}

int CTraceMathMgr::Add(CTraceMathInfo* info) {
    if (info == nullptr)
        return -1;
    // With slots A, empty, C the new definition gets id 1; with three full slots it is appended as
    // id 3.
    std::size_t slot = 0;
    while (slot < m_slots.size() && m_slots[slot] != nullptr)
        ++slot;
    if (slot == m_slots.size())
        m_slots.push_back(nullptr);
    m_slots[slot] = info;
    info->m_id = static_cast<int>(slot);
    info->m_owner = this;
    return info->m_id;
}

// Clearing the owner keeps a later Release from calling back into this manager. The list does not
// shrink, so GetSize still counts the emptied slot.
CTraceMathInfo* CTraceMathMgr::Remove(int id) {
    if (id < 0 || id >= GetSize())
        return nullptr;
    CTraceMathInfo* info = m_slots[static_cast<std::size_t>(id)];
    m_slots[static_cast<std::size_t>(id)] = nullptr;
    if (info != nullptr)
        info->m_owner = nullptr;
    return info;
}

// Null means either an id out of range or an empty slot; callers cannot tell the two apart.
CTraceMathInfo* CTraceMathMgr::Get(int id) const {
    if (id < 0 || id >= GetSize())
        return nullptr;
    return m_slots[static_cast<std::size_t>(id)];
}

namespace {
// Deletes definitions without letting their operands release one another.
void DeleteDefinitions(std::vector<CTraceMathInfo*>& slots) {
    // All operands are detached before the first delete. An operand may refer to a definition
    // anywhere in the list, so releasing it during the second loop could reach one that is already
    // deleted.
    for (CTraceMathInfo* info : slots) {
        if (info == nullptr)
            continue;
        info->GetLeftOperand().Detach();
        info->GetRightOperand().Detach();
    }
    for (CTraceMathInfo*& info : slots) {
        delete info;
        info = nullptr;
    }
    slots.clear();
}

// Loaded operands hold their containers and definitions without new references; the counts
// are raised to them.
void RaiseCountsToOperands(CDataContainerMgr& containers,
                           const std::vector<CTraceMathInfo*>& slots) {
    // The holder numbers are counted up from zero below, so figures left by an earlier load must
    // be cleared first, also on containers that no operand uses now.
    for (int id = 0; id < containers.GetSize(); ++id)
        if (CDataContainer* c = containers.GetAt(id))
            c->SetLoadedHolders(CDataContainer::kOperands, 0);
    for (CTraceMathInfo* info : slots)
        if (info != nullptr)
            info->SetLoadedHolders(CTraceMathInfo::kOperands, 0);
    std::vector<CDataContainer*> heldContainers;
    std::vector<CTraceMathInfo*> heldInfos;
    for (CTraceMathInfo* info : slots) {
        if (info == nullptr)
            continue;
        // Each operand counts by itself: an equation with the same definition on both sides adds 2
        // to that definition's holders.
        for (const CMathOperand* operand : {&info->GetLeftOperand(), &info->GetRightOperand()}) {
            if (CDataContainer* c = operand->GetDataContainer()) {
                c->SetLoadedHolders(CDataContainer::kOperands,
                                    c->GetLoadedHolders(CDataContainer::kOperands) + 1);
                heldContainers.push_back(c);
            }
            if (CTraceMathInfo* held = operand->GetTraceMathInfo()) {
                held->SetLoadedHolders(CTraceMathInfo::kOperands,
                                       held->GetLoadedHolders(CTraceMathInfo::kOperands) + 1);
                heldInfos.push_back(held);
            }
        }
    }
    for (CDataContainer* c : heldContainers)
        c->RaiseCountToHolders();
    // A definition held several times is in this list several times. Repeating the call is
    // harmless, as it only lifts the count to the same sum.
    for (CTraceMathInfo* info : heldInfos)
        info->RaiseCountToHolders();
}
} // namespace

void CTraceMathMgr::RemoveAll() {
    DeleteDefinitions(m_slots);
}

void CTraceMathMgr::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(GetSize());
        // Empty slots are not written; each record carries its id instead. Slots A, empty, C are
        // stored as size 3, used 2, then A with id 0 and C with id 2.
        std::int32_t used = 0;
        for (CTraceMathInfo* info : m_slots)
            used += info != nullptr ? 1 : 0;
        ar.WriteInt32(used);
        for (CTraceMathInfo* info : m_slots)
            if (info != nullptr)
                info->Serialize(ar);
        return;
    }
    ar.ReadSchema({kSchema});
    const std::int32_t size = ar.ReadInt32();
    const std::int32_t used = ar.ReadInt32();
    // A definition record is at least 49 bytes (schema, flag, empty name, operation, two
    // operands, id, count); an empty slot costs nothing, so its count is bounded separately.
    constexpr std::int32_t kMaxSlots = 1 << 20;
    // Checked before the slot list is allocated, so a damaged size cannot ask for a huge amount of
    // memory.
    if (size < 0 || size > kMaxSlots || used < 0 || used > size)
        throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                "math definitions " + std::to_string(used) + " of " +
                                    std::to_string(size));
    // Three definitions, for example, need at least 147 more bytes in the stream.
    ar.RequireBytes(static_cast<std::uint64_t>(used) * 49);

    std::vector<CTraceMathInfo*> slots(static_cast<std::size_t>(size), nullptr);
    try {
        for (std::int32_t i = 0; i < used; ++i) {
            // The smart pointer owns the definition until its slot takes it, so an exception while
            // reading or checking the id does not leak it.
            auto info = std::make_unique<CTraceMathInfo>();
            info->Serialize(ar);
            const int id = info->GetId();
            if (id < 0 || id >= size || slots[static_cast<std::size_t>(id)] != nullptr)
                throw CArchiveException(CArchiveException::badIndex,
                                        CArchiveException::kArchiveName,
                                        "math definition id " + std::to_string(id));
            slots[static_cast<std::size_t>(id)] = info.release();
        }
        CDataContainerMgr& containers = GetContainerRegistry();
        // Binding waits until all records are read because an operand may name a definition with a
        // higher id. It looks in the new list, not in m_slots.
        for (CTraceMathInfo* info : slots) {
            if (info == nullptr)
                continue;
            info->GetLeftOperand().ResolveLoaded(containers, slots);
            info->GetRightOperand().ResolveLoaded(containers, slots);
        }
    } catch (...) {
        // Definitions read so far may be bound to one another already, so they are removed by the
        // detaching delete. The registry in use has not been touched.
        DeleteDefinitions(slots);
        throw;
    }
    RemoveAll();
    m_slots = std::move(slots);
    // Without the owner, the last Release would delete a definition and leave its pointer in the
    // slot.
    for (CTraceMathInfo* info : m_slots)
        if (info != nullptr)
            info->m_owner = this;
    RaiseCountsToOperands(GetContainerRegistry(), m_slots);
}

// Created on first use. It has no container registry of its own and so resolves operands through
// the process-wide one.
CTraceMathMgr* GetTraceMathMgr() {
    static CTraceMathMgr instance;
    return &instance;
}
