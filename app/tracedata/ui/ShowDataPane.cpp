/*
 * Ties the dock's caption and its table to the view's active chart, emptying the table when there
 * is no trace to show.
 */
#include "app/tracedata/ui/ShowDataPane.h"

#include "app/tracedata/TraceDataTable.h"
#include "app/tracedata/ui/ShowDataDlg.h"
#include "chart/view/NewView.h"

namespace tracedata {

CShowDataPane::CShowDataPane(CNewView* view, QWidget* parent)
    : QDockWidget(QString::fromLatin1(TraceDataTable::kCaption), parent), view_(view),
      dialog_(new CShowDataDlg(view, this)) {
    setObjectName(QStringLiteral("TraceDataPane"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setWidget(dialog_);
}

void CShowDataPane::UpdateFromActiveTrace(bool rebuild) {
    if (view_ == nullptr) {
        return;
    }
    const CPlotModel* chart = view_->GetActivePlot();
    if (chart == nullptr || chart->GetActiveTrace() == nullptr) {
        // Clearing makes the table forget its trace. With a chart but no trace, UpdateTable still
        // runs below, which hides the column choices.
        dialog_->Clear();
    }
    setWindowTitle(QString::fromStdString(TraceDataTable::Caption(chart)));
    if (chart != nullptr) {
        dialog_->UpdateTable(rebuild);
    }
}

} // namespace tracedata
