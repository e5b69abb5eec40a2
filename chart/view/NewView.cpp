#include "chart/view/NewView.h"

#include "chart/markercmd/MarkerCommands.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/geometry/ViewGrid.h"
#include "chart/viewcmd/ChartCommands.h"
#include "model/command/CommandHistory.h"
#include "model/format/DisplayFormat.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

CNewView::CNewView(IChartViewHost* h, QWidget* parent)
    : QWidget(parent), host(h != nullptr ? h : &defaultHost) {
    InitDefaultTraceAttributes();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CNewView::~CNewView() {
    // The history's commands point into this view.
    GetCommandHistory().Clear();
    // The document and its window may be half gone while their view goes: the charts'
    // last events stay here.
    host = &defaultHost;
    DeleteAllCharts();
}

void CNewView::DeleteAllCharts() {
    // A chart that goes fires its traces' removal to this view, which must then no longer
    // list it.
    std::vector<std::unique_ptr<CNewPlot>> doomed = std::move(charts);
    charts.clear();
    doomed.clear();
    emptyCell = PixelRect::Hidden();
}

CNewPlot* CNewView::GetPlot(int index) const {
    return index >= 0 && index < GetPlotCount() ? charts[index].get() : nullptr;
}

CNewPlot* CNewView::GetActivePlot() const {
    return GetPlot(GetActivePlotIndex());
}

int CNewView::GetActivePlotIndex() const {
    for (int i = 0; i < GetPlotCount(); ++i) {
        if (charts[i]->IsActive())
            return i;
    }
    return -1;
}

CScreenTraceMgr& CNewView::GetScreenTraces() {
    return *GetScreenTraceMgr();
}

void CNewView::OnInitialUpdate() {
    if (charts.empty())
        AddNewPlot();
}

std::unique_ptr<CNewPlot> CNewView::MakePlot() {
    auto chart = std::make_unique<CNewPlot>(this);
    RegisterListeners(*chart);
    return chart;
}

void CNewView::RegisterListeners(CNewPlot& chart) {
    chart.GetEventDispatcher()->AddListener(this);
    if (IGuiEventListener* frame = host->GetFrameListener())
        chart.GetEventDispatcher()->AddListener(frame);
}

int CNewView::AddNewPlot() {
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

void CNewView::InsertPlot(int index, std::unique_ptr<CNewPlot> chart) {
    if (!chart)
        return;
    for (auto& c : charts)
        c->SetMaximized(false);
    if (index < 0 || index >= GetPlotCount())
        index = GetPlotCount();
    CNewPlot* inserted = chart.get();
    inserted->SetHost(this);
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
    LayoutCharts();
    Repaint();
}

std::unique_ptr<CNewPlot> CNewView::RemovePlot(int index) {
    if (index < 0 || index >= GetPlotCount())
        return nullptr;
    if (charts[index]->IsActive()) {
        charts[index]->SetActive(false);
        const int next = index + 1 < GetPlotCount() ? index + 1 : index - 1;
        if (CNewPlot* n = GetPlot(next))
            n->SetActive(true);
    }
    std::unique_ptr<CNewPlot> out = std::move(charts[index]);
    charts.erase(charts.begin() + index);
    LayoutCharts();
    Repaint();
    return out;
}

int CNewView::InsertTrace(int chart, int position, std::unique_ptr<CNewTrace>& trace,
                          bool activate) {
    CNewPlot* c = GetPlot(chart);
    if (c == nullptr || !trace)
        return -1;
    const int id = c->InsertTrace(std::move(trace), position, activate);
    Repaint();
    return id;
}

std::unique_ptr<CNewTrace> CNewView::RemoveTrace(int chart, int traceId, int* position) {
    CNewPlot* c = GetPlot(chart);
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

CNewPlot* CNewView::ChartOfTrace(int traceId) const {
    for (auto& c : charts) {
        if (c->FindTraceById(traceId) != nullptr)
            return c.get();
    }
    return nullptr;
}

void CNewView::TurnMarkerOn(int traceId, int marker, double position, bool delta, bool discrete) {
    if (CNewPlot* c = ChartOfTrace(traceId)) {
        c->TurnMarkerOn(traceId, marker, position, delta, discrete);
        Repaint();
    }
}

void CNewView::TurnMarkerOff(int traceId, int marker, double* position, bool* delta,
                             bool* discrete) {
    CNewPlot* c = ChartOfTrace(traceId);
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

void CNewView::SetMarkerPosition(int traceId, int marker, double position) {
    if (CNewPlot* c = ChartOfTrace(traceId)) {
        c->SetMarkerPosition(traceId, marker, position);
        host->RefreshTraceData(false);
        Repaint();
    }
}

void CNewView::SetDeltaMarker(int traceId, int marker, bool on) {
    if (CNewPlot* c = ChartOfTrace(traceId)) {
        c->SetMarkerDelta(traceId, marker, on);
        Repaint();
    }
}

void CNewView::SetDiscreteMarker(int traceId, int marker, bool on) {
    if (CNewPlot* c = ChartOfTrace(traceId)) {
        c->SetMarkerDiscrete(traceId, marker, on);
        Repaint();
    }
}

void CNewView::ActivateMarker(int traceId, int marker) {
    if (CNewPlot* c = ChartOfTrace(traceId)) {
        c->ActivateMarker(traceId, marker);
        Repaint();
    }
}

void CNewView::SetPlotTitle(int chart, const std::string& text, std::string* old) {
    if (CNewPlot* c = GetPlot(chart)) {
        if (old != nullptr)
            *old = c->GetTitle();
        c->SetTitle(text);
        c->SetChartRect(c->GetChartRect().left, c->GetChartRect().top, c->GetChartRect().right,
                        c->GetChartRect().bottom);
        Repaint();
    }
}

void CNewView::SetPlotSubtitle(int chart, const std::string& text, std::string* old) {
    if (CNewPlot* c = GetPlot(chart)) {
        if (old != nullptr)
            *old = c->GetSubtitle();
        c->SetSubtitle(text);
        c->SetChartRect(c->GetChartRect().left, c->GetChartRect().top, c->GetChartRect().right,
                        c->GetChartRect().bottom);
        Repaint();
    }
}

void CNewView::SetTraceName(int chart, int traceId, const std::string& name, std::string* old) {
    CNewPlot* c = GetPlot(chart);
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

void CNewView::LayoutCharts() {
    CNewPlot* maximized = nullptr;
    for (auto& c : charts) {
        if (c->IsMaximized()) {
            maximized = c.get();
            break;
        }
    }
    if (maximized != nullptr) {
        for (auto& c : charts)
            c->SetChartRect(-1, -1, -1, -1);
        maximized->SetChartRect(client.left, client.top, client.right, client.bottom);
        emptyCell = PixelRect::Hidden();
        return;
    }
    const ViewGrid grid = ComputeChartRects(GetPlotCount(), client);
    emptyCell = grid.emptyCell;
    for (int i = 0; i < GetPlotCount(); ++i) {
        const PixelRect& r = grid.charts[i];
        charts[i]->SetChartRect(r.left, r.top, r.right, r.bottom);
    }
}

void CNewView::SetPointer(Pointer shape) {
    switch (shape) {
    case kCross:
        setCursor(Qt::CrossCursor);
        break;
    case kHand:
        setCursor(Qt::PointingHandCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void CNewView::InvalidateAllPlots() {
    for (auto& c : charts) {
        c->InvalidateBackground();
        c->InvalidateTraces();
        c->InvalidateMarkers();
    }
    Repaint();
}

void CNewView::Repaint() {
    update();
}

void CNewView::ActiveTraceChanged() {
    int kind = 0;
    if (CNewPlot* c = GetActivePlot()) {
        if (CNewTrace* t = c->GetActiveTrace())
            kind = t->GetDataKind();
    }
    host->ActiveTraceChanged(kind);
}

void CNewView::OnPlotActivated(std::int32_t, std::intptr_t) {
    ActiveTraceChanged();
}
void CNewView::OnTraceActivated(std::int32_t, std::intptr_t) {
    ActiveTraceChanged();
}

void CNewView::OnScaleChanged(std::int32_t, std::intptr_t) {
    CNewPlot* c = GetActivePlot();
    if (c != nullptr && c->GetScaleCoupling() == CPlotModel::kCouplingAll)
        InvalidateAllPlots();
}

void CNewView::OnTracePlotFormatChanged(std::int32_t a, std::intptr_t b) {
    OnScaleChanged(a, b);
}

// Statistics traces (mean, standard deviations) follow the active chart's trace set.
void CNewView::OnPlotTraceInserted(std::int32_t, std::intptr_t) {
    CNewPlot* c = GetActivePlot();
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

void CNewView::OnPlotTraceDeleted(std::int32_t a, std::intptr_t b) {
    OnPlotTraceInserted(a, b);
}

void CNewView::OnMarkerMoved(std::int32_t, std::intptr_t argument) {
    const CMarkerMoveRecord* move = MarkerMoveFromArgument(argument);
    if (move == nullptr)
        return;
    GetCommandHistory().Execute(new CSetMarkerAtCommand(
        this, move->traceId, move->markerIndex, move->newPosition, move->previousPosition, true));
}

void CNewView::OnMarkerMoving(std::int32_t, std::intptr_t argument) {
    const CMarkerMoveRecord* move = MarkerMoveFromArgument(argument);
    if (move == nullptr)
        return;
    // The drag follows the mouse without filling the history; the drop records it.
    CSetMarkerAtCommand step(this, move->traceId, move->markerIndex, move->newPosition, 0, true);
    step.Execute();
}

bool CNewView::event(QEvent* e) {
    // The Delete key belongs to the view before any accelerator of the window sees it.
    if (e->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void CNewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        const int index = GetActivePlotIndex();
        if (index >= 0 && GetPlotCount() > 1)
            GetCommandHistory().Execute(new CDeleteChartCommand(this, index));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
