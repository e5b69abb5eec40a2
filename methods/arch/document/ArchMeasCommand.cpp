/*
 * Records an arch measurement as an undoable step on top of the general measurement command. The
 * base class is given the channel and the list of sets, and this class supplies the arch parts:
 * storing the sets, showing the channel's results and redrawing its traces. Scaling the active
 * chart comes last, once the base class has succeeded.
 */
#include "methods/arch/document/ArchMeasCommand.h"

#include "chart/document/ChartDocument.h"
#include "chart/plot/PlotModel.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"

#include <cstdint>
#include <ctime>

namespace {

using namespace velloran::arch;

// The sets a measurement writes, by (data type, kind).
std::vector<frame::CMeasurementCommand::DataSet> Written() {
    // This list must name the sets that Store writes, since it is all the base class is told about
    // them.
    return {{kResultType, 0},
            {kTypeS21, kKindTeReflectivity},
            {kTypeS12, kKindTeReflectivity},
            {kTypeS21, kKindTmReflectivity},
            {kTypeS12, kKindTmReflectivity}};
}

} // namespace

ArchMeasCommand::ArchMeasCommand(const std::string& name, CArchDoc& document, int channel)
    : frame::CMeasurementCommand(name, channel, Written()), doc_(document) {}

int ArchMeasCommand::DoExecute() {
    const int result = frame::CMeasurementCommand::DoExecute();
    if (result != 0)
        return result;
    // The chart's default scale knows nothing of the readings (0 to 100 dB hides them all).
    if (CChartDocument* charts = doc_.Host().Charts())
        if (CPlotModel* chart = charts->GetPlot(charts->GetActivePlotIndex())) {
            chart->Autoscale();
            doc_.UpdateAllViews();
        }
    return 0;
}

bool ArchMeasCommand::Store() {
    const CArch* arch = doc_.channels.GetChannel(Channel());
    if (arch == nullptr) {
        return false;
    }
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // Both calls get the same time, so the results and the reflectivity of one measurement carry
    // one stamp.
    StoreArchResults(*arch, doc_.legacyTraces[0], now);
    StoreArchReflectivity(*arch, now);
    return true;
}

void ArchMeasCommand::Stored() {
    if (const CArch* arch = doc_.channels.GetChannel(Channel())) {
        doc_.Host().ShowChannelResults(Channel(), arch->m_teAndTm);
    }
}

void ArchMeasCommand::Refresh() {
    doc_.Host().RefreshChannelTraces(Channel());
}
