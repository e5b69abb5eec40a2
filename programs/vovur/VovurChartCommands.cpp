/*
 * Takes command ids from the main menu and from the two context menus and turns each into a call
 * on the framework's chart commands, the chart dialogs, the plot or the main window. The main-menu
 * pair, ExecuteCommand and UpdateCommand, is also the fallback of the context pair, which first
 * translates ids that have a framework counterpart. An id passes from the probe's own tables to
 * the dialogs, then the framework and last the main window. The run and update sides must agree on
 * this order, or an entry shows one command's state and runs another.
 */
#include "programs/vovur/VovurChartCommands.h"

#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewmenu/ChartCommandHost.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "chart/viewmenu/ChartContextMenu.h"
#include "chart/viewmenu/ChartViewCommands.h"
#include "methods/probe/document/VovurChartFormats.h"
#include "model/command/CommandHistory.h"
#include "programs/vovur/VovurResources.h"

namespace vovur {

namespace {
using chartmenu::FormatColumn;
using velloran::ui::UpdateResult;
constexpr int kMaterialResults = 8;
} // namespace

VovurChartCommands::VovurChartCommands(CNewView& view, CChartViewCommands& framework,
                                       IChartCommandHost& host, QWidget* dialogParent)
    : view_(view), framework_(framework), host_(host), dialogs_(view, dialogParent) {}

// Null without an active plot as well as for a plot without an active trace, so callers test the
// result once.
CNewTrace* VovurChartCommands::ActiveTrace() const {
    CPlotModel* chart = view_.GetActivePlot();
    return chart != nullptr ? chart->GetActiveTrace() : nullptr;
}

bool VovurChartCommands::ExecuteCommand(CommandId id) {
    // The View menu's "Undo" and "Redo" step the command history as the chart's own do.
    if (id == id::kEditUndo)
        return framework_.ExecuteCommand(chartmenu::kUndo);
    if (id == id::kEditRedo)
        return framework_.ExecuteCommand(chartmenu::kRedo);
    if (const chartmenu::FormatRow* row = chart::FindRow(id, FormatColumn::Main)) {
        framework_.SetActiveTraceFormat(row->format);
        return true;
    }
    // Zero means the id is no "New Trace" entry, so a format numbered 0 could not be offered here.
    if (const int format = chart::NewTraceFormatOf(id)) {
        // The same test as in UpdateCommand, repeated because a command can arrive without its
        // menu entry having been updated. A failed test still counts as handled and keeps the id
        // from the dialogs.
        if (view_.GetActivePlot() != nullptr && host_.HasMeasData(kMaterialResults))
            host_.NewActiveTrace(format);
        return true;
    }
    return dialogs_.ExecuteCommand(id);
}

UpdateResult VovurChartCommands::UpdateCommand(CommandUi& ui) {
    if (ui.Id() == id::kEditUndo)
        return UpdateFrameworkEntry(chartmenu::kUndo, ui);
    if (ui.Id() == id::kEditRedo)
        return UpdateFrameworkEntry(chartmenu::kRedo, ui);
    if (const chartmenu::FormatRow* row = chart::FindRow(ui.Id(), FormatColumn::Main)) {
        int kind = 0, format = 0;
        CPlotModel* plot = view_.GetActivePlot();
        const bool hasTrace = plot != nullptr && plot->GetActiveTraceKindAndFormat(kind, format);
        // Without an active trace the entry follows the kind last reported through
        // ActiveTraceKindChanged, which is 0 until the first report.
        const chart::FormatEntryState state =
            chart::FormatEntry(*row, hasTrace, hasTrace ? kind : activeKind_, format);
        ui.SetVisible(state.visible);
        ui.Enable(state.enabled);
        ui.SetCheck(state.checked);
        return UpdateResult::Updated;
    }
    if (chart::NewTraceFormatOf(ui.Id()) != 0) {
        ui.Enable(view_.GetActivePlot() != nullptr && host_.HasMeasData(kMaterialResults));
        return UpdateResult::Updated;
    }
    return dialogs_.UpdateCommand(ui);
}

// Changes the plot directly instead of through the framework's commands, so the view must be told
// to repaint here.
void VovurChartCommands::SetFormatOfKind(int kind, int format) {
    if (CPlotModel* plot = view_.GetActivePlot()) {
        plot->SetPlotFormatOfKind(kind, format);
        view_.update();
    }
}

// Ids that are not special to the context menus fall through to ExecuteCommand; false lets
// RunContextCommand try the framework next.
bool VovurChartCommands::RunOwnContextCommand(CommandId id) {
    if (const chartmenu::FormatRow* row = chart::FindRow(id, FormatColumn::Trace)) {
        framework_.SetActiveTraceFormat(row->format);
        return true;
    }
    if (const chartmenu::FormatRow* row = chart::FindRow(id, FormatColumn::FormatAll)) {
        SetFormatOfKind(row->kind, row->format);
        return true;
    }
    switch (id) {
    case chart::kCtxTraceMath:
        return dialogs_.ExecuteCommand(chartmenu::kTraceMathMenu);
    case chart::kCtxUndo:
        return framework_.ExecuteCommand(chartmenu::kCtxUndo);
    case chart::kCtxRedo:
        return framework_.ExecuteCommand(chartmenu::kCtxRedo);
    default:
        return ExecuteCommand(id);
    }
}

bool VovurChartCommands::RunContextCommand(CommandId id, int x) {
    // Both attempts below use the translated id, not the one from the menu. Zero means there is no
    // translation, and the original id goes on to the next steps.
    if (const CommandId framework = chart::FrameworkContextId(id)) {
        // "Scale..." becomes the document's "Set Scale..." of the main window.
        if (!framework_.ExecuteCommand(framework))
            host_.RunDocumentCommand(framework);
        return true;
    }
    if (RunOwnContextCommand(id))
        return true;
    // Caught before the framework's ExecuteCommand, which takes only an id and could not learn
    // where the click was.
    if (id == chartmenu::kCtxMarkerInsert) {
        framework_.InsertMarkerAt(x);
        return true;
    }
    if (framework_.ExecuteCommand(id))
        return true;
    // "Measurements..." and the like belong to the main window.
    host_.RunDocumentCommand(id);
    return true;
}

// Asks the framework under its own id through a separate CommandUi, then copies only the states it
// really set, so that an unset state does not overwrite the caller's.
UpdateResult VovurChartCommands::UpdateFrameworkEntry(CommandId framework, CommandUi& ui) {
    CommandUi inner(framework);
    const UpdateResult result = framework_.UpdateCommand(inner);
    if (inner.EnableSet())
        ui.Enable(inner.IsEnabled());
    if (inner.CheckSet())
        ui.SetCheck(inner.IsChecked());
    // Never NoHandler, so UpdateContextCommand stops at this answer and does not ask the framework
    // again with the probe's id.
    return result == UpdateResult::NoHandler ? UpdateResult::CommandOnly : result;
}

UpdateResult VovurChartCommands::UpdateContextCommand(CommandUi& ui) {
    const CommandId id = ui.Id();
    if (const CommandId framework = chart::FrameworkContextId(id))
        return UpdateFrameworkEntry(framework, ui);
    const chartmenu::FormatRow* row = chart::FindRow(id, FormatColumn::Trace);
    if (row == nullptr)
        row = chart::FindRow(id, FormatColumn::FormatAll);
    if (row != nullptr) {
        const CNewTrace* trace = ActiveTrace();
        ui.Enable(trace != nullptr);
        // Kind and format must both match: for a row of kind 1 and format 2, an active trace of
        // kind 1 and format 3 leaves the entry enabled but unchecked.
        ui.SetCheck(trace != nullptr && trace->GetDataKind() == row->kind &&
                    trace->GetPlotFormat() == row->format);
        return UpdateResult::Updated;
    }
    if (id == chart::kCtxUndo || id == chart::kCtxRedo) {
        ui.Enable(id == chart::kCtxUndo ? GetCommandHistory().CanUndo()
                                        : GetCommandHistory().CanRedo());
        return UpdateResult::Updated;
    }
    if (id == chart::kCtxTraceMath)
        return UpdateResult::CommandOnly;
    const UpdateResult own = UpdateCommand(ui);
    if (own != UpdateResult::NoHandler)
        return own;
    const UpdateResult framework = framework_.UpdateCommand(ui);
    return framework == UpdateResult::NoHandler ? UpdateResult::CommandOnly : framework;
}

void VovurChartCommands::ShowContextMenu(int x, int y, bool onTraceName) {
    const CNewTrace* trace = ActiveTrace();
    const std::vector<velloran::ui::MenuItem> items =
        onTraceName ? chart::TraceContextMenu(trace != nullptr ? trace->GetDataKind() : 0)
                    : chart::ChartContextMenu();
    // Carries the click's x along with the commands, since the CommandTarget interface passes only
    // an id. It lives on the stack, which suffices because the menu's choice is returned before
    // this method ends.
    class ContextTarget : public velloran::ui::CommandTarget {
    public:
        ContextTarget(VovurChartCommands& commands, int x) : commands_(commands), x_(x) {}
        bool ExecuteCommand(CommandId id) override { return commands_.RunContextCommand(id, x_); }
        UpdateResult UpdateCommand(CommandUi& ui) override {
            return commands_.UpdateContextCommand(ui);
        }

    private:
        VovurChartCommands& commands_;
        int x_;
    } target(*this, x);
    const CommandId chosen =
        TrackContextMenu(items, target, view_.mapToGlobal(QPoint(x, y)), &view_);
    if (chosen != 0)
        RunContextCommand(chosen, x);
}

} // namespace vovur
