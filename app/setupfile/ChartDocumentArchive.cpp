/*
 * Passes the view section's reading, writing and reset straight to a chart document that it refers
 * to but does not own, so the charts must outlive it.
 */
#include "app/setupfile/ChartDocumentArchive.h"

#include "chart/document/ChartDocument.h"

namespace setupfile {

ChartDocumentArchive::ChartDocumentArchive(CChartDocument& c,
                                           std::function<void(CTamrixDoc&)> rebuild)
    : charts(c), convert(std::move(rebuild)) {}

void ChartDocumentArchive::Serialize(CArchive& ar) {
    charts.Serialize(ar);
}

void ChartDocumentArchive::ResetView() {
    charts.ResetView();
}

// Without a rebuild function the result slots in document are ignored.
void ChartDocumentArchive::ConvertLegacyTraces(CTamrixDoc& document) {
    if (convert)
        convert(document);
    else
        charts.ResetView();
}

} // namespace setupfile
