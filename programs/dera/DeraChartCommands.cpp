#include "programs/dera/DeraChartCommands.h"

#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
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
constexpr int kResultsKind = 1; // the trace data kind of a result

int FormatOf(velloran::ui::CommandId id) {
    return id == id::kFormatTe || id == id::kNewTraceTe ? 1 : 2;
}

} // namespace

const velloran::ui::CommandMap<C>& C::Map() {
    static const velloran::ui::CommandMap<C> map{
        OnCommandRange(id::kFormatTe, id::kFormatTm, &C::OnFormat, &C::UpdateFormat),
        OnCommandRange(id::kNewTraceTe, id::kNewTraceTm, &C::OnNewTrace, &C::UpdateNewTrace),
        OnCommand(id::kAutoscale, &C::OnAutoscale, &C::UpdateAutoscale),
        OnCommand(id::kUndo, &C::OnUndo, &C::UpdateUndo),
        OnCommand(id::kRedo, &C::OnRedo, &C::UpdateRedo),
    };
    return map;
}

bool C::ExecuteCommand(CommandId command) {
    return Map().Execute(*this, command);
}

velloran::ui::UpdateResult C::UpdateCommand(CommandUi& ui) {
    return Map().Update(*this, ui);
}

bool C::ActiveChannelMeasuresTm() const {
    const CArch* arch = doc_.channels.GetActiveChannel();
    return arch != nullptr && arch->m_teAndTm;
}

void C::OnFormat(CommandId command) {
    CPlotModel* chart = view_.GetActivePlot();
    if (chart != nullptr && chart->SetActiveTracePlotFormat(FormatOf(command))) {
        view_.update();
        doc_.Host().RefreshTraceData(true);
    }
}

void C::UpdateFormat(CommandUi& ui) {
    int kind = 0, format = 0;
    const CPlotModel* chart = view_.GetActivePlot();
    const bool has = chart != nullptr && chart->GetActiveTraceKindAndFormat(kind, format);
    const bool ofKind = has && kind == kResultsKind;
    ui.Enable(ofKind && (ui.Id() == id::kFormatTe || ActiveChannelMeasuresTm()));
    ui.SetCheck(ofKind && format == FormatOf(ui.Id()));
}

void C::OnNewTrace(CommandId command) {
    const int channel = doc_.channels.GetActiveChannelNumber();
    if (channel <= 0 || view_.GetActivePlot() == nullptr) {
        return;
    }
    GetCommandHistory().Execute(new CNewActiveTraceCommand(
        nullptr, &view_, "Data", CMeasDataId(channel, 0), velloran::arch::kResultType,
        FormatOf(command)));
    view_.update();
}

void C::UpdateNewTrace(CommandUi& ui) {
    const int channel = doc_.channels.GetActiveChannelNumber();
    const bool data = view_.GetActivePlot() != nullptr && channel > 0 &&
                      GetActiveMeasMgr()->HasData(velloran::arch::kResultType,
                                                  CMeasDataId(channel, 0));
    ui.Enable(data && (ui.Id() == id::kNewTraceTe || ActiveChannelMeasuresTm()));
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
