#include "chart/document/ChartDocument.h"

#include "chart/document/ChartDocumentView.h"
#include "chart/markercmd/MarkerCommands.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/command/CommandHistory.h"
#include "model/format/DisplayFormat.h"

CChartDocument* ChartDocumentOf(IChartDocumentSource* source) {
    return source != nullptr ? &source->GetChartDocument() : nullptr;
}

CChartDocument::CChartDocument(IChartViewHost* h) : host(h != nullptr ? h : &defaultHost) {
    InitDefaultTraceAttributes();
}

CChartDocument::~CChartDocument() {
    // The history's commands point into this document.
    GetCommandHistory().Clear();
    // The application document and its window may be half gone while their charts go: the
    // charts' last events stay here.
    host = &defaultHost;
    view = nullptr;
    DeleteAllCharts();
}

void CChartDocument::DeleteAllCharts() {
    // A chart that goes fires its traces' removal to this document, which must then no
    // longer list it; the view lets go of its drawings first.
    std::vector<std::unique_ptr<CPlotModel>> doomed = std::move(charts);
    charts.clear();
    ChartsChanged();
    doomed.clear();
}

CPlotModel* CChartDocument::GetPlot(int index) const {
    return index >= 0 && index < GetPlotCount() ? charts[index].get() : nullptr;
}

CPlotModel* CChartDocument::GetActivePlot() const {
    return GetPlot(GetActivePlotIndex());
}

int CChartDocument::GetActivePlotIndex() const {
    for (int i = 0; i < GetPlotCount(); ++i) {
        if (charts[i]->IsActive())
            return i;
    }
    return -1;
}

CScreenTraceMgr& CChartDocument::GetScreenTraces() {
    return *GetScreenTraceMgr();
}

void CChartDocument::OnInitialUpdate() {
    if (charts.empty())
        AddNewPlot();
}

std::unique_ptr<CPlotModel> CChartDocument::MakePlot() {
    auto chart = std::make_unique<CPlotModel>();
    RegisterListeners(*chart);
    return chart;
}

void CChartDocument::RegisterListeners(CPlotModel& chart) {
    chart.GetEventDispatcher()->AddListener(this);
    if (IGuiEventListener* frame = host->GetFrameListener())
        chart.GetEventDispatcher()->AddListener(frame);
}

int CChartDocument::AddNewPlot() {
    auto chart = MakePlot();
    double start = 0, stop = 0;
    if (!host->GetActiveFrequencyRange(start, stop)) {
        start = 0;
        stop = 0;
    }
    if (start == stop) {
        start -= 1;
        stop += 1;
    }
    CScale* scale = chart->GetDisplayFormat()->GetScale();
    scale->xMin = start;
    scale->xMax = stop;
    scale->yMin = 0;
    scale->yMax = 100;
    chart->SetTitle(host->GetDefaultTitle());
    chart->SetSubtitle(host->GetDefaultSubtitle());
    const int index = GetPlotCount();
    InsertPlot(index, std::move(chart));
    return index;
}

void CChartDocument::InsertPlot(int index, std::unique_ptr<CPlotModel> chart) {
    if (!chart)
        return;
    for (auto& c : charts)
        c->SetMaximized(false);
    if (index < 0 || index >= GetPlotCount())
        index = GetPlotCount();
    CPlotModel* inserted = chart.get();
    charts.insert(charts.begin() + index, std::move(chart));
    for (auto& c : charts) {
        if (c.get() != inserted && c->IsActive()) {
            c->SetActive(false);
            if (c->GetScaleCoupling() == CPlotModel::kCouplingAll)
                inserted->SetScaleCoupling(CPlotModel::kCouplingAll);
            break;
        }
    }
    inserted->SetActive(true);
    ChartsChanged();
}

std::unique_ptr<CPlotModel> CChartDocument::RemovePlot(int index) {
    if (index < 0 || index >= GetPlotCount())
        return nullptr;
    if (charts[index]->IsActive()) {
        charts[index]->SetActive(false);
        const int next = index + 1 < GetPlotCount() ? index + 1 : index - 1;
        if (CPlotModel* n = GetPlot(next))
            n->SetActive(true);
    }
    std::unique_ptr<CPlotModel> out = std::move(charts[index]);
    charts.erase(charts.begin() + index);
    ChartsChanged();
    return out;
}

int CChartDocument::InsertTrace(int chart, int position, std::unique_ptr<CNewTrace>& trace,
                                bool activate) {
    CPlotModel* c = GetPlot(chart);
    if (c == nullptr || !trace)
        return -1;
    const int id = c->InsertTrace(std::move(trace), position, activate);
    Repaint();
    return id;
}

std::unique_ptr<CNewTrace> CChartDocument::RemoveTrace(int chart, int traceId, int* position) {
    CPlotModel* c = GetPlot(chart);
    if (c == nullptr)
        return nullptr;
    const int at = c->FindTracePositionById(traceId);
    if (position != nullptr)
        *position = at;
    if (at < 0)
        return nullptr;
    auto out = c->RemoveTrace(at);
    Repaint();
    return out;
}

CPlotModel* CChartDocument::ChartOfTrace(int traceId) const {
    for (auto& c : charts) {
        if (c->FindTraceById(traceId) != nullptr)
            return c.get();
    }
    return nullptr;
}

void CChartDocument::TurnMarkerOn(int traceId, int marker, double position, bool delta,
                                  bool discrete) {
    if (CPlotModel* c = ChartOfTrace(traceId)) {
        c->TurnMarkerOn(traceId, marker, position, delta, discrete);
        Repaint();
    }
}

