#include "programs/vovur/VovurChartHost.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
#include "chart/viewmenu/ChartViewCommands.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/ui/MainFrame.h"

namespace vovur {

namespace {
constexpr int kMaterialResults = 8;
} // namespace

VovurChartHost::VovurChartHost() = default;
VovurChartHost::~VovurChartHost() = default;

velloran::ui::CommandTarget* VovurChartHost::Commands(CNewView& view,
                                                      velloran::ui::MainFrame& frame) {
    if (!commands_) {
        view_ = &view;
        frame_ = &frame;
        commands_ = std::make_unique<CChartViewCommands>(view, *this, GetCommandHistory());
        commands_->SetDialogParent(&frame);
    }
    return commands_.get();
}

bool VovurChartHost::GetActiveFrequencyRange(double& start, double& stop) {
    const CProbe* probe = doc_ ? doc_->Active() : nullptr;
    if (probe == nullptr || probe->m_freqs.GetSize() == 0)
        return false;
    start = probe->m_freqs[0];
    stop = probe->m_freqs[probe->m_freqs.GetSize() - 1];
    return true;
}

void VovurChartHost::ActiveTraceChanged(int dataKind) {
    if (commands_)
        commands_->ActiveTraceKindChanged(dataKind);
}

void VovurChartHost::ShowContextMenu(int x, int y, bool onTraceName) {
    if (commands_)
        commands_->ShowContextMenu(x, y, onTraceName);
}

bool VovurChartHost::HasMeasData(int type) {
    const int channel = doc_ ? doc_->channels.GetActiveChannelNumber() : -1;
    return channel > 0 && GetActiveMeasMgr()->HasData(type, CMeasDataId(channel, 0));
}

void VovurChartHost::NewActiveTrace(int format) {
    if (doc_ == nullptr || view_ == nullptr || view_->GetActivePlot() == nullptr)
        return;
    const int channel = doc_->channels.GetActiveChannelNumber();
    if (channel <= 0)
        return;
    GetCommandHistory().Execute(new CNewActiveTraceCommand(
        &doc_->channels, view_, "Data", CMeasDataId(channel, 0), kMaterialResults, format));
}

void VovurChartHost::RunDocumentCommand(velloran::ui::CommandId id) {
    if (frame_ != nullptr)
        frame_->RunCommand(id);
}

void AddDefaultDataTrace(CNewView& view, CVovurDoc& doc) {
    const CProbe* probe = doc.Active();
    if (probe == nullptr)
        return;
    const int channel = probe->GetChannelNumber();
    CDataContainer* results =
        GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(channel, 0));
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
