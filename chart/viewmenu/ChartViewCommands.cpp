/*
 * Routes the command ids of the chart menus and format buttons through one static table to member
 * handlers, with update rules for many of them. Handlers start from the view's active chart or
 * trace and do nothing when it is absent. From there a change takes one of three ways: straight
 * onto the chart followed by a repaint, as a command object through the history so that it can be
 * undone, or out to the host. ShowContextMenu records the click before the menu opens, because
 * inserting a marker reads it later.
 */
#include "chart/viewmenu/ChartViewCommands.h"

#include "chart/marker/Marker.h"
#include "chart/markercmd/MarkerCommands.h"
#include "chart/scale/ui/TracePropertyDlg.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/ChartCommands.h"
#include "chart/viewcmd/TraceCommands.h"
#include "chart/viewmenu/ChartCommandHost.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "chart/viewmenu/ChartCommandRules.h"
#include "chart/viewmenu/ChartContextMenu.h"
#include "chart/viewmenu/ChartFormatTable.h"
#include "chart/viewmenu/ChartMenuLayout.h"
#include "chart/viewmenu/MarkerSetAtDlg.h"
#include "chart/viewmenu/RenameTitleDlg.h"
#include "chart/viewmenu/SetFontDlg.h"
#include "model/command/CommandHistory.h"

using namespace chartmenu;
using velloran::ui::CommandMap;
using velloran::ui::OnCommand;
using velloran::ui::OnCommandRange;
using velloran::ui::OnUpdate;
using velloran::ui::UpdateResult;

using C = CChartViewCommands;

const CommandMap<C>& CChartViewCommands::Map() {
    // Built on the first call and shared by every instance, since the entries hold member pointers
    // and the object arrives with Execute or Update. A range may cover ids its handler has no row
    // for: the format handlers look the id up again and ignore a miss. kMarkerMenu has an update
    // rule only, so executing it is left to the document, which kCtxMarker reaches through
    // OnDocumentCommand.
    static const CommandMap<C> map{
        OnCommandRange<C>(32952, 32959, &C::OnFormat, &C::UpdateFormat),
        OnCommandRange<C>(32968, 32968, &C::OnFormat, &C::UpdateFormat),
        OnCommandRange<C>(33143, 33153, &C::OnFormat, &C::UpdateFormat),
        OnCommandRange<C>(32961, 32967, &C::OnNewTrace, &C::UpdateNewTrace),
        OnCommandRange<C>(32974, 32974, &C::OnNewTrace, &C::UpdateNewTrace),
        OnCommandRange<C>(kCouplingOff, kCouplingAll, &C::OnCoupling, &C::UpdateCoupling),
        OnCommand<C>(kNewChart, &C::OnNewChart),
        OnCommand<C>(kDeleteChart, &C::OnDeleteChart),
        OnCommand<C>(kTitle, &C::OnTitle),
        OnCommand<C>(kSubtitle, &C::OnSubtitle),
        OnCommand<C>(kShowErrors, &C::OnShowErrors, &C::UpdateShowErrors),
        OnCommand<C>(kTraceAttributes, &C::OnTraceAttributes),
        OnCommand<C>(kFont, &C::OnFont),
        OnCommand<C>(kNrwDiscontinuity, &C::OnNrwDiscontinuity, &C::UpdateNrw),
        OnCommand<C>(kUndo, &C::OnUndo, &C::UpdateUndo),
        OnCommand<C>(kRedo, &C::OnRedo, &C::UpdateRedo),
        OnUpdate<C>(kMarkerMenu, &C::UpdateMarker),
        OnCommand<C>(kCopy, &C::OnCopy),
        OnCommand<C>(kMeasurementReport, &C::OnReport),
        // The context menus' entries.
        OnCommandRange<C>(32998, 33006, &C::OnNewTrace, &C::UpdateNewTrace),
        OnCommandRange<C>(33007, 33021, &C::OnTraceFormat, &C::UpdateTraceFormat),
        OnCommandRange<C>(33154, 33163, &C::OnTraceFormat, &C::UpdateTraceFormat),
        OnCommandRange<C>(33126, 33134, &C::OnFormatAll),
        OnCommandRange<C>(33164, 33173, &C::OnFormatAll),
        OnCommandRange<C>(kCtxCouplingOff, kCtxCouplingAll, &C::OnCoupling, &C::UpdateCoupling),
        OnCommand<C>(kCtxUndo, &C::OnUndo, &C::UpdateUndo),
        OnCommand<C>(kCtxRedo, &C::OnRedo, &C::UpdateRedo),
        OnCommand<C>(kCtxAutoscale, &C::OnAutoscaleTrace),
        OnCommand<C>(kCtxResetScale, &C::OnResetScaleTrace),
        OnCommand<C>(kCtxAutoscaleAll, &C::OnAutoscaleAll),
        OnCommand<C>(kCtxResetScaleAll, &C::OnResetScaleAll),
        OnCommand<C>(kCtxNewChart, &C::OnNewChart),
        OnCommand<C>(kCtxDeleteChart, &C::OnDeleteChart),
        OnCommand<C>(kCtxCopyChart, &C::OnCopyChart),
        OnCommand<C>(kCtxCopyToClipboard, &C::OnCopy),
        OnCommand<C>(kCtxMarkerInsert, &C::OnInsertMarker),
        OnCommand<C>(kCtxMarkerSetAt, &C::SetMarkerAt),
        OnCommand<C>(kCtxMarkerDelete, &C::OnMarkerDelete),
        OnCommand<C>(kTraceRename, &C::OnTraceRename),
        OnCommand<C>(kTraceDelete, &C::OnTraceDelete),
        OnCommandRange<C>(kCtxScale, kCtxScale, &C::OnDocumentCommand),
        OnCommandRange<C>(kCtxMarker, kCtxMarker, &C::OnDocumentCommand),
        OnCommandRange<C>(kCtxTraceMath, kCtxTraceMath, &C::OnDocumentCommand),
    };
    return map;
}