void CChartDocument::TurnMarkerOff(int traceId, int marker, double* position, bool* delta,
                                   bool* discrete) {
    CPlotModel* c = ChartOfTrace(traceId);
    if (c == nullptr)
        return;
    if (CMarker* m = c->FindTraceById(traceId)->GetMarker(marker)) {
        if (position != nullptr)
            *position = m->GetPosition();
        if (delta != nullptr)
            *delta = m->IsDelta();
        if (discrete != nullptr)
            *discrete = m->IsDiscrete();
    }
    c->TurnMarkerOff(traceId, marker);
    Repaint();
}

void CChartDocument::SetMarkerPosition(int traceId, int marker, double position) {
    if (CPlotModel* c = ChartOfTrace(traceId)) {
        c->SetMarkerPosition(traceId, marker, position);
        host->RefreshTraceData(false);
        Repaint();
    }
}

void CChartDocument::SetDeltaMarker(int traceId, int marker, bool on) {
    if (CPlotModel* c = ChartOfTrace(traceId)) {
        c->SetMarkerDelta(traceId, marker, on);
        Repaint();
    }
}

void CChartDocument::SetDiscreteMarker(int traceId, int marker, bool on) {
    if (CPlotModel* c = ChartOfTrace(traceId)) {
        c->SetMarkerDiscrete(traceId, marker, on);
        Repaint();
    }
}

void CChartDocument::ActivateMarker(int traceId, int marker) {
    if (CPlotModel* c = ChartOfTrace(traceId)) {
        c->ActivateMarker(traceId, marker);
        Repaint();
    }
}

void CChartDocument::SetPlotTitle(int chart, const std::string& text, std::string* old) {
    if (CPlotModel* c = GetPlot(chart)) {
        if (old != nullptr)
            *old = c->GetTitle();
        c->SetTitle(text);
        if (view != nullptr)
            view->ChartTextsChanged(chart);
        Repaint();
    }
}

void CChartDocument::SetPlotSubtitle(int chart, const std::string& text, std::string* old) {
    if (CPlotModel* c = GetPlot(chart)) {
        if (old != nullptr)
            *old = c->GetSubtitle();
        c->SetSubtitle(text);
        if (view != nullptr)
            view->ChartTextsChanged(chart);
        Repaint();
    }
}

void CChartDocument::SetTraceName(int chart, int traceId, const std::string& name,
                                  std::string* old) {
    CPlotModel* c = GetPlot(chart);
    CNewTrace* t = c != nullptr ? c->FindTraceById(traceId) : nullptr;
    if (t == nullptr)
        return;
    if (old != nullptr)
        *old = t->GetName();
    t->SetName(name);
    c->InvalidateTraces();
    host->RefreshTraceData(false);
    Repaint();
}

void CChartDocument::InvalidateAllPlots() {
    for (auto& c : charts)
        c->MarkDirty(CPlotModel::kAllLayers);
    Repaint();
}

void CChartDocument::Repaint() {
    if (view != nullptr)
        view->Repaint();
}

void CChartDocument::ChartsChanged() {
    if (view != nullptr)
        view->ChartsChanged();
}

void CChartDocument::ActiveTraceChanged() {
    int kind = 0;
    if (CPlotModel* c = GetActivePlot()) {
        if (CNewTrace* t = c->GetActiveTrace())
            kind = t->GetDataKind();
    }
    host->ActiveTraceChanged(kind);
}

void CChartDocument::OnPlotActivated(std::int32_t, std::intptr_t) {
    ActiveTraceChanged();
}
void CChartDocument::OnTraceActivated(std::int32_t, std::intptr_t) {
    ActiveTraceChanged();
}

void CChartDocument::OnScaleChanged(std::int32_t, std::intptr_t) {
    CPlotModel* c = GetActivePlot();
    if (c != nullptr && c->GetScaleCoupling() == CPlotModel::kCouplingAll)
        InvalidateAllPlots();
}

void CChartDocument::OnTracePlotFormatChanged(std::int32_t a, std::intptr_t b) {
    OnScaleChanged(a, b);
}

// Statistics traces (mean, standard deviations) follow the active chart's trace set.
void CChartDocument::OnPlotTraceInserted(std::int32_t, std::intptr_t) {
    CPlotModel* c = GetActivePlot();
    if (c == nullptr)
        return;
    for (int i = 0; i < c->GetTraceCount(); ++i) {
        CNewTrace* t = c->GetTrace(i);
        if (t->GetType() == CNewTrace::kTypeMath && t->GetTraceMathInfo() != nullptr &&
            t->GetTraceMathInfo()->IsStatistics())
            t->UpdateData();
    }
    c->InvalidateTraces();
}

void CChartDocument::OnPlotTraceDeleted(std::int32_t a, std::intptr_t b) {
    OnPlotTraceInserted(a, b);
}

void CChartDocument::OnMarkerMoved(std::int32_t, std::intptr_t argument) {
    const CMarkerMoveRecord* move = MarkerMoveFromArgument(argument);
    if (move == nullptr)
        return;
    GetCommandHistory().Execute(new CSetMarkerAtCommand(
        this, move->traceId, move->markerIndex, move->newPosition, move->previousPosition, true));
}

void CChartDocument::OnMarkerMoving(std::int32_t, std::intptr_t argument) {
    const CMarkerMoveRecord* move = MarkerMoveFromArgument(argument);
    if (move == nullptr)
        return;
    // The drag follows the mouse without filling the history; the drop records it.
    CSetMarkerAtCommand step(this, move->traceId, move->markerIndex, move->newPosition, 0, true);
    step.Execute();
}
