#pragma once
// The registry of every trace on screen: it gives each trace its id (its slot in the id
// table) and its display number ("Tr %d"), the lowest free value first, slot 0 never used.
// It does not own the traces (their charts do) but saves and loads them all.

#include <map>
#include <memory>
#include <vector>

class CArchive;
class CDataContainerMgr;
class CNewTrace;
class CTraceMathMgr;

class CScreenTraceMgr {
public:
    static constexpr int kSchema = 1;

    CScreenTraceMgr();
    virtual ~CScreenTraceMgr();
    CScreenTraceMgr(const CScreenTraceMgr&) = delete;
    CScreenTraceMgr& operator=(const CScreenTraceMgr&) = delete;

    // Gives the trace an id and a number; -1 for null.
    int Register(CNewTrace* trace);
    // The trace of the id (null when none); its id and number slots are emptied.
    CNewTrace* Unregister(int id);
    CNewTrace* GetTrace(int id) const;
    void ResetIterator() { m_cursor = -1; }
    // The next id above the cursor holding a trace, and the trace; -1 and null at the end.
    int GetNextTrace(CNewTrace*& trace);
    void RemoveAll();
    int GetIdTableSize() const { return static_cast<int>(m_ids.size()); }
    int GetNumberTableSize() const { return static_cast<int>(m_numbers.size()); }
    CNewTrace* GetTraceByNumber(int number) const;

    // int32 schema 1, id table size and trace count, per trace its id and record, number
    // table size and entry count, per entry number and id. Loading builds new traces and
    // keeps them until the charts that are loaded next take them (TakeLoadedTrace). An id
    // or number outside the stored table size, a slot stored twice, an entry naming an empty
    // id, or a count beyond the stream throws the archive error and leaves the registry as
    // it was. The loaded traces bind their sources without new references; a source's
    // restored count below its holders is raised to them.
    void Serialize(CArchive& ar);
    void Serialize(CArchive& ar, CDataContainerMgr& containers, CTraceMathMgr& maths);
    // Hands a trace made by the last load to its chart; null when it was taken or is not
    // one of them. Loaded traces nobody took are deleted by the next load or RemoveAll.
    std::unique_ptr<CNewTrace> TakeLoadedTrace(int id);

private:
    static int FirstFree(std::vector<CNewTrace*>& table);

    std::vector<CNewTrace*> m_ids;     // index = id, slot 0 null
    std::vector<CNewTrace*> m_numbers; // index = number, slot 0 null
    int m_cursor = -1;
    std::map<int, std::unique_ptr<CNewTrace>> m_loaded;
};

// The process-wide registry.
CScreenTraceMgr* GetScreenTraceMgr();