namespace {
// The context entries that run a command of the document's.
CommandId DocumentCommandOf(CommandId id) {
    // Map() sends three ids here, so the default branch stands for kCtxTraceMath. Another id
    // routed to OnDocumentCommand needs its own case, or it would open trace math.
    switch (id) {
    case kCtxScale:
        return kSetScaleMenu;
    case kCtxMarker:
        return kMarkerMenu;
    default:
        return kTraceMathMenu;
    }
}

// Keeps the view's order, so that a chart's position in the vector equals its plot index.
// SetScaleCoupling depends on this when it passes the active index along with the vector.
std::vector<CPlotModel*> ChartsOf(const CNewView& view) {
    std::vector<CPlotModel*> charts;
    for (int k = 0; k < view.GetPlotCount(); ++k)
        charts.push_back(view.GetPlot(k));
    return charts;
}
} // namespace

CChartViewCommands::CChartViewCommands(CNewView& view, IChartCommandHost& host,
                                       CCommandHistory& history)
    : view(view), host(host), history(history) {}

CChartViewCommands::~CChartViewCommands() = default;

// The false returned for an id without a handler matters: ShowContextMenu takes it as the sign to
// pass the command on to the host.
bool CChartViewCommands::ExecuteCommand(CommandId id) {
    return Map().Execute(*this, id);
}

UpdateResult CChartViewCommands::UpdateCommand(CommandUi& ui) {
    return Map().Update(*this, ui);
}

// Evaluated for each dialog, so a parent set after construction is still honoured.
QWidget* CChartViewCommands::Parent() const {
    return dialogParent != nullptr ? dialogParent : &view;
}

void CChartViewCommands::Repaint() {
    view.update();
}

// Null without an active chart and also when the chart has no active trace, so callers need just
// one check.
CNewTrace* CChartViewCommands::ActiveTrace() const {
    CPlotModel* chart = view.GetActivePlot();
    return chart != nullptr ? chart->GetActiveTrace() : nullptr;
}

// --- formats

void CChartViewCommands::SetActiveTraceFormat(int format) {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return;
    chart->SetActiveTracePlotFormat(format);
    Repaint();
}

void CChartViewCommands::OnFormat(CommandId id) {
    if (const FormatRow* row = FindByMainId(id))
        SetActiveTraceFormat(row->format);
}

void CChartViewCommands::OnTraceFormat(CommandId id) {
    if (const FormatRow* row = FindByTraceId(id))
        SetActiveTraceFormat(row->format);
}

