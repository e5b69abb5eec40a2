#pragma once
// What the "Data To Memory" dialog lists and allows, without a dialog: the data traces, the
// memories of the selected one, both selections, and which buttons may act. A refill keeps
// the selected row number (the last row when the list got shorter, the first when nothing
// was selected).

#include "chart/plot/TraceMathRows.h"

#include <vector>

class CDataMemoryMgr;
class CScreenTraceMgr;

class CMemoryTraceChoice {
public:
    // Both lists, from the traces on screen and the memories.
    void Refill(CScreenTraceMgr& traces, const CDataMemoryMgr& memories);
    // The memories of the selected data trace again (after a new or deleted memory).
    void RefillMemories(const CDataMemoryMgr& memories);
    // A data row (-1 for none); its memories are listed.
    void SelectData(int row, const CDataMemoryMgr& memories);
    void SelectMemory(int row);

    const std::vector<TraceMathRow>& DataRows() const { return data_; }
    const std::vector<TraceMathRow>& MemoryRows() const { return memories_; }
    int DataSelection() const { return dataRow_; }
    int MemorySelection() const { return memoryRow_; }
    // Null without a selection.
    const TraceMathRow* SelectedData() const;
    const TraceMathRow* SelectedMemory() const;

    bool CanAddMemory() const { return SelectedData() != nullptr; }
    bool CanOverwrite() const { return SelectedData() != nullptr && SelectedMemory() != nullptr; }
    bool CanDelete() const { return SelectedMemory() != nullptr; }
    bool CanDisplay(bool hasActiveChart) const {
        return hasActiveChart && SelectedMemory() != nullptr;
    }

private:
    std::vector<TraceMathRow> data_;
    std::vector<TraceMathRow> memories_;
    int dataRow_ = -1;
    int memoryRow_ = -1;
};
