/*
 * Answers the chart view's questions and commands from the document, and lets the setup file save,
 * reset and rebuild the view. The host starts with no document, so its document queries test doc_
 * and fall back to -1, null, false or empty text until SetDocument has run. The error display
 * takes two steps: ShowErrorsFactsOf reports what the trace and result slot 0 hold, and
 * ToggleShowErrors checks the slot again before it changes the trace.
 */
#include "programs/vudo/VudoChartView.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "chart/viewmenu/ChartFormatTable.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "platform/ui/MainFrame.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoLegacyTraces.h"

#include <QAction>

namespace vudo {

namespace {
// Serves both as the type stamped on the error band containers and as the kind AddDefaultDataTrace
// asks CreateTrace for, so a change here reaches both.
constexpr int kMaterialResults = 8;
} // namespace

// VudoApp passes *this from a member initializer, so app is still under construction here: keep
// the reference, but use none of its later members yet.
VudoChartHost::VudoChartHost(VudoApp& app) : FrameChartCommands(app), app_(app) {}

void VudoChartHost::ShowNrwDiscontinuity() {
    app_.ShowNrwDiscontinuity();
}

bool VudoChartHost::IsOperatorMode() {
    return doc_ != nullptr && doc_->IsOperatorMode();
}

int VudoChartHost::ActiveChannelNumber() const {
    return doc_ != nullptr ? doc_->channels.GetActiveChannelNumber() : -1;
}

const IChannelFrequencies* VudoChartHost::ChannelFrequencies() const {
    return doc_ != nullptr ? &doc_->channels : nullptr;
}

int VudoChartHost::ActiveChannelModel() {
    if (doc_ == nullptr)
        return -1;
    // No active channel gives the same -1 as no document, so a caller can't tell the two apart.
    const CLine* line = doc_->channels.GetActiveChannel();
    return line != nullptr ? line->options.model : -1;
}

chartmenu::ShowErrorsFacts VudoChartHost::ShowErrorsFactsOf(CNewTrace* trace) {
    chartmenu::ShowErrorsFacts facts;
    facts.hasTrace = trace != nullptr;
    // hasTrace is set before this return, so a trace without a document still reports true there
    // while the other facts keep their defaults.
    if (trace == nullptr || doc_ == nullptr)
        return facts;
    facts.materialDataTrace = trace->GetType() == CNewTrace::kTypeData &&
                              trace->GetDataKind() == chartmenu::kMaterialKind;
    const CDataContainer* container = trace->GetDataContainer();
    // Matched by channel number: a trace of channel 2 gives false while channel 1 is active.
    facts.ofActiveChannel =
        container != nullptr && container->id.setupId == doc_->channels.GetActiveChannelNumber();
    const CMyTrace* results = doc_->ResultSlot(0);
    facts.resultsHaveData = results != nullptr && results->hasData;
    facts.errorsShown = trace->AreErrorsShown();
    return facts;
}

void VudoChartHost::ToggleShowErrors(CNewTrace& trace) {
    // Hiding comes first because it needs neither document nor results, so a shown display can be
    // removed even after the data is gone.
    if (trace.AreErrorsShown()) {
        trace.HideErrors();
        return;
    }
    CMyTrace* results = doc_ != nullptr ? doc_->ResultSlot(0) : nullptr;
    CLine* line = doc_ != nullptr ? doc_->channels.GetActiveChannel() : nullptr;
    if (results == nullptr || !results->hasData || line == nullptr)
        return;
    std::vector<ErrorBand> bands;
    // A failed computation leaves the trace as it was, before any container is created.
    if (!line->ComputeErrorBands(bands))
        return;
    // Each band becomes a container of material results that the trace draws its error
    // display from; the trace takes the only reference.
    std::vector<CDataContainer*> containers;
    for (const ErrorBand& band : bands) {
        CDataContainer* container = GetDataContainerArray()->Create();
        CMyTrace values;
        values.eArray = band.permittivity;
        values.uArray = band.permeability;
        values.hasData = true;
        values.shown = true;
        container->type = kMaterialResults;
        CopyTraceResults(&values, &band.frequencies, container);
        containers.push_back(container);
    }
    trace.ShowErrors(containers);
}

void VudoChartHost::MeasurementReport() {
    if (doc_ != nullptr && View() != nullptr)
        RunMeasurementReport(*View(), *doc_, MainWindow());
}

void VudoChartHost::ShowFormatButtons(int kind) {
    if (MainWindow() == nullptr)
        return;
    for (const chartmenu::FormatRow& row : chartmenu::FormatRows())
        if (QAction* button = MainWindow()->ToolAction(row.mainId))
            button->setVisible(chartmenu::FormatButtonVisible(row.mainId, kind));
}

bool VudoChartHost::GetActiveFrequencyRange(double& start, double& stop) {
    // On false, start and stop keep the caller's values.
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
    // view_ refers to the application's own pointer, which is still null when this object is
    // built; HasView must be true before this call and the two below.
    view_->Serialize(ar);
}

void VudoViewArchive::ResetView() {
    view_->ResetView();
}

void VudoViewArchive::ConvertLegacyTraces(CTamrixDoc& document) {
    // The vudo:: qualifier is needed: inside the class the plain name finds this member, not the
    // free function.
    vudo::ConvertLegacyTraces(*view_, document);
}

void AddDefaultDataTrace(CNewView& view, const VudoChartHost& host) {
    CTamrixDoc* doc = host.Document();
    if (doc == nullptr)
        return;
    const int channel = doc->channels.GetActiveChannelNumber();
    if (channel <= 0)
        return;
    std::unique_ptr<CNewTrace> trace(
        CreateTrace(*GetActiveMeasMgr(), kMaterialResults, CMeasDataId(channel, 0)));
    if (!trace)
        return;
    trace->SetName("Data");
    trace->SetShown(true);
    int chart = view.GetActivePlotIndex();
    // A negative index means no chart is active; the trace then goes to chart 0.
    if (chart < 0)
        chart = 0;
    view.InsertTrace(chart, -1, trace, true);
}

} // namespace vudo
