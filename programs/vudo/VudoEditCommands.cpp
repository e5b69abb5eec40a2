/*
 * Translates the Edit menu's Undo and Redo numbers into the chart view's own and forwards both
 * execution and state to it, while context help goes to the suite. Other commands are reported as
 * not handled.
 */
#include "programs/vudo/VudoEditCommands.h"

#include "app/frame/ui/SuiteCommands.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "programs/vudo/VudoCommandIds.h"

namespace vudo {

using velloran::ui::CommandId;
using velloran::ui::CommandUi;
using velloran::ui::UpdateResult;

namespace {
// The chart view's command behind an Edit entry; 0 for others.
CommandId ChartCommandOf(CommandId id) {
    // 0 is the "not ours" answer, which both callers test before they touch the chart view.
    if (id == id::kEditUndo)
        return chartmenu::kUndo;
    if (id == id::kEditRedo)
        return chartmenu::kRedo;
    return 0;
}
} // namespace

VudoEditCommands::VudoEditCommands(velloran::ui::CommandTarget& chart,
                                   frame::SuiteCommands& suite)
    : chart_(chart), suite_(suite) {}

bool VudoEditCommands::ExecuteCommand(CommandId id) {
    if (id == id::kContextHelp) {
        suite_.OnHelpTopics();
        return true;
    }
    const CommandId chart = ChartCommandOf(id);
    return chart != 0 && chart_.ExecuteCommand(chart);
}

UpdateResult VudoEditCommands::UpdateCommand(CommandUi& ui) {
    if (ui.Id() == id::kContextHelp)
        return UpdateResult::CommandOnly;
    const CommandId chart = ChartCommandOf(ui.Id());
    if (chart == 0)
        return UpdateResult::NoHandler;
    // The chart's rule: enabled while there is something to undo (redo), named for it.
    CommandUi inner(chart);
    // The chart view must see its own number, so it fills a second CommandUi whose state is then
    // copied back.
    const UpdateResult result = chart_.UpdateCommand(inner);
    // Copied only if the chart view set it, so an untouched state stays untouched in ui.
    if (inner.EnableSet())
        ui.Enable(inner.IsEnabled());
    // Only Undo gets the key after a tab: a text of "Undo" becomes "Undo", tab, "Ctrl+Z".
    if (inner.Text())
        ui.SetText(ui.Id() == id::kEditUndo ? *inner.Text() + "\tCtrl+Z" : *inner.Text());
    return result;
}

} // namespace vudo
