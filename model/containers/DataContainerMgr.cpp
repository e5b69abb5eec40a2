#include "model/containers/DataContainerMgr.h"

#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {
// Slots only grow when every one is taken, so the count is the most containers a document
// ever held at once; a million is far beyond any measurement and bounds what a damaged
// count can make us allocate.
constexpr int kMaxSlots = 1 << 20;
} // namespace

CDataContainerMgr::~CDataContainerMgr() {
    DeleteAll();
}

CDataContainer* CDataContainerMgr::Create() {
    auto* c = new CDataContainer();
    Add(c);
    return c;
}

int CDataContainerMgr::Add(CDataContainer* container) {
    int id = 0;
    while (id < GetSize() && m_slots[static_cast<std::size_t>(id)])
        ++id;
    if (id == GetSize())
        m_slots.push_back(nullptr);
    m_slots[static_cast<std::size_t>(id)] = container;
    container->owner = this;
    container->registryId = id;
    return id;
}

CDataContainer* CDataContainerMgr::Remove(int id) {
    if (id < 0 || id >= GetSize())
        return nullptr;
    CDataContainer* c = m_slots[static_cast<std::size_t>(id)];
    m_slots[static_cast<std::size_t>(id)] = nullptr;
    return c;
}

CDataContainer* CDataContainerMgr::GetAt(int id) const {
    if (id < 0 || id >= GetSize())
        return nullptr;
    return m_slots[static_cast<std::size_t>(id)];
}

void CDataContainerMgr::DeleteAll() {
    std::vector<CDataContainer*> slots;
    slots.swap(m_slots);
    for (CDataContainer* c : slots)
        delete c;
}

void CDataContainerMgr::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(GetSize());
        int used = 0;
        for (const CDataContainer* c : m_slots)
            used += c != nullptr;
        ar.WriteInt32(used);
        for (CDataContainer* c : m_slots)
            if (c)
                c->Serialize(ar);
        return;
    }
    ar.ReadSchema({1});
    const int slotCount = ar.ReadInt32();
    const int used = ar.ReadInt32();
    if (slotCount < 0 || slotCount > kMaxSlots || used < 0 || used > slotCount)
        throw std::invalid_argument("container registry: " + std::to_string(used) + " used of " +
                                    std::to_string(slotCount) + " slots");
    // Every record takes some bytes, so a count far beyond the archive is refused before
    // anything is allocated for it.
    ar.RequireBytes(static_cast<std::uint64_t>(used) * 4);
    // The records are read and checked first; a failed load leaves the registry as it was.
    std::vector<std::unique_ptr<CDataContainer>> loaded(static_cast<std::size_t>(slotCount));
    for (int i = 0; i < used; ++i) {
        auto c = std::make_unique<CDataContainer>();
        c->Serialize(ar);
        const int id = c->registryId;
        if (id < 0 || id >= slotCount)
            throw std::invalid_argument("container registry id " + std::to_string(id) +
                                        " outside " + std::to_string(slotCount) + " slots");
        if (loaded[static_cast<std::size_t>(id)])
            throw std::invalid_argument("two containers for registry id " + std::to_string(id));
        loaded[static_cast<std::size_t>(id)] = std::move(c);
    }
    DeleteAll();
    m_slots.assign(static_cast<std::size_t>(slotCount), nullptr);
    for (std::size_t id = 0; id < loaded.size(); ++id) {
        if (loaded[id]) {
            loaded[id]->owner = this;
            m_slots[id] = loaded[id].release();
        }
    }
}

CDataContainerMgr* GetDataContainerArray() {
    static CDataContainerMgr registry;
    return &registry;
}
