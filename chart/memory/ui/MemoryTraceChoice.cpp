/*
 * Keeps the two row lists and their selections in step: the memory rows are rebuilt from the
 * selected data row, so each change of the data goes on to the memories.
 */
#include "chart/memory/ui/MemoryTraceChoice.h"

void CMemoryTraceChoice::Refill(CScreenTraceMgr& traces, const CDataMemoryMgr& memories) {
    // The data row must be settled before the memories are refilled, because they are looked up by
    // its trace number.
    data_ = BuildMemorySourceRows(traces);
    dataRow_ = KeepSelection(dataRow_, RowCount(data_));
    RefillMemories(memories);
}

void CMemoryTraceChoice::RefillMemories(const CDataMemoryMgr& memories) {
    const TraceMathRow* source = SelectedData();
    if (source == nullptr)
        memories_.clear();
    else
        memories_ = BuildMemoryRows(memories, source->pair.traceNumber);
    memoryRow_ = KeepSelection(memoryRow_, RowCount(memories_));
}

void CMemoryTraceChoice::SelectData(int row, const CDataMemoryMgr& memories) {
    dataRow_ = HasRow(data_, row) ? row : -1;
    RefillMemories(memories);
}

void CMemoryTraceChoice::SelectMemory(int row) {
    memoryRow_ = HasRow(memories_, row) ? row : -1;
}

// The pointer leads into the row vector and is valid only until the next refill.
const TraceMathRow* CMemoryTraceChoice::SelectedData() const {
    return HasRow(data_, dataRow_) ? &data_[static_cast<std::size_t>(dataRow_)] : nullptr;
}

const TraceMathRow* CMemoryTraceChoice::SelectedMemory() const {
    return HasRow(memories_, memoryRow_) ? &memories_[static_cast<std::size_t>(memoryRow_)]
                                         : nullptr;
}
