#pragma once
// The registry of trace-math definitions; a definition's slot is its id, the key by which
// traces and operands name it in setup files. Empty slots are reused.

#include <vector>

class CArchive;
class CDataContainerMgr;
class CTraceMathInfo;

class CTraceMathMgr {
public:
    static constexpr int kSchema = 1;

    // Operands resolve container ids through `containers` (the process-wide registry when
    // null).
    explicit CTraceMathMgr(CDataContainerMgr* containers = nullptr);
    virtual ~CTraceMathMgr(); // deletes every definition
    CTraceMathMgr(const CTraceMathMgr&) = delete;
    CTraceMathMgr& operator=(const CTraceMathMgr&) = delete;

    // A new empty definition placed with Add; reference count 0.
    CTraceMathInfo* Create();
    // The first empty slot, else appended; sets the definition's id and owner.
    int Add(CTraceMathInfo* info);
    // Empties the slot and returns what was in it (not deleted); null for a bad id.
    CTraceMathInfo* Remove(int id);
    CTraceMathInfo* Get(int id) const;
    int GetSize() const { return static_cast<int>(m_slots.size()); }
    // Deletes every definition whatever its references.
    void RemoveAll();
    CDataContainerMgr& GetContainerRegistry() const;

    // int32 schema 1, int32 slot count, int32 definition count, then each definition in
    // slot order. Loading replaces everything only once the whole record was read; an id
    // outside the slot count, a slot stored twice, or a count that is negative or beyond the
    // stream throws the archive error and leaves the registry as it was. The operands bind
    // without new references; a container's or definition's restored count below its
    // holders is raised to them.
    void Serialize(CArchive& ar);

private:
    std::vector<CTraceMathInfo*> m_slots;
    CDataContainerMgr* m_containers;
};

// The process-wide registry.
CTraceMathMgr* GetTraceMathMgr();
