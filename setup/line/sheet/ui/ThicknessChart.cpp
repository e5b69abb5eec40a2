#include "setup/line/sheet/ui/ThicknessChart.h"

#include "chart/marker/Marker.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/TraceNameLabels.h"
#include "chart/view/geometry/ChartLayout.h"
#include "model/format/DisplayFormat.h"
#include "model/format/Scale.h"
#include "setup/line/sheet/SampleLengthCalc.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>

namespace {

int FlagsOf(const QInputEvent* e) {
    return static_cast<int>(e->modifiers().toInt());
}

} // namespace

ThicknessChart::ThicknessChart(QWidget* parent) : QWidget(parent) {
    plot_ = std::make_unique<CNewPlot>(model_, this);
    model_.SetTitle("Thickness");
    model_.SetSubtitle("");
    model_.SetActive(true);
    SetDefaultFormat(*model_.GetDisplayFormat());
    model_.GetEventDispatcher()->AddListener(this);
    setMouseTracking(true);
    // Narrower, the name column keeps only the colour squares, and the curves go unnamed.
    const int names = CTraceNameLabels::NarrowWidth(ChartFont("TraceNameFont"));
    const int inner = (names * 100 + ChartLayout::kNamePercent - 1) / ChartLayout::kNamePercent;
    setMinimumSize(std::max(320, inner + 2 * ChartLayout::kInset), 240);
}

ThicknessChart::~ThicknessChart() {
    model_.GetEventDispatcher()->Mute();
    plot_.reset();
}

void ThicknessChart::SetDefaultFormat(CDisplayFormat& format) const {
    format.SetXUnit("Hz");
    format.SetYUnit("m");
    CScale& s = *format.GetScale();
    s.xMin = 1e8;
    s.xMax = 2e10;
    s.yMin = 0.0;
    s.yMax = 10.0;
}

void ThicknessChart::Clear() {
    while (model_.GetTraceCount() > 0)
        model_.RemoveTrace(0);
    model_.MarkDirty(CPlotModel::kAllLayers);
    update();
}

void ThicknessChart::Show(const std::vector<double>& f, const std::vector<Curve>& curves) {
    Clear();
    for (const Curve& curve : curves) {
        auto trace = std::make_unique<CNewTrace>();
        trace->SetName(curve.name);
        trace->SetType(CNewTrace::kTypeData);
        trace->SetDataKind(CNewTrace::kKindMaterial);
        trace->SetPlotFormat(1);
        trace->SetShown(true);
        CNewTrace* t = trace.get();
        model_.InsertTrace(std::move(trace), -1, model_.GetTraceCount() == 0);
        t->GetDisplayFormat()->SetXUnit("Hz");
        t->GetDisplayFormat()->SetYUnit("m");
        t->SetValues(f, f, curve.metres);
    }
    // A marker to drag from the start: slot 1 on every curve, on the middle frequency.
    if (!f.empty()) {
        for (int i = model_.GetTraceCount() - 1; i >= 0; --i)
            model_.GetTrace(i)->TurnMarkerOn(1, f[f.size() / 2], false, true);
    }
    ResetScale();
}

void ThicknessChart::Autoscale() {
    model_.Autoscale();
    model_.MarkDirty(CPlotModel::kAllLayers);
    update();
}

void ThicknessChart::ResetScale() {
    model_.SetDefaultScales();
    Autoscale();
}

bool ThicknessChart::ActiveMarkerPosition(double& hz) const {
    const CNewTrace* active = model_.GetActiveTrace();
    const int slot = active != nullptr ? active->GetActiveMarkerIndex() : -1;
    const CMarker* m = slot >= 0 ? active->PeekMarker(slot) : nullptr;
    if (m == nullptr || !m->IsOn())
        return false;
    hz = m->GetPosition();
    return true;
}

