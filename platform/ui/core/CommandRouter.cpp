#include "platform/ui/core/CommandRouter.h"

#include <algorithm>

namespace velloran::ui {

void CommandRouter::AddTarget(CommandTarget* target) {
    if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end()) {
        targets_.push_back(target);
    }
}

void CommandRouter::RemoveTarget(CommandTarget* target) {
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

bool CommandRouter::Execute(CommandId id) const {
    // A copy: a handler may change the chain (close a view, say) while it runs.
    const auto chain = targets_;
    for (CommandTarget* target : chain) {
        if (target->ExecuteCommand(id)) {
            return true;
        }
    }
    return false;
}

void CommandRouter::Update(CommandUi& ui) const {
    bool handled = false;
    for (CommandTarget* target : targets_) {
        const UpdateResult result = target->UpdateCommand(ui);
        if (result == UpdateResult::Updated) {
            return; // what the handler left unset keeps the item's present state
        }
        handled = handled || result == UpdateResult::CommandOnly;
    }
    ui.Enable(handled);
}

CommandUi CommandRouter::Query(CommandId id) const {
    CommandUi ui(id);
    Update(ui);
    return ui;
}

} // namespace velloran::ui
