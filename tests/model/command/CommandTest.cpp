/*
 * Checks how commands and the history that holds them run, undo, redo and delete. LoggedCommand
 * writes each hook, step and destructor call into a log shared by the whole tree, so a test can
 * compare one flat list against the expected order. Children are added from inside the two hooks
 * and run at once, while undo and redo replay the stored children without calling the hooks again.
 * Each log must outlive the commands that write to it, since even their destructors add entries.
 */
#include "model/command/CommandHistory.h"
#include "model/command/Q7360RCommand.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A command that writes every step it takes into a shared log. Its children are given as
// factories so that each run of a hook makes fresh objects, as real commands do.
class LoggedCommand : public CQ7360RCommand {
public:
    using Factory = std::function<CQ7360RCommand*()>;

    // The factories are kept and called only when a hook runs, so building a command creates no
    // child objects yet.
    LoggedCommand(std::string id, Log& log, std::vector<Factory> before = {},
                  std::vector<Factory> after = {})
        : id(std::move(id)), log(log), before(std::move(before)), after(std::move(after)) {
        // The parameter has been moved from by now, so the name must come from the member.
        SetName(this->id);
    }
    // Runs ahead of the base destructor, so a parent's entry comes before those of its children.
    ~LoggedCommand() override { log.push_back(id + ".delete"); }

    // The entry is logged before any child is made, and each child runs to its end inside the
    // loop. That is why the log shows C.before, then all of B1, then B2.
    int OnBeforeExecute() override {
        log.push_back(id + ".before");
        for (auto& make : before)
            ExecuteChildBefore(make());
        return 0;
    }
    int OnAfterExecute() override {
        log.push_back(id + ".after");
        for (auto& make : after)
            ExecuteChildAfter(make());
        return 0;
    }
    int DoExecute() override {
        log.push_back(id + ".do");
        return 0;
    }
    int DoUndo() override {
        log.push_back(id + ".undo");
        return 0;
    }
    int DoRedo() override {
        log.push_back(id + ".redo");
        return 0;
    }

private:
    std::string id;
    Log& log;
    std::vector<Factory> before;
    std::vector<Factory> after;
};

// Only the own steps of the commands, without hooks and deletions.
Log OwnSteps(const Log& log) {
    // The split is at the last dot, so an id may itself contain dots. Hook and delete entries are
    // dropped and the order is kept.
    Log out;
    for (const auto& entry : log) {
        const auto dot = entry.rfind('.');
        const auto step = entry.substr(dot + 1);
        if (step == "do" || step == "undo" || step == "redo")
            out.push_back(entry);
    }
    return out;
}

// The id is captured by value because the factory outlives this call; the log is captured by
// reference and must outlive the factory.
LoggedCommand::Factory Leaf(const std::string& id, Log& log) {
    return [id, &log] { return new LoggedCommand(id, log); };
}

// C with before-children B1, B2 and after-children A1, A2; B2 has children of its own
// (X before, Y after) so that nesting is covered too.
CQ7360RCommand* MakeTree(Log& log) {
    auto b2 = [&log] { return new LoggedCommand("B2", log, {Leaf("X", log)}, {Leaf("Y", log)}); };
    return new LoggedCommand("C", log, {Leaf("B1", log), b2}, {Leaf("A1", log), Leaf("A2", log)});
}

TEST(CommandOrder, ExecuteUndoRedoRunChildrenInTheirFixedOrders) {
    Log log;
    CCommandHistory history;
    history.Execute(MakeTree(log));
    EXPECT_EQ(log, (Log{"C.before",  "B1.before", "B1.do",   "B1.after",  "B2.before", "X.before",
                        "X.do",      "X.after",   "B2.do",   "B2.after",  "Y.before",  "Y.do",
                        "Y.after",   "C.do",      "C.after", "A1.before", "A1.do",     "A1.after",
                        "A2.before", "A2.do",     "A2.after"}));

    // Undo is the exact mirror of redo at every level. B2 expands to X, B2, Y on redo and to Y,
    // B2, X on undo, in the place where B2 stands among its siblings.
    const Log undoOrder{"A2.undo", "A1.undo", "C.undo", "Y.undo", "B2.undo", "X.undo", "B1.undo"};
    const Log redoOrder{"B1.redo", "X.redo", "B2.redo", "Y.redo", "C.redo", "A1.redo", "A2.redo"};
    // Repeated rounds show that undo and redo leave the child lists in an order that can be walked
    // again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        log.clear();
        history.Undo();
        EXPECT_EQ(log, undoOrder); // no hooks and nothing deleted either
        log.clear();
        history.Redo();
        EXPECT_EQ(log, redoOrder);
    }
}