void CChartViewCommands::OnFormatAll(CommandId id) {
    // The row supplies a data kind as well as a format, and both go to the chart. The active trace
    // is not consulted, so the command works whichever trace is selected.
    const FormatRow* row = FindByFormatAllId(id);
    CPlotModel* chart = view.GetActivePlot();
    if (row == nullptr || chart == nullptr)
        return;
    chart->SetPlotFormatOfKind(row->kind, row->format);
    Repaint();
}

void CChartViewCommands::UpdateFormat(CommandUi& ui) {
    // An id without a table row leaves the item exactly as it was.
    const FormatRow* row = FindByMainId(ui.Id());
    if (row == nullptr)
        return;
    ActiveTraceState state;
    state.operatorMode = host.IsOperatorMode();
    CPlotModel* chart = view.GetActivePlot();
    state.hasChart = chart != nullptr;
    // The null test comes first, so without a chart the call is skipped and hasTrace is false.
    // With one, the same call fills in kind and format for FormatItemState.
    state.hasTrace =
        chart != nullptr && chart->GetActiveTraceKindAndFormat(state.kind, state.format);
    const ItemState item = FormatItemState(state, row->kind, row->format);
    ui.Enable(item.enabled);
    ui.SetCheck(item.checked);
    // Visibility follows the kind last reported to ActiveTraceKindChanged, while the enabled and
    // checked states are read from the trace itself. Whoever changes the active trace must
    // therefore report its kind, or the visible buttons lag behind.
    ui.SetVisible(FormatButtonVisible(ui.Id(), activeKind));
}

void CChartViewCommands::UpdateTraceFormat(CommandUi& ui) {
    const FormatRow* row = FindByTraceId(ui.Id());
    CNewTrace* trace = ActiveTrace();
    ui.Enable(row != nullptr && trace != nullptr);
    // The kind has to match as well as the format: a row for another data kind stays unchecked
    // even if its format number is the same.
    ui.SetCheck(row != nullptr && trace != nullptr && trace->GetDataKind() == row->kind &&
                trace->GetPlotFormat() == row->format);
}

void CChartViewCommands::ActiveTraceKindChanged(int kind) {
    // Stored before the host is called, so an update that runs while the buttons are being
    // switched already sees the new kind.
    activeKind = kind;
    host.ShowFormatButtons(kind);
}

// --- new traces and dialogs of the document

void CChartViewCommands::OnNewTrace(CommandId id) {
    // Main menu and context menu entries share this handler. A result of 0 means the id is not in
    // the first table, so the second is tried; 0 from both creates nothing.
    int format = NewTraceFormatOfMainId(id);
    if (format == 0)
        format = NewTraceFormatOfContextId(id);
    if (format != 0 && view.GetActivePlot() != nullptr && host.HasMeasData(8))
        host.NewActiveTrace(format);
}

void CChartViewCommands::UpdateNewTrace(CommandUi& ui) {
    ui.Enable(view.GetActivePlot() != nullptr && host.HasMeasData(8));
}

void CChartViewCommands::OnDocumentCommand(CommandId id) {
    host.RunDocumentCommand(DocumentCommandOf(id));
}

void CChartViewCommands::OnNrwDiscontinuity() {
    // Tests the same condition as UpdateNrw, so a command that arrives without a prior update is
    // still refused. A host built on NoLineModelHost answers -1, which keeps the item disabled and
    // this handler idle.
    if (host.ActiveChannelModel() == 0)
        host.ShowNrwDiscontinuity();
}

void CChartViewCommands::UpdateNrw(CommandUi& ui) {
    ui.Enable(host.ActiveChannelModel() == 0);
}

void CChartViewCommands::OnReport() {
    host.MeasurementReport();
}

void CChartViewCommands::UpdateMarker(CommandUi& ui) {
    CPlotModel* chart = view.GetActivePlot();
    ui.Enable(chart != nullptr && chart->GetTraceCount() > 0);
}

// --- scale coupling and scales

void CChartViewCommands::SetScaleCoupling(int mode) {
    // All charts are handed over along with the active index, since a coupling mode may concern
    // more than the active one. A false result means no repaint.
    if (ApplyScaleCoupling(ChartsOf(view), view.GetActivePlotIndex(), mode))
        Repaint();
}

