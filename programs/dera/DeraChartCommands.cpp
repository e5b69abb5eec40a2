/*
 * Routes the chart commands of the arch window to whatever serves them. One command map, shared by
 * all instances, leads a command number to its handler and its update rule. A handler acts on the
 * active chart, the command history or the document, or passes the command on to the framework's
 * chart handlers or the frame's dialogs; framework commands are renumbered on the way, dialog
 * commands keep their number. A choice from a context menu runs through the same map, apart from
 * two scaling commands, and what the map does not take is offered to the document.
 */
#include "programs/dera/DeraChartCommands.h"

#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "chart/viewmenu/ChartContextMenu.h"
#include "chart/viewmenu/ChartViewCommands.h"
#include "methods/arch/document/ArchChartMenus.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "methods/arch/document/DeraCommandIds.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"

namespace dera {

namespace {
using C = DeraChartCommands;
using velloran::ui::OnCommand;
using velloran::ui::OnCommandRange;
namespace menus = velloran::arch::menus;

// The format a format command or a "New Trace" command gives; 0 for none.
int FormatOf(velloran::ui::CommandId id) {
    // The menu tables are asked first, by main menu number and then by format number. Only a
    // number in neither reaches the "New Trace" pairs below, where TE gives 1 and TM gives 2.
    if (const menus::FormatRow* row = menus::FindByMainId(id))
        return row->format;
    if (const menus::FormatRow* row = menus::FindByFormatId(id))
        return row->format;
    if (id == id::kNewTraceTe || id == menus::kCtxNewTraceTe)
        return 1;
    if (id == id::kNewTraceTm || id == menus::kCtxNewTraceTm)
        return 2;
    return 0;
}

// Knows no "New Trace" numbers, unlike FormatOf; a number in neither table gives null.
const menus::FormatRow* RowOf(velloran::ui::CommandId id) {
    const menus::FormatRow* row = menus::FindByMainId(id);
    return row != nullptr ? row : menus::FindByFormatId(id);
}

// The framework's number of a chart command that this application numbers itself.
velloran::ui::CommandId FrameworkIdOf(velloran::ui::CommandId id) {
    struct Pair {
        velloran::ui::CommandId dera, framework;
    };
    // A command served by OnFrameworkCommand needs a row here as well as a range in Map().
    // kCtxRenameTrace, for example, goes on as kTraceRename; a number without a row gives 0.
    static constexpr Pair kPairs[] = {
        {id::kCouplingOff, chartmenu::kCouplingOff},
        {id::kCouplingChart, chartmenu::kCouplingChart},
        {id::kCouplingAll, chartmenu::kCouplingAll},
        {id::kNewChart, chartmenu::kNewChart},
        {id::kDeleteChart, chartmenu::kDeleteChart},
        {id::kTitle, chartmenu::kTitle},
        {id::kSubtitle, chartmenu::kSubtitle},
        {id::kTraceAttributes, chartmenu::kTraceAttributes},
        {id::kFont, chartmenu::kFont},
        {menus::kCtxRenameTrace, chartmenu::kTraceRename},
        {menus::kCtxDeleteTrace, chartmenu::kTraceDelete},
    };
    for (const Pair& p : kPairs) {
        if (p.dera == id) {
            return p.framework;
        }
    }
    return 0;
}

// The numbers taken from id:: are this application's own, which is why OnDialog and UpdateDialog
// can pass a command on without renumbering it.
frame::ChartDialogIds DialogIds() {
    frame::ChartDialogIds ids;
    ids.autoscale = 0; // served here, with the format commands
    ids.setScale = id::kSetScale;
    ids.defaultScale = id::kDefaultScale;
    ids.dataToMemory = id::kDataToMemory;
    ids.traceMath = 0;
    ids.marker = id::kMarker;
    return ids;
}

} // namespace

// Members are built in the order the class declares them, so frameworkHost_ must stay declared
// before framework_, which is built with it and is destroyed first. The framework's handlers get
// the same command history that "New Trace", Undo and Redo use here.
C::DeraChartCommands(CNewView& view, CArchDoc& document)
    : view_(view), doc_(document), frameworkHost_(document),
      framework_(std::make_unique<CChartViewCommands>(view, frameworkHost_, GetCommandHistory())),
      dialogs_(view, nullptr, DialogIds()) {}

// Defined here because the header only forward-declares CChartViewCommands, and unique_ptr needs
// the complete type to delete it.
C::~DeraChartCommands() = default;

bool DeraFrameworkHost::IsOperatorMode() {
    return doc_.IsOperatorMode();
}

const velloran::ui::CommandMap<C>& C::Map() {
    // Built on the first call and then kept. The entries hold member function pointers and no
    // object; Execute and Update are given the object to call them on.
    static const velloran::ui::CommandMap<C> map{
        OnCommandRange(id::kFormatTe, id::kFormatTm, &C::OnFormat, &C::UpdateFormat),
        OnCommandRange(id::kFormatLogMag, id::kFormatReal, &C::OnFormat, &C::UpdateFormat),
        OnCommandRange(32926, 32927, &C::OnFormat, &C::UpdateFormat),
        OnCommandRange(32950, 32959, &C::OnFormat, &C::UpdateFormat),
        OnCommandRange(32929, 32930, &C::OnFormatAll, &C::UpdateFormatAll),
        OnCommandRange(32960, 32969, &C::OnFormatAll, &C::UpdateFormatAll),
        OnCommandRange(id::kNewTraceTe, id::kNewTraceTm, &C::OnNewTrace, &C::UpdateNewTrace),
        OnCommandRange(menus::kCtxNewTraceTe, menus::kCtxNewTraceTm, &C::OnNewTrace,
                       &C::UpdateNewTrace),
        OnCommand(id::kAutoscale, &C::OnAutoscale, &C::UpdateAutoscale),
        OnCommand(id::kUndo, &C::OnUndo, &C::UpdateUndo),
        OnCommand(id::kRedo, &C::OnRedo, &C::UpdateRedo),
        OnCommand(menus::kCtxUndo, &C::OnUndo, &C::UpdateUndo),
        OnCommand(menus::kCtxRedo, &C::OnRedo, &C::UpdateRedo),
        OnCommandRange(id::kCouplingOff, id::kCouplingAll, &C::OnFrameworkCommand,
                       &C::UpdateFrameworkCommand),
        OnCommandRange(id::kDeleteChart, id::kTraceAttributes, &C::OnFrameworkCommand,
                       &C::UpdateFrameworkCommand),
        OnCommandRange(id::kFont, id::kFont, &C::OnFrameworkCommand, &C::UpdateFrameworkCommand),
        OnCommandRange(menus::kCtxRenameTrace, menus::kCtxDeleteTrace, &C::OnFrameworkCommand,
                       &C::UpdateFrameworkCommand),
        OnCommandRange(id::kSetScale, id::kDataToMemory, &C::OnDialog, &C::UpdateDialog),
        OnCommandRange(id::kMarker, id::kMarker, &C::OnDialog, &C::UpdateDialog),
    };
    return map;
}

bool C::ExecuteCommand(CommandId command) {
    return Map().Execute(*this, command);
}

velloran::ui::UpdateResult C::UpdateCommand(CommandUi& ui) {
    return Map().Update(*this, ui);
}

// Having no active channel counts as not measuring TM.
bool C::ActiveChannelMeasuresTm() const {
    const CArch* arch = doc_.channels.GetActiveChannel();
    return arch != nullptr && arch->m_teAndTm;
}

// Gives 0 when there is no active chart or the chart reports no active trace.
int C::ActiveTraceKind() const {
    int kind = 0, format = 0;
    const CPlotModel* chart = view_.GetActivePlot();
    return chart != nullptr && chart->GetActiveTraceKindAndFormat(kind, format) ? kind : 0;
}

void C::OnFormat(CommandId command) {
    CPlotModel* chart = view_.GetActivePlot();
    // View and trace data are refreshed only if the chart accepts the format; a refusal changes
    // nothing here.
    if (chart != nullptr && chart->SetActiveTracePlotFormat(FormatOf(command))) {
        view_.update();
        doc_.Host().RefreshTraceData(true);
    }
}

void C::UpdateFormat(CommandUi& ui) {
    const menus::FormatRow* row = RowOf(ui.Id());
    menus::ActiveTrace trace;
    const CPlotModel* chart = view_.GetActivePlot();
    // Without a chart the call is skipped: present is false, and kind and format keep their
    // defaults.
    trace.present =
        chart != nullptr && chart->GetActiveTraceKindAndFormat(trace.kind, trace.format);
    trace.teAndTm = ActiveChannelMeasuresTm();
    const menus::ItemState state = menus::FormatState(*row, trace);
    // The "Chart" menu shows the formats of the active trace's kind only.
    if (menus::FindByMainId(ui.Id()) != nullptr)
        ui.SetVisible(state.visible);
    ui.Enable(state.enabled);
    ui.SetCheck(state.checked);
}

void C::OnFormatAll(CommandId command) {
    const menus::FormatRow* row = menus::FindByFormatAllId(command);
    CPlotModel* chart = view_.GetActivePlot();
    if (row == nullptr || chart == nullptr)
        return;
    // Takes the row's kind along with the format, where OnFormat addresses the active trace alone.
    // There is no result to test, so the refresh follows in every case.
    chart->SetPlotFormatOfKind(row->kind, row->format);
    view_.update();
    doc_.Host().RefreshTraceData(true);
}

void C::UpdateFormatAll(CommandUi& ui) {
    const menus::FormatRow* row = menus::FindByFormatAllId(ui.Id());
    const int kind = ActiveTraceKind();
    // The row must be of the active trace's kind, which is 0 without a trace. A row of format 2
    // also needs a channel that measures both positions.
    ui.Enable(kind == row->kind && (row->format != 2 || ActiveChannelMeasuresTm()));
    int activeKind = 0, format = 0;
    const CPlotModel* chart = view_.GetActivePlot();
    // The check mark follows the active trace alone, so it says nothing about the formats of the
    // chart's other traces.
    ui.SetCheck(chart != nullptr && chart->GetActiveTraceKindAndFormat(activeKind, format) &&
                activeKind == row->kind && format == row->format);
}

std::vector<velloran::ui::MenuItem> C::ContextMenu(bool onTrace) const {
    return onTrace ? menus::TraceContextMenu(ActiveTraceKind()) : menus::ChartContextMenu();
}

void C::ShowContextMenu(int x, int y, bool onTrace) {
    // The point comes in the view's coordinates, while the menu is placed on the screen. A result
    // of 0 counts as no choice, so no menu command may be numbered 0.
    const CommandId chosen =
        TrackContextMenu(ContextMenu(onTrace), *this, view_.mapToGlobal(QPoint(x, y)), &view_);
    if (chosen != 0)
        RunContextCommand(chosen);
}

void C::RunContextCommand(CommandId command) {
    // These two must be caught before ExecuteCommand: the map would lead kAutoscale to
    // OnAutoscale, which scales through the chart instead of the framework's context command.
    if (command == id::kAutoscale) {
        framework_->ExecuteCommand(chartmenu::kCtxAutoscale);
    } else if (command == id::kDefaultScale) {
        framework_->ExecuteCommand(chartmenu::kCtxResetScale);
    } else if (!ExecuteCommand(command)) {
        // Reached only when the map does not take the command, so a number known to both is served
        // by this class.
        doc_.ExecuteCommand(command);
    }
}

void C::OnFrameworkCommand(CommandId command) {
    framework_->ExecuteCommand(FrameworkIdOf(command));
    view_.update();
}

void C::UpdateFrameworkCommand(CommandUi& ui) {
    // The framework knows the command by its own number, so it answers into a second CommandUi and
    // the answer is copied back. An enabled state it leaves unset counts as enabled; an unset
    // check mark stays unset.
    CommandUi inner(FrameworkIdOf(ui.Id()));
    framework_->UpdateCommand(inner);
    ui.Enable(!inner.EnableSet() || inner.IsEnabled());
    if (inner.CheckSet()) {
        ui.SetCheck(inner.IsChecked());
    }
}

void C::OnDialog(CommandId command) {
    dialogs_.ExecuteCommand(command);
}

void C::UpdateDialog(CommandUi& ui) {
    // Only the enabled state is copied back; a check mark set by the dialogs would be dropped.
    CommandUi inner(ui.Id());
    dialogs_.UpdateCommand(inner);
    ui.Enable(!inner.EnableSet() || inner.IsEnabled());
}

void C::OnNewTrace(CommandId command) {
    const int channel = doc_.channels.GetActiveChannelNumber();
    if (channel <= 0 || view_.GetActivePlot() == nullptr) {
        return;
    }
    // Running the command through the history, not adding the trace directly, is what lets OnUndo
    // take it back.
    GetCommandHistory().Execute(
        new CNewActiveTraceCommand(nullptr, &view_, "Data", CMeasDataId(channel, 0),
                                   velloran::arch::kResultType, FormatOf(command)));
    view_.update();
}

void C::UpdateNewTrace(CommandUi& ui) {
    const int channel = doc_.channels.GetActiveChannelNumber();
    // Asks for the same result type and data id that OnNewTrace gives its trace, so the two must
    // change together. HasData is asked only once there is a chart and a positive channel number.
    const bool data =
        view_.GetActivePlot() != nullptr && channel > 0 &&
        GetActiveMeasMgr()->HasData(velloran::arch::kResultType, CMeasDataId(channel, 0));
    // If channel 1 has data but measures TE only, TE (format 1) is enabled and TM (format 2) is
    // not.
    ui.Enable(data && (FormatOf(ui.Id()) == 1 || ActiveChannelMeasuresTm()));
}

void C::OnAutoscale() {
    if (CPlotModel* chart = view_.GetActivePlot()) {
        chart->Autoscale();
        view_.update();
    }
}

void C::UpdateAutoscale(CommandUi& ui) {
    ui.Enable(view_.GetActivePlot() != nullptr);
}

void C::OnUndo() {
    GetCommandHistory().Undo();
    view_.update();
    // The history is not this view's alone, so the document's views are updated as well as this
    // one.
    doc_.UpdateAllViews();
}

void C::OnRedo() {
    GetCommandHistory().Redo();
    view_.update();
    doc_.UpdateAllViews();
}

void C::UpdateUndo(CommandUi& ui) {
    ui.Enable(GetCommandHistory().CanUndo());
}

void C::UpdateRedo(CommandUi& ui) {
    ui.Enable(GetCommandHistory().CanRedo());
}

} // namespace dera
