/*
 * Keeps two tables of trace pointers, one indexed by id and one by display number, and saves and
 * loads the registered traces through them. Registering takes the lowest free slot in each table
 * and writes both values back into the trace. Loading builds its result in locals, then replaces
 * the tables and keeps the new traces in an owning map until TakeLoadedTrace hands them out. The
 * container and math registries must be filled before a load, because trace records look up their
 * sources by id. Iteration uses one shared cursor, so two walks cannot overlap.
 */
#include "chart/trace/ScreenTraceMgr.h"

#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/NewTrace.h"
#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <string>

// Both tables begin with the unused slot 0. Without it, the first trace appended would get index
// 0, which the lookups reject.
CScreenTraceMgr::CScreenTraceMgr() : m_ids(1, nullptr), m_numbers(1, nullptr) {}

CScreenTraceMgr::~CScreenTraceMgr() = default;

// Returns the lowest empty index from 1 up, or appends a slot. A table of null, A, null, B gives
// 2, and null, A grows by one and also gives 2. The slot is still null on return, so the caller
// must fill it before asking again.
int CScreenTraceMgr::FirstFree(std::vector<CNewTrace*>& table) {
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i] == nullptr)
            return static_cast<int>(i);
    table.push_back(nullptr);
    return static_cast<int>(table.size()) - 1;
}

// The id and the number are searched for separately and can differ, since the two tables may have
// different gaps. The registry stores the bare pointer, so a trace must be unregistered before it
// is deleted.
int CScreenTraceMgr::Register(CNewTrace* trace) {
    if (trace == nullptr)
        return -1;
    const int id = FirstFree(m_ids);
    m_ids[static_cast<std::size_t>(id)] = trace;
    trace->SetId(id);
    const int number = FirstFree(m_numbers);
    m_numbers[static_cast<std::size_t>(number)] = trace;
    trace->SetNumber(number);
    return id;
}

// The tables do not shrink, and the freed id and number go to later traces. The trace itself keeps
// its old values and is returned, not deleted.
CNewTrace* CScreenTraceMgr::Unregister(int id) {
    CNewTrace* trace = GetTrace(id);
    if (trace == nullptr)
        return nullptr;
    m_ids[static_cast<std::size_t>(id)] = nullptr;
    const int number = trace->GetNumber();
    // The number slot is cleared only if it still points to this trace, so a number that no longer
    // matches cannot remove another trace's entry.
    if (number > 0 && number < GetNumberTableSize() &&
        m_numbers[static_cast<std::size_t>(number)] == trace)
        m_numbers[static_cast<std::size_t>(number)] = nullptr;
    return trace;
}

CNewTrace* CScreenTraceMgr::GetTrace(int id) const {
    if (id < 1 || id >= GetIdTableSize())
        return nullptr;
    return m_ids[static_cast<std::size_t>(id)];
}

CNewTrace* CScreenTraceMgr::GetTraceByNumber(int number) const {
    if (number < 1 || number >= GetNumberTableSize())
        return nullptr;
    return m_numbers[static_cast<std::size_t>(number)];
}

int CScreenTraceMgr::GetNextTrace(CNewTrace*& trace) {
    // The search starts after the cursor and never below 1, so a reset cursor of -1 begins at the
    // first usable slot. The cursor is an id, not a pointer, so unregistering the trace just
    // returned does not disturb the walk.
    for (int id = std::max(m_cursor + 1, 1); id < GetIdTableSize(); ++id) {
        if (m_ids[static_cast<std::size_t>(id)] != nullptr) {
            m_cursor = id;
            trace = m_ids[static_cast<std::size_t>(id)];
            return id;
        }
    }
    // Leaves the cursor at the end of the table, so a new walk has to begin with ResetIterator.
    m_cursor = GetIdTableSize();
    trace = nullptr;
    return -1;
}

void CScreenTraceMgr::RemoveAll() {
    // Slot 0 is put back, as in the constructor. The tables are emptied before the loaded traces
    // are deleted, so they hold no pointers to them.
    m_ids.assign(1, nullptr);
    m_numbers.assign(1, nullptr);
    m_loaded.clear();
}

