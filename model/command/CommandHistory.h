#pragma once

#include "model/command/Q7360RCommand.h"

#include <deque>
#include <memory>
#include <string>

// The process's undo and redo lists. The history owns every command it holds: a new
// command deletes the redo list, and the oldest command beyond the limit is deleted.
// UI thread only.
class CCommandHistory {
public:
    CCommandHistory() = default;
    CCommandHistory(const CCommandHistory&) = delete;
    CCommandHistory& operator=(const CCommandHistory&) = delete;
    ~CCommandHistory();

    // Takes ownership of a heap-allocated command, records it and runs it. The command is
    // in the undo list before it runs; a null command is ignored.
    int Execute(CQ7360RCommand* command);
    int Undo();
    int Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    std::string GetUndoName() const;
    std::string GetRedoName() const;
    // Deletes the undo list, then the redo list.
    void Clear();

private:
    using List = std::deque<std::unique_ptr<CQ7360RCommand>>;

    List undoList; // newest at the front
    List redoList; // most recently undone at the front
    unsigned int limit = 100;
};

// The one history of the process, created empty on first use and destroyed at exit.
CCommandHistory& GetCommandHistory();
