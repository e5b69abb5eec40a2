#pragma once
// The containers of the current measurements, found or created by data type and
// identifier. Each listed container carries one reference for the list.

#include "model/data/MeasDataId.h"

#include <vector>

class CArchive;
class CDataContainer;
class CDataContainerMgr;

class CActiveMeasMgr {
public:
    static constexpr int kSchema = 1;

    // Containers are made in and resolved through `registry` (the process-wide one when
    // null).
    explicit CActiveMeasMgr(CDataContainerMgr* registry = nullptr);
    CActiveMeasMgr(const CActiveMeasMgr&) = delete;
    CActiveMeasMgr& operator=(const CActiveMeasMgr&) = delete;

    // True for kinds 0, 1 and 2 whatever the contents; otherwise when a listed container
    // has the type, an equal identifier and at least one frequency.
    bool HasData(int type, const CMeasDataId& id) const;
    // The first listed container with the type and an equal identifier (no new reference),
    // else a new one with the type and the whole identifier, listed with one reference.
    CDataContainer* GetContainer(int type, const CMeasDataId& id);
    // Moves every container of that setup into `out`, in list order, without releasing.
    void RemoveSetup(int setupId, std::vector<CDataContainer*>& out);
    // Lists each container again with one reference.
    void AddContainers(const std::vector<CDataContainer*>& containers);
    // Empties the list without releasing.
    void RemoveAll() { m_list.clear(); }
    const std::vector<CDataContainer*>& GetList() const { return m_list; }

    // Schema 1: count, then each container's registry id. Loading resolves the ids in the
    // registry, which must have been loaded first. An id that names no container, or a
    // container listed twice, throws std::invalid_argument and leaves the list empty.
    // A container's stored reference count is raised when it is below the references that
    // the loaded lists hold, so no holder can release it early.
    void Serialize(CArchive& ar);

private:
    CDataContainerMgr* Registry() const;

    CDataContainerMgr* m_registry;
    std::vector<CDataContainer*> m_list;
};

// The process-wide list.
CActiveMeasMgr* GetActiveMeasMgr();