void CChartViewCommands::OnCoupling(CommandId id) {
    // Main menu ids are consecutive, context menu ids are two apart: kCouplingOff + 2 and
    // kCtxCouplingOff + 4 both give mode 2. The comparison works only while the context ids lie
    // below kCouplingOff.
    const int mode = id >= kCouplingOff ? static_cast<int>(id - kCouplingOff)
                                        : static_cast<int>(id - kCtxCouplingOff) / 2;
    SetScaleCoupling(mode);
}

void CChartViewCommands::UpdateCoupling(CommandUi& ui) {
    CPlotModel* chart = view.GetActivePlot();
    // Must stay the same mapping as in OnCoupling, otherwise the check mark would appear on a
    // different entry from the one that sets the mode.
    const int mode = ui.Id() >= kCouplingOff ? static_cast<int>(ui.Id() - kCouplingOff)
                                             : static_cast<int>(ui.Id() - kCtxCouplingOff) / 2;
    ui.Enable(chart != nullptr);
    ui.SetCheck(chart != nullptr && chart->GetScaleCoupling() == mode);
}

void CChartViewCommands::OnAutoscaleTrace() {
    if (CPlotModel* chart = view.GetActivePlot()) {
        chart->AutoscaleActiveTrace();
        Repaint();
    }
}

void CChartViewCommands::OnResetScaleTrace() {
    if (CPlotModel* chart = view.GetActivePlot()) {
        chart->SetDefaultScaleActiveTrace();
        Repaint();
    }
}

void CChartViewCommands::OnAutoscaleAll() {
    if (CPlotModel* chart = view.GetActivePlot()) {
        chart->Autoscale();
        Repaint();
    }
}

void CChartViewCommands::OnResetScaleAll() {
    if (CPlotModel* chart = view.GetActivePlot()) {
        chart->SetDefaultScales();
        Repaint();
    }
}

// --- charts, titles, traces

void CChartViewCommands::OnNewChart() {
    history.Execute(new CNewChartCommand(&view));
}

void CChartViewCommands::OnDeleteChart() {
    // The last chart cannot be deleted: with a count of 1 no command is made and the history stays
    // as it is.
    if (view.GetPlotCount() > 1)
        history.Execute(new CDeleteChartCommand(&view, view.GetActivePlotIndex()));
}

void CChartViewCommands::OnTitle() {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return;
    // A copy that serves as both input and output: the dialog opens with the current title, and
    // Ask replaces the copy only on OK. The chart itself is changed by the command, which names it
    // by index so that it holds no chart pointer from here.
    std::string text = chart->GetTitle();
    if (CRenameTitleDlg::Ask("Rename Title", text, Parent()))
        history.Execute(new CChartTitleCommand(&view, view.GetActivePlotIndex(), text));
}

void CChartViewCommands::OnSubtitle() {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return;
    std::string text = chart->GetSubtitle();
    if (CRenameTitleDlg::Ask("Rename Subtitle", text, Parent()))
        history.Execute(new CChartSubtitleCommand(&view, view.GetActivePlotIndex(), text));
}

void CChartViewCommands::OnTraceRename() {
    CNewTrace* trace = ActiveTrace();
    if (trace == nullptr)
        return;
    // The same pattern as for titles, but the command identifies the trace by chart index and
    // trace id.
    std::string name = trace->GetName();
    if (CRenameTitleDlg::Ask("Input new name", name, Parent()))
        history.Execute(
            new CTraceNameCommand(&view, view.GetActivePlotIndex(), trace->GetId(), name));
}

void CChartViewCommands::OnTraceDelete() {
    if (CNewTrace* trace = ActiveTrace())
        history.Execute(new CDeleteTraceCommand(&view, view.GetActivePlotIndex(), trace->GetId()));
}

void CChartViewCommands::OnCopyChart() {
    if (view.GetActivePlot() != nullptr)
        history.Execute(new CCopyChartCommand(&view, view.GetActivePlotIndex()));
}

void CChartViewCommands::OnCopy() {
    view.CopyToClipboard();
}

// --- undo and redo

void CChartViewCommands::OnUndo() {
    history.Undo();
    Repaint();
}

void CChartViewCommands::OnRedo() {
    history.Redo();
    Repaint();
}

