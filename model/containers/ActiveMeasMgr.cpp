/*
 * Keeps the list of current measurement containers, creating missing ones through a registry and
 * holding a counted reference to each. Storing writes only registry ids, so the registry must be
 * loaded before this list. Loading checks every id first, marks the containers as held by this
 * list, and only then adjusts their counts and takes over the list.
 */
#include "model/containers/ActiveMeasMgr.h"

#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <stdexcept>
#include <string>

CActiveMeasMgr::CActiveMeasMgr(CDataContainerMgr* registry) : m_registry(registry) {}

CDataContainerMgr* CActiveMeasMgr::Registry() const {
    // Looked up on each call, so a manager built with null does not touch the process-wide
    // registry in its constructor.
    return m_registry ? m_registry : GetDataContainerArray();
}

bool CActiveMeasMgr::HasData(int type, const CMeasDataId& id) const {
    if (id.kind >= 0 && id.kind <= 2)
        return true;
    for (const CDataContainer* c : m_list)
        if (c->type == type && c->id == id && !c->GetFrequencies().empty())
            return true;
    return false;
}

CDataContainer* CActiveMeasMgr::GetContainer(int type, const CMeasDataId& id) {
    for (CDataContainer* c : m_list)
        if (c->type == type && c->id == id)
            return c;
    CDataContainer* c = Registry()->Create();
    c->type = type;
    c->id = id;
    m_list.push_back(c);
    c->AddRef();
    return c;
}

// The list's reference goes along with each pointer moved out, so the caller becomes responsible
// for it. The other containers keep their order.
void CActiveMeasMgr::RemoveSetup(int setupId, std::vector<CDataContainer*>& out) {
    std::vector<CDataContainer*> kept;
    for (CDataContainer* c : m_list) {
        if (c->id.setupId == setupId)
            out.push_back(c);
        else
            kept.push_back(c);
    }
    m_list.swap(kept);
}

// Takes a new reference per entry and leaves the caller's own untouched. Nulls are skipped,
// duplicates are not.
void CActiveMeasMgr::AddContainers(const std::vector<CDataContainer*>& containers) {
    for (CDataContainer* c : containers) {
        if (!c)
            continue;
        m_list.push_back(c);
        c->AddRef();
    }
}

void CActiveMeasMgr::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(static_cast<std::int32_t>(m_list.size()));
        for (const CDataContainer* c : m_list)
            ar.WriteInt32(c->registryId);
        return;
    }
    ar.ReadSchema({1});
    // Cleared before the count is read, so any later failure leaves the list empty.
    m_list.clear();
    const int count = ar.ReadInt32();
    if (count < 0)
        throw std::invalid_argument("current-measurement count " + std::to_string(count));
    // Each id takes 4 bytes. The count is widened first because 1073741824 * 4 would not fit in 32
    // bits.
    ar.RequireBytes(static_cast<std::uint64_t>(count) * 4);
    CDataContainerMgr* registry = Registry();
    // Resets the marks of an earlier load, which would otherwise make the check below see
    // containers as held already.
    for (int id = 0; id < registry->GetSize(); ++id)
        if (CDataContainer* c = registry->GetAt(id))
            c->SetLoadedHolders(CDataContainer::kActiveList, 0);
    std::vector<CDataContainer*> list;
    try {
        for (int i = 0; i < count; ++i) {
            const int id = ar.ReadInt32();
            CDataContainer* c = registry->GetAt(id);
            if (!c)
                throw std::invalid_argument("current measurement names no container: id " +
                                            std::to_string(id));
            // The mark set after this check exposes repeats: ids 5, 5 fail at the second 5. A
            // container already marked as held by the memories is refused too.
            if (c->GetLoadedHolders(CDataContainer::kActiveList) != 0 ||
                c->GetLoadedHolders(CDataContainer::kMemories) != 0)
                throw std::invalid_argument("container " + std::to_string(id) + " held twice");
            c->SetLoadedHolders(CDataContainer::kActiveList, 1);
            list.push_back(c);
        }
    } catch (...) {
        // Takes the marks back, so that a list that was not loaded does not count as a holder.
        for (CDataContainer* c : list)
            c->SetLoadedHolders(CDataContainer::kActiveList, 0);
        throw;
    }
    // AddRef is not used here because the stored count may already include this list's reference;
    // the count is only raised where it is too low.
    for (CDataContainer* c : list)
        c->RaiseCountToHolders();
    m_list.swap(list);
}

CActiveMeasMgr* GetActiveMeasMgr() {
    static CActiveMeasMgr list;
    return &list;
}