std::unique_ptr<CNewTrace> CScreenTraceMgr::TakeLoadedTrace(int id) {
    const auto it = m_loaded.find(id);
    if (it == m_loaded.end())
        return nullptr;
    // The trace is moved out before the entry is erased, since erasing would delete it. The object
    // stays at the same address, so the pointers in both tables remain good.
    std::unique_ptr<CNewTrace> trace = std::move(it->second);
    m_loaded.erase(it);
    return trace;
}

void CScreenTraceMgr::Serialize(CArchive& ar) {
    Serialize(ar, *GetDataContainerArray(), *GetTraceMathMgr());
}

namespace {
// A negative count is refused before the cast, which would turn -1 into an enormous number. The
// byte check then limits the count by what the stream can hold, before the caller builds anything.
std::int32_t ReadCount(CArchive& ar, const char* what, std::uint64_t minBytesEach) {
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                std::string(what) + " " + std::to_string(count));
    ar.RequireBytes(static_cast<std::uint64_t>(count) * minBytesEach);
    return count;
}

CArchiveException BadIndex(const std::string& what) {
    return CArchiveException(CArchiveException::badIndex, CArchiveException::kArchiveName, what);
}

// Loaded traces hold their sources without new references; the counts are raised to them.
void RaiseCountsToTraces(CDataContainerMgr& containers, CTraceMathMgr& maths,
                         const std::map<int, std::unique_ptr<CNewTrace>>& traces) {
    // Works in three passes: set the trace holders of every source to 0, add one for each loaded
    // trace, then raise the counts. Two traces on one container take its holders from 0 to 2.
    // Raising waits until the counting is done, so that it works from full totals.
    for (int id = 0; id < containers.GetSize(); ++id)
        if (CDataContainer* c = containers.GetAt(id))
            c->SetLoadedHolders(CDataContainer::kTraces, 0);
    for (int id = 0; id < maths.GetSize(); ++id)
        if (CTraceMathInfo* info = maths.Get(id))
            info->SetLoadedHolders(CTraceMathInfo::kTraces, 0);
    for (const auto& [id, trace] : traces) {
        if (CDataContainer* c = trace->GetDataContainer())
            c->SetLoadedHolders(CDataContainer::kTraces,
                                c->GetLoadedHolders(CDataContainer::kTraces) + 1);
        if (CTraceMathInfo* info = trace->GetTraceMathInfo())
            info->SetLoadedHolders(CTraceMathInfo::kTraces,
                                   info->GetLoadedHolders(CTraceMathInfo::kTraces) + 1);
    }
    for (const auto& [id, trace] : traces) {
        if (CDataContainer* c = trace->GetDataContainer())
            c->RaiseCountToHolders();
        if (CTraceMathInfo* info = trace->GetTraceMathInfo())
            info->RaiseCountToHolders();
    }
}
} // namespace