bool ThicknessChart::SetActiveMarkerAt(double hz) {
    double current = 0.0;
    if (model_.GetTraceCount() == 0 || !ActiveMarkerPosition(current))
        return false;
    const int slot = model_.GetActiveTrace()->GetActiveMarkerIndex();
    const CScale& s = *model_.GetScale();
    const double x = std::clamp(hz, std::min(s.xMin, s.xMax), std::max(s.xMin, s.xMax));
    for (int i = 0; i < model_.GetTraceCount(); ++i)
        model_.SetMarkerPosition(model_.GetTrace(i)->GetId(), slot, x);
    model_.InvalidateMarkers();
    update();
    return true;
}

void ThicknessChart::Couple(std::intptr_t argument) {
    const CMarkerMoveRecord* move = MarkerMoveFromArgument(argument);
    if (move == nullptr)
        return;
    for (int i = 0; i < model_.GetTraceCount(); ++i) {
        CNewTrace* t = model_.GetTrace(i);
        const CMarker* m = t->PeekMarker(move->markerIndex);
        if (m == nullptr || !m->IsOn())
            continue;
        const bool delta = m->IsDelta();
        const bool discrete = m->IsDiscrete();
        const bool dragging = m->IsDragging();
        const double p =
            samplelength::MarkerPosition(t->GetFrequencyList(), move->newPosition, discrete);
        t->TurnMarkerOn(move->markerIndex, p, delta, discrete);
        t->SetMarkerDragging(move->markerIndex, dragging);
    }
    model_.InvalidateMarkers();
    update();
}

void ThicknessChart::LayoutCharts() {
    plot_->SetChartRect(0, 0, width(), height());
    model_.MarkDirty(CPlotModel::kAllLayers);
}

void ThicknessChart::SetPointer(Pointer shape) {
    setCursor(shape == kHand    ? Qt::OpenHandCursor
              : shape == kCross ? Qt::CrossCursor
                                : Qt::ArrowCursor);
}

void ThicknessChart::resizeEvent(QResizeEvent* event) {
    const QSize size = event->size();
    if (size.width() < 1 || size.height() < 1)
        return;
    for (QImage& layer : layers_) {
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
    }
    LayoutCharts();
    update();
}

void ThicknessChart::paintEvent(QPaintEvent*) {
    if (layers_[0].isNull())
        return;
    for (int layer = 1; layer <= 3; ++layer) {
        QPainter p(&layers_[static_cast<std::size_t>(layer)]);
        plot_->DrawLayer(layer, p);
    }
    QPainter composed(&layers_[0]);
    composed.setCompositionMode(QPainter::CompositionMode_Source);
    composed.fillRect(layers_[0].rect(), palette().color(QPalette::Button));
    composed.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int layer = 1; layer <= 3; ++layer)
        composed.drawImage(0, 0, layers_[static_cast<std::size_t>(layer)]);
    composed.end();
    QPainter p(this);
    p.drawImage(0, 0, layers_[0]);
}

void ThicknessChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    bool handled = false;
    bool redraw = false;
    plot_->OnLButtonDown(FlagsOf(event), static_cast<int>(event->position().x()),
                         static_cast<int>(event->position().y()), handled, redraw);
    if (redraw)
        update();
}

void ThicknessChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    bool handled = false;
    bool redraw = false;
    plot_->OnLButtonUp(FlagsOf(event), static_cast<int>(event->position().x()),
                       static_cast<int>(event->position().y()), handled, redraw);
    if (redraw)
        update();
}

void ThicknessChart::mouseMoveEvent(QMouseEvent* event) {
    bool handled = false;
    bool redraw = false;
    plot_->OnMouseMove(FlagsOf(event), static_cast<int>(event->position().x()),
                       static_cast<int>(event->position().y()), handled, redraw);
    if (redraw)
        update();
}

void ThicknessChart::wheelEvent(QWheelEvent* event) {
    bool handled = false;
    bool redraw = false;
    plot_->OnMouseWheel(FlagsOf(event), event->angleDelta().y(),
                        static_cast<int>(event->position().x()),
                        static_cast<int>(event->position().y()), handled, redraw);
    if (redraw)
        update();
    event->setAccepted(handled);
}
