/*
 * Runs adding and deleting a chart as undoable commands. A removed chart is owned by the command
 * in kept until it is inserted again at the same index, so redoing a new chart restores the same
 * object.
 */
#include "chart/view/ChartCommands.h"

#include "chart/view/NewView.h"

CNewChartCommand::~CNewChartCommand() = default;

int CNewChartCommand::DoExecute() {
    index = view->AddNewPlot();
    return 0;
}

int CNewChartCommand::DoRedo() {
    if (kept)
        view->InsertPlot(index, std::move(kept));
    return 0;
}

int CNewChartCommand::DoUndo() {
    kept = view->RemovePlot(index);
    return 0;
}

CDeleteChartCommand::~CDeleteChartCommand() = default;

int CDeleteChartCommand::DoExecute() {
    // Leaves kept empty, so a later undo does nothing either.
    if (view->GetPlotCount() <= 1)
        return 0;
    kept = view->RemovePlot(index);
    return 0;
}

int CDeleteChartCommand::DoUndo() {
    if (kept)
        view->InsertPlot(index, std::move(kept));
    return 0;
}
