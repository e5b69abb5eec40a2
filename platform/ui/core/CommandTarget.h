#pragma once

#include "platform/ui/core/CommandUi.h"

#include <initializer_list>
#include <vector>

namespace velloran::ui {

// What a target knows of a command when asked to update it.
enum class UpdateResult {
    NoHandler,   // the target neither handles nor updates the command
    CommandOnly, // it handles the command but has no update handler
    Updated,     // its update handler ran
};

// Anything that takes part in command routing: documents, views, frames, the application.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // Runs the command's handler; false when this target has none.
    virtual bool ExecuteCommand(CommandId id) = 0;
    // Runs the command's update handler, when there is one.
    virtual UpdateResult UpdateCommand(CommandUi& ui) = 0;
};

// One row of a command map: a command or a contiguous range of commands, a handler taking no
// argument or the command's identifier, and an update handler. Any of the three may be null.
template <class T> struct CommandEntry {
    CommandId first = 0;
    CommandId last = 0;
    void (T::*onCommand)() = nullptr;
    void (T::*onCommandId)(CommandId) = nullptr;
    void (T::*onUpdate)(CommandUi&) = nullptr;
};

template <class T>
CommandEntry<T> OnCommand(CommandId id, void (T::*handler)(),
                          void (T::*update)(CommandUi&) = nullptr) {
    return {id, id, handler, nullptr, update};
}

template <class T>
CommandEntry<T> OnCommandRange(CommandId first, CommandId last, void (T::*handler)(CommandId),
                               void (T::*update)(CommandUi&) = nullptr) {
    return {first, last, nullptr, handler, update};
}

template <class T> CommandEntry<T> OnUpdate(CommandId id, void (T::*update)(CommandUi&)) {
    return {id, id, nullptr, nullptr, update};
}

// A command map: rows are searched in order, the first row whose range holds the command
// serves it (a handler row and a separate update row for one command may both exist).
template <class T> class CommandMap {
public:
    CommandMap(std::initializer_list<CommandEntry<T>> rows) : rows_(rows) {}

    bool Execute(T& target, CommandId id) const {
        for (const auto& row : rows_) {
            if (id < row.first || id > row.last) {
                continue;
            }
            if (row.onCommand) {
                (target.*row.onCommand)();
                return true;
            }
            if (row.onCommandId) {
                (target.*row.onCommandId)(id);
                return true;
            }
        }
        return false;
    }

    UpdateResult Update(T& target, CommandUi& ui) const {
        bool handled = false;
        for (const auto& row : rows_) {
            if (ui.Id() < row.first || ui.Id() > row.last) {
                continue;
            }
            if (row.onUpdate) {
                (target.*row.onUpdate)(ui);
                return UpdateResult::Updated;
            }
            handled = handled || row.onCommand || row.onCommandId;
        }
        return handled ? UpdateResult::CommandOnly : UpdateResult::NoHandler;
    }

    bool Handles(CommandId id) const {
        for (const auto& row : rows_) {
            if (id >= row.first && id <= row.last && (row.onCommand || row.onCommandId)) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<CommandEntry<T>> rows_;
};

} // namespace velloran::ui
