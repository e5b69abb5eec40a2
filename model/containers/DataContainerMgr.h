#pragma once
// The registry of every data container. A container's slot is its registry id, its
// identity inside setup files. The registry owns what it holds.

#include <vector>

class CArchive;
class CDataContainer;

class CDataContainerMgr {
public:
    static constexpr int kSchema = 1;

    CDataContainerMgr() = default;
    ~CDataContainerMgr(); // deletes every container still registered
    CDataContainerMgr(const CDataContainerMgr&) = delete;
    CDataContainerMgr& operator=(const CDataContainerMgr&) = delete;

    // A new container in the lowest free slot, reference count 0 (the caller takes the
    // first reference).
    CDataContainer* Create();
    // Registers the container (sets its owner and registry id): lowest free slot, else a new
    // one at the end. Returns the id.
    int Add(CDataContainer* container);
    // Frees the slot and returns its container (not deleted); null for a bad id.
    CDataContainer* Remove(int id);
    // The container, or null for a bad id or a free slot.
    CDataContainer* GetAt(int id) const;
    int GetSize() const { return static_cast<int>(m_slots.size()); }
    // Deletes every container whatever its references and empties the registry.
    void DeleteAll();

    // Schema 1: slot count, used count, each used container's record in slot order.
    // Loading deletes every container, then puts each loaded one into the slot of its
    // stored registry id. A registry id outside the slot count, two records for one slot,
    // or a used count that does not fit throw std::invalid_argument; a failed load leaves
    // the registry as it was. The other managers' lists must be loaded (or emptied) next:
    // the containers they pointed to are gone.
    void Serialize(CArchive& ar);

private:
    std::vector<CDataContainer*> m_slots;
};

// The process-wide registry.
CDataContainerMgr* GetDataContainerArray();