void CScreenTraceMgr::Serialize(CArchive& ar, CDataContainerMgr& containers, CTraceMathMgr& maths) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        std::int32_t count = 0;
        for (CNewTrace* t : m_ids)
            count += t != nullptr ? 1 : 0;
        ar.WriteInt32(GetIdTableSize());
        ar.WriteInt32(count);
        // The id is written with each record and empty slots are left out. A table of size 5 with
        // traces at 1 and 3 stores 5, 2 and two records, and the gaps come back on loading.
        for (int id = 0; id < GetIdTableSize(); ++id) {
            if (CNewTrace* t = m_ids[static_cast<std::size_t>(id)]) {
                ar.WriteInt32(id);
                t->Serialize(ar, containers, maths);
            }
        }
        count = 0;
        for (CNewTrace* t : m_numbers)
            count += t != nullptr ? 1 : 0;
        ar.WriteInt32(GetNumberTableSize());
        ar.WriteInt32(count);
        for (int number = 0; number < GetNumberTableSize(); ++number) {
            if (CNewTrace* t = m_numbers[static_cast<std::size_t>(number)]) {
                ar.WriteInt32(number);
                // The number table refers to traces by id, so each trace record is stored just
                // once.
                ar.WriteInt32(t->GetId());
            }
        }
        return;
    }
    ar.ReadSchema({kSchema});
    // Table sizes cost no bytes of their own, so they are bounded by the traces a chart
    // view could hold.
    constexpr std::int32_t kMaxTable = 1 << 16;
    const std::int32_t idSize = ar.ReadInt32();
    // This limit comes before the vector is made, because the size alone decides how much memory
    // is taken.
    if (idSize < 0 || idSize > kMaxTable)
        throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                "trace table size " + std::to_string(idSize));
    // An id and the smallest trace record.
    const std::int32_t traceCount = ReadCount(ar, "trace count", 60);
    // At least one slot is made even for a stored size of 0, so slot 0 exists in every table.
    // These locals stand outside the try block because the handler and the code after it use them.
    std::vector<CNewTrace*> ids(static_cast<std::size_t>(std::max(idSize, 1)), nullptr);
    std::map<int, std::unique_ptr<CNewTrace>> loaded;
    std::vector<CNewTrace*> numbers;
    try {
        for (std::int32_t i = 0; i < traceCount; ++i) {
            const std::int32_t id = ar.ReadInt32();
            // Checked before the record is read. A repeated id would otherwise overwrite the
            // pointer to a trace already loaded.
            if (id < 1 || id >= idSize || ids[static_cast<std::size_t>(id)] != nullptr)
                throw BadIndex("trace id " + std::to_string(id));
            auto trace = std::make_unique<CNewTrace>();
            trace->Serialize(ar, containers, maths);
            // The trace's record has an id of its own. The table's id replaces it, so GetTrace and
            // the trace agree.
            trace->SetId(id);
            ids[static_cast<std::size_t>(id)] = trace.get();
            loaded.emplace(id, std::move(trace));
        }
        const std::int32_t numberSize = ar.ReadInt32();
        if (numberSize < 0 || numberSize > kMaxTable)
            throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                    "number table size " + std::to_string(numberSize));
        const std::int32_t entries = ReadCount(ar, "number count", 8);
        numbers.assign(static_cast<std::size_t>(std::max(numberSize, 1)), nullptr);
        for (std::int32_t i = 0; i < entries; ++i) {
            const std::int32_t number = ar.ReadInt32();
            const std::int32_t id = ar.ReadInt32();
            if (number < 1 || number >= numberSize ||
                numbers[static_cast<std::size_t>(number)] != nullptr)
                throw BadIndex("trace number " + std::to_string(number));
            // Runs after all traces are read, so an empty slot here means the id belongs to no
            // trace in the stream.
            if (id < 1 || id >= idSize || ids[static_cast<std::size_t>(id)] == nullptr)
                throw BadIndex("trace id " + std::to_string(id) + " of number " +
                               std::to_string(number));
            numbers[static_cast<std::size_t>(number)] = ids[static_cast<std::size_t>(id)];
        }
    } catch (...) {
        // The traces read so far were bound without references of their own.
        for (auto& [id, trace] : loaded)
            trace->DetachSource();
        throw;
    }
    // A number the table does not confirm is taken from the table, or given anew.
    for (CNewTrace* t : ids)
        if (t != nullptr)
            t->SetNumber(-1);
    // With every number reset to -1, the first entry found for a trace sets its number. If entries
    // 2 and 5 both name one trace, it gets 2 and slot 5 is emptied for reuse.
    for (std::size_t n = 1; n < numbers.size(); ++n) {
        CNewTrace* t = numbers[n];
        if (t == nullptr)
            continue;
        if (t->GetNumber() > 0) // one trace named by two numbers keeps the first
            numbers[n] = nullptr;
        else
            t->SetNumber(static_cast<int>(n));
    }
    // Comes before the map is moved into m_loaded, and after the last check that can reject the
    // stream, so a refused load does not change the holder counts.
    RaiseCountsToTraces(containers, maths, loaded);
    m_ids = std::move(ids);
    m_numbers = std::move(numbers);
    m_loaded = std::move(loaded);
    // The old position has no meaning in the new table.
    m_cursor = -1;
    for (CNewTrace* t : m_ids) {
        // A trace that no entry named still needs a number and takes the lowest free one. If 1 and
        // 3 are in use, it gets 2.
        if (t != nullptr && t->GetNumber() < 1) {
            const int number = FirstFree(m_numbers);
            m_numbers[static_cast<std::size_t>(number)] = t;
            t->SetNumber(number);
        }
    }
}

CScreenTraceMgr* GetScreenTraceMgr() {
    // Built on the first call, so code that runs during program start can use it whatever the
    // order of initialization.
    static CScreenTraceMgr instance;
    return &instance;
}