void CChartViewCommands::UpdateUndo(CommandUi& ui) {
    const bool possible = history.CanUndo();
    ui.Enable(possible);
    // The context menu's kCtxUndo shares this rule for enabling but keeps its own label; the text
    // naming the command goes to the main entry alone. The history is asked for a name only when
    // there is something to undo.
    if (ui.Id() == kUndo)
        ui.SetText(UndoRedoText(true, possible, possible ? history.GetUndoName() : ""));
}

void CChartViewCommands::UpdateRedo(CommandUi& ui) {
    const bool possible = history.CanRedo();
    ui.Enable(possible);
    // As for undo, kCtxRedo is enabled or disabled here but not relabelled.
    if (ui.Id() == kRedo)
        ui.SetText(UndoRedoText(false, possible, possible ? history.GetRedoName() : ""));
}

// --- markers

void CChartViewCommands::InsertMarkerAt(int x) {
    // The plot view is needed as well as the trace, because it converts the pixel x into a
    // stimulus value.
    CNewPlot* chart = view.GetActivePlotView();
    CNewTrace* trace = ActiveTrace();
    if (chart == nullptr || trace == nullptr)
        return;
    // One flag per slot, true for a marker that exists and is on. A slot with no marker and a slot
    // whose marker is switched off both count as free.
    std::vector<bool> on(CMarker::kSlotCount, false);
    for (int slot = 0; slot < CMarker::kSlotCount; ++slot) {
        const CMarker* marker = trace->PeekMarker(slot);
        on[static_cast<std::size_t>(slot)] = marker != nullptr && marker->IsOn();
    }
    const int slot = FirstFreeMarkerSlot(on);
    // A negative slot means none is free; the insertion is then dropped without an entry in the
    // history.
    if (slot < 0)
        return;
    history.Execute(new CMarkerOnCommand(&view, trace->GetId(), slot, chart->StimulusAtPixel(x),
                                         false, false, true));
    Repaint();
}

void CChartViewCommands::OnInsertMarker() {
    // Uses the x of the latest context menu click, which is 0 until a context menu has been
    // opened.
    InsertMarkerAt(clickX);
}

void CChartViewCommands::SetMarkerAt() {
    CPlotModel* chart = view.GetActivePlot();
    CNewTrace* trace = ActiveTrace();
    if (chart == nullptr || chart->GetTraceCount() == 0 || trace == nullptr)
        return;
    // Works on the trace's active marker, and only if it is on; a marker that is off has no
    // position to edit.
    const int slot = trace->GetActiveMarkerIndex();
    CMarker* marker = trace->PeekMarker(slot);
    if (marker == nullptr || !marker->IsOn()) {
        return;
    }
    // The marker's position is divided by a million for the dialog, so 2450000000 is offered as
    // 2450 MHz.
    double megahertz = marker->GetPosition() / 1e6;
    if (CMarkerSetAtDlg::Ask(megahertz, Parent())) {
        double xMax = 0, xMin = 0;
        // GetXRange takes the maximum first, whereas SetAtPosition below takes the minimum first;
        // swapping either pair would reverse the range.
        chart->GetXRange(xMax, xMin);
        // The entered value is not used as it stands: the chart's range, the marker's discrete
        // flag and the trace's frequency list all go into the position that the command receives.
        const double position = chartmenu::SetAtPosition(
            megahertz, xMin, xMax, marker->IsDiscrete(), trace->GetFrequencyList());
        history.Execute(new CSetMarkerAtCommand(&view, trace->GetId(), slot, position, 0, true));
    }
    Repaint();
}

void CChartViewCommands::OnMarkerDelete() {
    CNewTrace* trace = ActiveTrace();
    if (trace == nullptr)
        return;
    const int slot = trace->GetActiveMarkerIndex();
    const CMarker* marker = trace->PeekMarker(slot);
    // A marker that is already off is skipped, so the history gets no step that changes nothing.
    if (marker != nullptr && marker->IsOn()) {
        history.Execute(new CMarkerOffCommand(&view, trace->GetId(), slot, true));
        Repaint();
    }
}

// --- errors, attributes, fonts

void CChartViewCommands::OnShowErrors() {
    CNewTrace* trace = ActiveTrace();
    if (trace == nullptr || trace->GetDataKind() != kMaterialKind)
        return;
    // The toggle comes before the invalidation and the repaint, so that the traces are drawn with
    // the new setting. Other data kinds than kMaterialKind have returned above.
    host.ToggleShowErrors(*trace);
    if (CPlotModel* chart = view.GetActivePlot())
        chart->InvalidateTraces();
    Repaint();
}

