/*
 * Collects a document's stored results, titles, ports and time stamp into one source record,
 * passes it to the global function of the same name, then finishes the active channel's own
 * arrays.
 */
#include "programs/vudo/VudoLegacyTraces.h"

#include "app/channelcmd/ChannelTraces.h"
#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/LegacyCharts.h"

namespace vudo {

void ConvertLegacyTraces(CNewView& view, CTamrixDoc& doc) {
    CLine* line = doc.channels.GetActiveChannel();
    // These defaults stand when no channel is active, because the document is asked for its ports
    // only when there is one.
    int port1 = 1, port2 = 2;
    if (line != nullptr)
        doc.GetActivePorts(port1, port2);
    const CPortPair ports(port1, port2);
    LegacyChartSource source;
    // The slots go in by address, so the document must outlive the conversion.
    for (std::size_t k = 0; k < 4; ++k)
        source.resultSlots[k] = &doc.legacyTraces[k];
    source.title = doc.chartTitle;
    source.subtitle = doc.chartSubtitle;
    source.channel = line != nullptr ? line->GetChannelNumber() : -1;
    source.ports = ports;
    source.timeStamp = doc.legacyMeasurementTime;
    source.channels = &doc.channels;
    source.copyResults = [line](const CMyTrace& slot, CDataContainer& c) {
        CopyTraceResults(&slot, &line->sweep.frequencyList, &c);
    };
    ::ConvertLegacyTraces(view.GetDocument(), source);
    // Without a channel the conversion above has still run; only the storing and refreshing are
    // skipped.
    if (line == nullptr)
        return;
    StoreCalibrationData(*line, doc.legacyMeasurementTime);
    StoreMeasurementData(*line, doc.legacyMeasurementTime);
    channelcmd::RefreshChannelTraces(&view, line->GetChannelNumber());
}

} // namespace vudo
