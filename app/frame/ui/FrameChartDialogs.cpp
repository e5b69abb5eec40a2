/*
 * Runs the chart commands both as free functions and through a command target that maps an
 * application's numbers to them. The scale functions change the view's active chart and request a
 * repaint themselves, while the other dialogs receive the whole view. Executing and updating
 * compare the same set of numbers, so a new command needs an entry in both.
 */
#include "app/frame/ui/FrameChartDialogs.h"

#include "chart/marker/ui/MarkerDialog.h"
#include "chart/memory/ui/MemoryTraceDialog.h"
#include "chart/memory/ui/TraceMathDialog.h"
#include "chart/plot/PlotModel.h"
#include "chart/scale/ui/ScaleSheet.h"
#include "chart/view/NewView.h"

namespace frame {

using velloran::ui::CommandId;
using velloran::ui::CommandUi;
using velloran::ui::UpdateResult;

bool AutoscaleActiveChart(CNewView& view) {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return false;
    chart->Autoscale();
    view.update();
    return true;
}

bool DefaultScaleActiveChart(CNewView& view) {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return false;
    chart->SetDefaultScales();
    view.update();
    return true;
}

// page is handed to the sheet by reference; the target keeps it in a member, so the next opening
// starts from the page left.
bool RunScaleSheet(CNewView& view, int& page, QWidget* parent) {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return false;
    const bool ok = CScaleSheet::Run(*chart, page, parent);
    if (ok)
        view.update();
    return ok;
}

bool RunDataToMemoryDialog(CNewView& view, QWidget* parent) {
    CMemoryTraceDialog dialog(parent, &view);
    return dialog.exec() == QDialog::Accepted;
}

bool RunTraceMathDialog(CNewView& view, QWidget* parent) {
    CTraceMathDialog dialog(&view, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool RunMarkerDialog(CNewView& view, QWidget* parent) {
    CMarkerDialog dialog(&view, parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Repaints after a cancel too, unlike the scale sheet, which repaints only when accepted.
    view.update();
    return ok;
}

QWidget* FrameChartDialogs::Parent() const {
    return parent_ != nullptr ? parent_ : view_.window();
}

bool FrameChartDialogs::ExecuteCommand(CommandId id) {
    // A command the application lacks has the number 0 in the table, so an incoming 0 would match
    // that entry if it were not refused first.
    if (id == 0)
        return false;
    if (id == ids_.autoscale)
        AutoscaleActiveChart(view_);
    else if (id == ids_.setScale)
        RunScaleSheet(view_, scalePage_, Parent());
    else if (id == ids_.defaultScale)
        DefaultScaleActiveChart(view_);
    else if (id == ids_.dataToMemory)
        RunDataToMemoryDialog(view_, Parent());
    else if (id == ids_.traceMath)
        RunTraceMathDialog(view_, Parent());
    else if (id == ids_.marker)
        RunMarkerDialog(view_, Parent());
    else
        return false;
    // True means that the number was recognised, not that something changed: a cancelled dialog or
    // a missing chart also ends here, and the functions' results are dropped.
    return true;
}

UpdateResult FrameChartDialogs::UpdateCommand(CommandUi& ui) {
    const CommandId id = ui.Id();
    if (id == 0)
        return UpdateResult::NoHandler;
    const CPlotModel* chart = view_.GetActivePlot();
    if (id == ids_.autoscale || id == ids_.setScale || id == ids_.defaultScale) {
        ui.Enable(chart != nullptr);
        return UpdateResult::Updated;
    }
    if (id == ids_.marker) {
        ui.Enable(chart != nullptr && chart->GetTraceCount() > 0);
        return UpdateResult::Updated;
    }
    // Claims the command without setting an enabled state, so it does not depend on an active
    // chart.
    if (id == ids_.dataToMemory || id == ids_.traceMath)
        return UpdateResult::CommandOnly;
    return UpdateResult::NoHandler;
}

} // namespace frame