void CChartViewCommands::UpdateShowErrors(CommandUi& ui) {
    // The active trace may be null here and is passed on unchecked, so a host's ShowErrorsFactsOf
    // has to accept null, as NoLineModelHost does.
    const ShowErrorsState state = ShowErrorsItemState(host.ShowErrorsFactsOf(ActiveTrace()));
    ui.Enable(state.enabled);
    ui.SetCheck(state.checked);
}

void CChartViewCommands::OnTraceAttributes() {
    CTracePropertyDlg dialog(Parent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The order matters: the default palette is replaced first, each chart then copies it, and
    // only after that do the chart's traces take colours, one each in index order. Taking colours
    // before the copy would use the old palette.
    SetDefaultPalette(dialog.Attributes());
    for (int k = 0; k < view.GetPlotCount(); ++k) {
        CPlotModel& chart = *view.GetPlot(k);
        CopyDefaultPalette(chart.GetPalette());
        for (int t = 0; t < chart.GetTraceCount(); ++t)
            chart.GetTrace(t)->SetAttribute(chart.TakePaletteColour());
    }
    view.InvalidateAllPlots();
}

void CChartViewCommands::OnFont() {
    CFontMgr& fonts = GetFontMgr();
    // Both tables hold pointers to the font manager's records, not copies, so the dialog edits the
    // live fonts. The names must be spelled alike in both, because RestoreDefaults pairs the
    // records by name and skips one without a partner.
    CSetFontDlg::FontTable current{{"Title", fonts.GetTitleFont()},
                                   {"Subtitle", fonts.GetSubtitleFont()},
                                   {"Trace Name", fonts.GetTraceNameFont()},
                                   {"Marker Readout", fonts.GetMarkerReadoutFont()},
                                   {"Grid", fonts.GetGridFont()}};
    CSetFontDlg::FontTable defaults{{"Title", fonts.GetDefaultTitleFont()},
                                    {"Subtitle", fonts.GetDefaultSubtitleFont()},
                                    {"Trace Name", fonts.GetDefaultTraceNameFont()},
                                    {"Marker Readout", fonts.GetDefaultMarkerReadoutFont()},
                                    {"Grid", fonts.GetDefaultGridFont()}};
    CSetFontDlg dialog(current, defaults, Parent());
    dialog.exec();
    // Done whatever exec returned, since records may have changed while the dialog was open.
    // Layout precedes invalidation so that the charts are redrawn with room for the new font
    // sizes.
    view.LayoutCharts();
    view.InvalidateAllPlots();
}

// --- context menus

void CChartViewCommands::ShowContextMenu(int x, int y, bool onTraceName) {
    // Has to be set before the menu is tracked: choosing the insert entry leads to OnInsertMarker,
    // which gets no coordinates of its own.
    clickX = x;
    CNewTrace* trace = ActiveTrace();
    const std::vector<velloran::ui::MenuItem> items =
        onTraceName ? TraceContextMenu(trace != nullptr ? trace->GetDataKind() : 0)
                    : ChartContextMenu();
    // Entries the view does not serve ("Measurements...") belong to the main window.
    class Delegating : public velloran::ui::CommandTarget {
    public:
        explicit Delegating(CChartViewCommands& view) : view(view) {}
        bool ExecuteCommand(CommandId id) override { return view.ExecuteCommand(id); }
        UpdateResult UpdateCommand(CommandUi& ui) override {
            const UpdateResult result = view.UpdateCommand(ui);
            // Only the update answer is altered; ExecuteCommand still reports false for an
            // unserved id. Inside this class, view is the command target and hides the outer
            // member of the same name.
            return result == UpdateResult::NoHandler ? UpdateResult::CommandOnly : result;
        }

    private:
        CChartViewCommands& view;
    } target(*this);
    const CommandId chosen = TrackContextMenu(items, target, view.mapToGlobal(QPoint(x, y)), &view);
    // 0 means that nothing was chosen. An id in the map is handled here, kCtxScale for instance by
    // its translation to kSetScaleMenu; an id outside it reaches the host unchanged.
    if (chosen != 0 && !ExecuteCommand(chosen))
        host.RunDocumentCommand(chosen);
}
