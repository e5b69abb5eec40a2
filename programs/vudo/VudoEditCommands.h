#pragma once
// The Edit menu's "Undo" and "Redo" and the Ctrl+Z keys of the transmission-line window: the
// chart view's own Undo and Redo of the command history, under the platform's numbers; and
// Shift+F1, the platform's context help, which shows the suite's manual as F1 does.

#include "platform/ui/core/CommandTarget.h"

namespace frame {
class SuiteCommands;
}

namespace vudo {

class VudoEditCommands : public velloran::ui::CommandTarget {
public:
    // chart: the chart view's command target; suite: the commands that show the manual.
    VudoEditCommands(velloran::ui::CommandTarget& chart, frame::SuiteCommands& suite);

    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

private:
    velloran::ui::CommandTarget& chart_;
    frame::SuiteCommands& suite_;
};

} // namespace vudo
