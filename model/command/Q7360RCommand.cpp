/*
 * Runs, undoes and redoes a command together with its children. Four lists hold the children,
 * split by whether they run before or after the command's own step and by whether they are done or
 * undone. Undo and redo carry them between the done and undone lists, and the reversal this causes
 * gives each pass its order.
 */
#include "model/command/Q7360RCommand.h"

namespace {

void DeleteFrontToBack(std::deque<std::unique_ptr<CQ7360RCommand>>& list) {
    while (!list.empty())
        list.pop_front();
}

} // namespace

// Empties the lists explicitly, so children are deleted front to back and in this order of lists.
CQ7360RCommand::~CQ7360RCommand() {
    DeleteFrontToBack(beforeDone);
    DeleteFrontToBack(beforeUndone);
    DeleteFrontToBack(afterDone);
    DeleteFrontToBack(afterUndone);
}

int CQ7360RCommand::ExecuteChildBefore(CQ7360RCommand* child) {
    if (child == nullptr)
        return 0;
    // Recorded before it runs, so a child that throws is already owned and is reached by a later
    // undo.
    beforeDone.emplace_front(child);
    child->Execute();
    return 0;
}

int CQ7360RCommand::ExecuteChildAfter(CQ7360RCommand* child) {
    if (child == nullptr)
        return 0;
    afterDone.emplace_front(child);
    child->Execute();
    return 0;
}

int CQ7360RCommand::OnBeforeExecute() {
    return 0;
}

int CQ7360RCommand::OnAfterExecute() {
    return 0;
}

// Children A then B make the done list B, A. Undo runs B, then A, and leaves A, B; redo then runs
// A, then B, and restores B, A.
template <class Op> void CQ7360RCommand::MoveChildren(List& from, List& to, Op op) {
    // Each child moves only after its own step has run, so a child whose step throws is
    // still owned by exactly one list.
    while (!from.empty()) {
        op(*from.front());
        to.push_front(std::move(from.front()));
        from.pop_front();
    }
}

int CQ7360RCommand::RedoChildrenBefore() {
    MoveChildren(beforeUndone, beforeDone, [](CQ7360RCommand& c) { c.Redo(); });
    return 0;
}

int CQ7360RCommand::RedoChildrenAfter() {
    MoveChildren(afterUndone, afterDone, [](CQ7360RCommand& c) { c.Redo(); });
    return 0;
}

int CQ7360RCommand::UndoChildrenBefore() {
    MoveChildren(beforeDone, beforeUndone, [](CQ7360RCommand& c) { c.Undo(); });
    return 0;
}

int CQ7360RCommand::UndoChildrenAfter() {
    MoveChildren(afterDone, afterUndone, [](CQ7360RCommand& c) { c.Undo(); });
    return 0;
}

std::string CQ7360RCommand::GetName() const {
    return name;
}

void CQ7360RCommand::SetName(const std::string& text) {
    name = text;
}

int CQ7360RCommand::DoExecute() {
    return 0;
}

int CQ7360RCommand::DoRedo() {
    return 0;
}

int CQ7360RCommand::DoUndo() {
    return 0;
}

int CQ7360RCommand::Execute() {
    OnBeforeExecute();
    DoExecute();
    return OnAfterExecute();
}

int CQ7360RCommand::Redo() {
    RedoChildrenBefore();
    DoRedo();
    return RedoChildrenAfter();
}

// Mirrors Execute and Redo backwards, so each step is undone in the state it left behind.
int CQ7360RCommand::Undo() {
    UndoChildrenAfter();
    DoUndo();
    UndoChildrenBefore();
    return 0;
}
