/*
 * Runs commands and moves them between an undo and a redo list, newest at the front of each.
 * Execute clears the redo list, while Undo and Redo pass the front command from one list to the
 * other.
 */
#include "model/command/CommandHistory.h"

namespace {

// Pops one by one to fix the order of destruction, which the standard leaves open for a deque's
// own clear.
void DeleteFrontToBack(std::deque<std::unique_ptr<CQ7360RCommand>>& list) {
    while (!list.empty())
        list.pop_front();
}

} // namespace

CCommandHistory::~CCommandHistory() {
    // Without this call the members would go in reverse order of declaration, the redo list first.
    Clear();
}

int CCommandHistory::Execute(CQ7360RCommand* command) {
    if (command == nullptr)
        return 0;
    std::unique_ptr<CQ7360RCommand> owned(command);
    DeleteFrontToBack(redoList);
    undoList.push_front(std::move(owned));
    // One command is added per call, so dropping one is enough: the 101st pushes out the oldest.
    if (undoList.size() > limit)
        undoList.pop_back();
    command->Execute();
    return 0;
}

int CCommandHistory::Undo() {
    if (undoList.empty())
        return 0;
    // The step runs before the move, so a command that throws stays in the undo list.
    undoList.front()->Undo();
    redoList.push_front(std::move(undoList.front()));
    undoList.pop_front();
    return 0;
}

int CCommandHistory::Redo() {
    if (redoList.empty())
        return 0;
    redoList.front()->Redo();
    undoList.push_front(std::move(redoList.front()));
    redoList.pop_front();
    return 0;
}

bool CCommandHistory::CanUndo() const {
    return !undoList.empty();
}

bool CCommandHistory::CanRedo() const {
    return !redoList.empty();
}

std::string CCommandHistory::GetUndoName() const {
    return undoList.empty() ? std::string() : undoList.front()->GetName();
}

std::string CCommandHistory::GetRedoName() const {
    return redoList.empty() ? std::string() : redoList.front()->GetName();
}

void CCommandHistory::Clear() {
    DeleteFrontToBack(undoList);
    DeleteFrontToBack(redoList);
}

CCommandHistory& GetCommandHistory() {
    static CCommandHistory history;
    return history;
}
