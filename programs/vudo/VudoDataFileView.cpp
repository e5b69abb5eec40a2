/*
 * Reads chart titles, traces and the active trace's date from the view for the data files,
 * answering with an empty result while the window has no view yet.
 */
#include "programs/vudo/VudoDataFileView.h"

#include "app/datafiles/CsvTraceScopes.h"
#include "chart/view/NewView.h"

namespace vudo {

std::optional<std::pair<std::string, std::string>> VudoDataFileView::ActiveChartTitles() {
    CPlotModel* chart = view_ != nullptr ? view_->GetActivePlot() : nullptr;
    if (chart == nullptr) {
        return std::nullopt;
    }
    return std::pair{chart->GetTitle(), chart->GetSubtitle()};
}

// An empty list means no view here; the choice between one trace and the rest is left to
// CollectCsvCharts.
std::vector<datafiles::CsvChart> VudoDataFileView::Charts(bool activeTraceOnly) {
    if (view_ == nullptr) {
        return {};
    }
    return datafiles::CollectCsvCharts(view_->GetDocument(), activeTraceOnly);
}

std::optional<std::int64_t> VudoDataFileView::ActiveTraceDate() {
    if (view_ == nullptr) {
        return std::nullopt;
    }
    return datafiles::ActiveTraceDate(view_->GetDocument());
}

} // namespace vudo
