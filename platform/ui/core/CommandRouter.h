#pragma once

#include "platform/ui/core/CommandTarget.h"

#include <vector>

namespace velloran::ui {

// Routes a command along a chain of targets (typically view, document, frame, application):
// the first target with a handler runs it. Updating follows the same chain: the first update
// handler decides, and what it leaves unset keeps the item's present state; a command that
// some target handles but none updates is enabled, a command nobody handles is disabled, so
// menu items without a handler are never offered.
class CommandRouter {
public:
    // Targets are not owned; the first added is asked first.
    void AddTarget(CommandTarget* target);
    void RemoveTarget(CommandTarget* target);
    void Clear() { targets_.clear(); }

    // True when a handler ran.
    bool Execute(CommandId id) const;
    // Fills ui with what the chain decides for the command.
    void Update(CommandUi& ui) const;
    // Convenience: the state of one command.
    CommandUi Query(CommandId id) const;

private:
    std::vector<CommandTarget*> targets_;
};

} // namespace velloran::ui
