#pragma once

#include <deque>
#include <memory>
#include <string>

// Base of every undoable change. A command is a composite: the children its hooks create
// run at once and are later undone and redone together with it, in a fixed order:
//   Execute: before-children (in the order added), DoExecute, after-children (in order)
//   Undo:    after-children (newest first), DoUndo, before-children (newest first)
//   Redo:    before-children (in order), DoRedo, after-children (in order)
// A command owns its children. Derived commands override only the destructor, the two
// hooks, GetName and the three Do operations; the rest is the framework and stays fixed.
// Every operation returns 0; nobody tests the result.
class CQ7360RCommand {
public:
    CQ7360RCommand() = default;
    CQ7360RCommand(const CQ7360RCommand&) = delete;
    CQ7360RCommand& operator=(const CQ7360RCommand&) = delete;
    virtual ~CQ7360RCommand();

    // Take ownership of a heap-allocated child and run it at once (its own children
    // included), so that a hook walking a collection sees the effect of every child so far.
    int ExecuteChildBefore(CQ7360RCommand* child);
    int ExecuteChildAfter(CQ7360RCommand* child);

    virtual int OnBeforeExecute();
    virtual int OnAfterExecute();

    int RedoChildrenBefore();
    int RedoChildrenAfter();
    int UndoChildrenBefore();
    int UndoChildrenAfter();

    virtual std::string GetName() const;
    void SetName(const std::string& text);

    virtual int DoExecute();
    virtual int DoRedo();
    virtual int DoUndo();

    // The hooks run only here: redo never makes new children.
    int Execute();
    int Redo();
    int Undo();

private:
    using List = std::deque<std::unique_ptr<CQ7360RCommand>>;

    // Runs op on every child of from, front to back, moving each to the front of to.
    template <class Op> static void MoveChildren(List& from, List& to, Op op);

    std::string name;
    List beforeDone;   // executed, newest first
    List beforeUndone; // undone, oldest first
    List afterDone;
    List afterUndone;
};
