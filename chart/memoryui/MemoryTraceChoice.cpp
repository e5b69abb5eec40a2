/*
 * Holds the data rows, the memory rows that belong to the selected data row, and a selection in
 * each. A refill and a new data selection both end in RefillMemories(), which looks up the
 * memories by the selected row's trace number.
 */
#include "chart/memoryui/MemoryTraceChoice.h"

namespace {

int Count(const std::vector<TraceMathRow>& rows) {
    return static_cast<int>(rows.size());
}

// With three rows, 0 to 2 pass while -1 and 3 fail; an empty list accepts no row.
bool Inside(int row, const std::vector<TraceMathRow>& rows) {
    return row >= 0 && row < Count(rows);
}

} // namespace

void CMemoryTraceChoice::Refill(CScreenTraceMgr& traces, const CDataMemoryMgr& memories) {
    data_ = BuildMemorySourceRows(traces);
    dataRow_ = KeepSelection(dataRow_, Count(data_));
    RefillMemories(memories);
}

void CMemoryTraceChoice::RefillMemories(const CDataMemoryMgr& memories) {
    const TraceMathRow* source = SelectedData();
    if (source == nullptr)
        memories_.clear();
    else
        memories_ = BuildMemoryRows(memories, source->pair.traceNumber);
    memoryRow_ = KeepSelection(memoryRow_, Count(memories_));
}

void CMemoryTraceChoice::SelectData(int row, const CDataMemoryMgr& memories) {
    // Must be set before the memories are refilled, because that step finds its source through
    // dataRow_.
    dataRow_ = Inside(row, data_) ? row : -1;
    RefillMemories(memories);
}

void CMemoryTraceChoice::SelectMemory(int row) {
    memoryRow_ = Inside(row, memories_) ? row : -1;
}

const TraceMathRow* CMemoryTraceChoice::SelectedData() const {
    return Inside(dataRow_, data_) ? &data_[static_cast<std::size_t>(dataRow_)] : nullptr;
}

const TraceMathRow* CMemoryTraceChoice::SelectedMemory() const {
    return Inside(memoryRow_, memories_) ? &memories_[static_cast<std::size_t>(memoryRow_)]
                                         : nullptr;
}