// A hook sees the effect of every child it has already added, because each child runs
// completely when it is added: the usual pattern of deleting items one by one.
class RemoveItem : public CQ7360RCommand {
public:
    // The index is valid only for the list as it stands when this command runs, so siblings must
    // be undone in reverse order.
    RemoveItem(std::vector<int>& items, std::size_t index) : items(items), index(index) {}
    // The value is saved before the erase, because undo needs it to put the item back at the same
    // index.
    int DoExecute() override {
        removed = items[index];
        items.erase(items.begin() + static_cast<long>(index));
        return 0;
    }
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override {
        items.insert(items.begin() + static_cast<long>(index), removed);
        return 0;
    }

private:
    std::vector<int>& items;
    std::size_t index;
    int removed = 0;
};

class RemoveOdd : public CQ7360RCommand {
public:
    explicit RemoveOdd(std::vector<int>& items) : items(items) {}
    int OnBeforeExecute() override {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] % 2 != 0) {
                ExecuteChildBefore(new RemoveItem(items, i));
                // At i = 0 the decrement wraps the unsigned index and the loop's increment brings
                // it back to 0. For {1, 2, 3, 3, 4, 5} the children get the indexes 0, 1, 1, 2,
                // each counted in the list already shortened by the earlier ones.
                --i; // the child has already taken the item away
            }
        }
        return 0;
    }

private:
    std::vector<int>& items;
};

// RemoveOdd overrides no step of its own, so undo has to rebuild the list through the children
// alone: 5 goes in at 2, 3 at 1, 3 at 1 and 1 at 0. The second undo shows that a redo leaves the
// children ready to be reversed again.
TEST(CommandOrder, ChildrenRestoreTheWholeEffectWhenTheOwnStepsDoNothing) {
    std::vector<int> items{1, 2, 3, 3, 4, 5};
    CCommandHistory history;
    history.Execute(new RemoveOdd(items));
    EXPECT_EQ(items, (std::vector<int>{2, 4}));
    history.Undo();
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 3, 4, 5}));
    history.Redo();
    EXPECT_EQ(items, (std::vector<int>{2, 4}));
    history.Undo();
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 3, 4, 5}));
}

