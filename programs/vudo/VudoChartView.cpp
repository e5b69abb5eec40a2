#include "programs/vudo/VudoChartView.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/document/TamrixDoc.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

namespace vudo {

namespace {
constexpr int kMaterialResults = 8;
} // namespace

bool VudoChartHost::GetActiveFrequencyRange(double& start, double& stop) {
    if (doc_ == nullptr || doc_->channels.GetActiveChannel() == nullptr)
        return false;
    doc_->GetActiveFrequencyRange(start, stop);
    return true;
}

std::string VudoChartHost::GetDefaultTitle() {
    return doc_ != nullptr ? doc_->chartTitle : "";
}

std::string VudoChartHost::GetDefaultSubtitle() {
    return doc_ != nullptr ? doc_->chartSubtitle : "";
}

void VudoViewArchive::Serialize(CArchive& ar) {
    view_->Serialize(ar);
}

void VudoViewArchive::ResetView() {
    view_->ResetView();
}

void VudoViewArchive::ConvertLegacyTraces(CTamrixDoc&) {
    view_->ResetView();
}

void AddDefaultDataTrace(CNewView& view, const VudoChartHost& host) {
    CTamrixDoc* doc = host.Document();
    if (doc == nullptr)
        return;
    const int channel = doc->channels.GetActiveChannelNumber();
    if (channel <= 0)
        return;
    std::unique_ptr<CNewTrace> trace(
        GetActiveMeasMgr()->CreateTrace(kMaterialResults, CMeasDataId(channel, 0)));
    if (!trace)
        return;
    trace->SetShown(true);
    int chart = view.GetActivePlotIndex();
    if (chart < 0)
        chart = 0;
    view.InsertTrace(chart, -1, trace, true);
}

} // namespace vudo
