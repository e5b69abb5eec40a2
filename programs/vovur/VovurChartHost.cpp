/*
 * Answers the chart view's and its commands' questions from the probe document, and hands trace
 * changes and context-menu requests on to the probe's chart commands. The document pointer may be
 * unset, and each query then gives a negative or null answer. The commands are made by the first
 * ProbeCommands call; until then a context-menu request does nothing. AddDefaultDataTrace stands
 * apart from the host and works on a view and document given to it.
 */
#include "programs/vovur/VovurChartHost.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/ui/MainFrame.h"
#include "programs/vovur/VovurChartCommands.h"

namespace vovur {

namespace {
constexpr int kMaterialResults = 8;
} // namespace

VovurChartHost::VovurChartHost(frame::FrameApp& app) : NoLineModelHost(app) {}
// Defined here, where VovurChartCommands is a complete type, because the unique_ptr to it cannot
// be destroyed from the header's forward declaration.
VovurChartHost::~VovurChartHost() = default;

bool VovurChartHost::IsOperatorMode() {
    return doc_ != nullptr && doc_->IsOperatorMode();
}

VovurChartCommands* VovurChartHost::ProbeCommands(CNewView& view, velloran::ui::MainFrame& frame) {
    if (!probeCommands_) {
        // Must come first: it makes the framework's commands that ViewCommands() is dereferenced
        // for below. Later calls return the same object, whatever view and frame they pass.
        Commands(view, frame);
        probeCommands_ =
            std::make_unique<VovurChartCommands>(view, *ViewCommands(), *this, &frame);
    }
    return probeCommands_.get();
}

void VovurChartHost::ActiveTraceChanged(int dataKind) {
    FrameChartCommands::ActiveTraceChanged(dataKind);
    if (probeCommands_)
        probeCommands_->ActiveTraceKindChanged(dataKind);
}

void VovurChartHost::ShowContextMenu(int x, int y, bool onTraceName) {
    if (probeCommands_)
        probeCommands_->ShowContextMenu(x, y, onTraceName);
}

void VovurChartHost::MeasurementReport() {
    if (doc_ != nullptr)
        doc_->OnMeasurementReport();
}

// Takes the first and last points without sorting, so the sweep must be in order: 1, 2 and 5 give
// 1 and 5. On false, start and stop stay untouched.
bool VovurChartHost::GetActiveFrequencyRange(double& start, double& stop) {
    const CProbe* probe = doc_ ? doc_->Active() : nullptr;
    if (probe == nullptr || probe->m_freqs.GetSize() == 0)
        return false;
    start = probe->m_freqs[0];
    stop = probe->m_freqs[probe->m_freqs.GetSize() - 1];
    return true;
}

bool VovurChartHost::HasMeasData(int type) {
    const int channel = ActiveChannelNumber();
    if (channel <= 0)
        return false;
    // The first container with this type and channel decides; an invalid or empty one ends the
    // search with false.
    for (const CDataContainer* c : GetActiveMeasMgr()->GetList())
        if (c->type == type && c->id == CMeasDataId(channel, 0))
            return c->valid && !c->GetFrequencies().empty();
    return false;
}

int VovurChartHost::ActiveChannelNumber() const {
    return doc_ ? doc_->channels.GetActiveChannelNumber() : -1;
}

const IChannelFrequencies* VovurChartHost::ChannelFrequencies() const {
    return doc_ ? &doc_->channels : nullptr;
}

void AddDefaultDataTrace(CNewView& view, CVovurDoc& doc) {
    const CProbe* probe = doc.Active();
    if (probe == nullptr)
        return;
    const int channel = probe->GetChannelNumber();
    CDataContainer* results =
        GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(channel, 0));
    // Only an empty container gets the channel's sweep; one that already has frequencies keeps its
    // data.
    if (results->GetFrequencies().empty())
        results->InitMaterialData(std::vector<double>(
            probe->m_freqs.GetData(), probe->m_freqs.GetData() + probe->m_freqs.GetSize()));
    std::unique_ptr<CNewTrace> trace(
        CreateTrace(*GetActiveMeasMgr(), kMaterialResults, CMeasDataId(channel, 0)));
    if (!trace)
        return;
    trace->SetName("Data");
    trace->SetShown(true);
    int chart = view.GetActivePlotIndex();
    if (chart < 0)
        chart = 0;
    view.InsertTrace(chart, -1, trace, true);
}

} // namespace vovur