TEST(CommandOwnership, ChildrenAreDeletedWithTheirCommandListByList) {
    struct Case {
        const char* title;
        // Counts the steps taken after executing: 0 is none, 1 is an undo, 2 is an undo followed
        // by a redo.
        int undos;
        Log deletions;
    };
    // done lists hold the newest child first, undone lists the oldest first
    const Case cases[] = {
        {"executed", 0, {"B2", "B1", "A2", "A1"}},
        {"undone", 1, {"B1", "B2", "A1", "A2"}},
        {"redone", 2, {"B2", "B1", "A2", "A1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Log log;
        {
            // The command lives on the stack, so leaving the block runs its destructor without a
            // history being involved.
            LoggedCommand command("C", log, {Leaf("B1", log), Leaf("B2", log)},
                                  {Leaf("A1", log), Leaf("A2", log)});
            command.Execute();
            if (c.undos >= 1)
                command.Undo();
            if (c.undos >= 2)
                command.Redo();
            // Drops what the steps logged, leaving just the entries from destruction.
            log.clear();
        }
        Log expected;
        expected.push_back("C.delete"); // the derived destructor runs before the base's
        for (const auto& id : c.deletions)
            expected.push_back(id + ".delete");
        EXPECT_EQ(log, expected);
    }
}

// The history receives 101 commands, c0 to c100, and only the last of them pushes it over the
// limit. c0 carries a child to show that the whole tree goes with it.
TEST(CommandHistoryLimit, TheOldestCommandBeyondOneHundredIsDeletedWithItsChildren) {
    Log log;
    CCommandHistory history;
    history.Execute(new LoggedCommand("c0", log, {Leaf("c0child", log)}));
    for (int i = 1; i <= 100; ++i)
        history.Execute(new LoggedCommand("c" + std::to_string(i), log));

    Log deleted;
    for (const auto& entry : log)
        if (entry.ends_with(".delete"))
            deleted.push_back(entry);
    EXPECT_EQ(deleted, (Log{"c0.delete", "c0child.delete"}));

    // The oldest is gone before the newest runs.
    const auto gone = std::find(log.begin(), log.end(), "c0.delete");
    const auto ran = std::find(log.begin(), log.end(), "c100.do");
    EXPECT_LT(gone - log.begin(), ran - log.begin());

    int undone = 0;
    while (history.CanUndo()) {
        // Names run from c100 down to c1, so the count of 100 also proves that c0 can no longer be
        // undone.
        EXPECT_EQ(history.GetUndoName(), "c" + std::to_string(100 - undone));
        history.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(history.GetRedoName(), "c1");
}

TEST(CommandHistoryLists, ANewCommandDeletesTheRedoList) {
    Log log;
    CCommandHistory history;
    history.Execute(new LoggedCommand("first", log));
    history.Execute(new LoggedCommand("second", log, {Leaf("secondChild", log)}));
    history.Execute(new LoggedCommand("third", log));
    // Undoes third and then second, so second is the next to redo and heads the redo list.
    history.Undo();
    history.Undo();
    EXPECT_TRUE(history.CanRedo());
    EXPECT_EQ(history.GetRedoName(), "second");

    log.clear();
    history.Execute(new LoggedCommand("fourth", log));
    // most recently undone first, then the new command runs
    EXPECT_EQ(log, (Log{"second.delete", "secondChild.delete", "third.delete", "fourth.before",
                        "fourth.do", "fourth.after"}));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.GetRedoName(), "");
    EXPECT_EQ(history.GetUndoName(), "fourth");

    log.clear();
    history.Undo();
    history.Undo();
    EXPECT_EQ(OwnSteps(log), (Log{"fourth.undo", "first.undo"}));
    EXPECT_FALSE(history.CanUndo());
}

// Undo and redo on an empty list return 0 and an empty name stands for no entry, so callers need
// no check beforehand.
TEST(CommandHistoryLists, EmptyListsChangeNothing) {
    Log log;
    CCommandHistory history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.GetUndoName(), "");
    EXPECT_EQ(history.GetRedoName(), "");
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(history.Redo(), 0);

    history.Execute(new LoggedCommand("only", log));
    history.Redo(); // nothing undone: nothing to redo
    EXPECT_EQ(history.GetUndoName(), "only");
    history.Undo();
    history.Undo(); // nothing left to undo
    EXPECT_EQ(OwnSteps(log), (Log{"only.do", "only.undo"}));
    EXPECT_EQ(history.GetRedoName(), "only");
    // A null command is ignored entirely: it does not even discard the redo list, as a real
    // command would.
    history.Execute(nullptr);
    EXPECT_TRUE(history.CanRedo());
}

// Two undos leave u2, u1 on the undo list and r1, r2 on the redo list, newest done and most
// recently undone first. Clear deletes in that order.
TEST(CommandHistoryLists, ClearDeletesTheUndoListThenTheRedoList) {
    Log log;
    CCommandHistory history;
    for (const char* id : {"u1", "u2", "r1", "r2"})
        history.Execute(new LoggedCommand(id, log));
    history.Undo();
    history.Undo();
    log.clear();
    history.Clear();
    EXPECT_EQ(log, (Log{"u2.delete", "u1.delete", "r1.delete", "r2.delete"}));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

TEST(CommandHistoryLists, TheHistoryDeletesWhatItHoldsWhenItGoes) {
    Log log;
    {
        CCommandHistory history;
        history.Execute(new LoggedCommand("kept", log));
        history.Execute(new LoggedCommand("undone", log));
        history.Undo();
        // Only the history's destructor can add entries after this point.
        log.clear();
    }
    EXPECT_EQ(log, (Log{"kept.delete", "undone.delete"}));
}

// GetCommandHistory returns one shared object, so entries left by other tests are cleared before
// anything is checked.
TEST(CommandDirect, ACommandRunOutsideTheHistoryLeavesNoEntry) {
    CCommandHistory& history = GetCommandHistory();
    EXPECT_EQ(&history, &GetCommandHistory());
    history.Clear();

    Log log;
    {
        LoggedCommand direct("direct", log, {Leaf("child", log)});
        direct.Execute();
    }
    EXPECT_EQ(log, (Log{"direct.before", "child.before", "child.do", "child.after", "direct.do",
                        "direct.after", "direct.delete", "child.delete"}));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());

    history.Execute(new LoggedCommand("global", log));
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "global");
    // The shared history outlives this test's log, so the command has to be deleted here, while
    // its destructor can still write.
    history.Clear();
}

} // namespace
