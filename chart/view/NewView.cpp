/*
 * Keeps one drawing for each chart of the document, in the document's order, and places these
 * drawings in the client area. The view registers itself with the document on construction;
 * ChartsChanged then matches drawings to charts, lays them out and asks for a repaint. A Delete
 * key press goes through the command history instead of changing the charts here.
 */
#include "chart/view/NewView.h"

#include "chart/view/geometry/ViewGrid.h"
#include "chart/viewcmd/ChartCommands.h"
#include "model/command/CommandHistory.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

CNewView::CNewView(IChartViewHost* h, QWidget* parent) : QWidget(parent), document(h) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background before a paint, so paintEvent has to cover the area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    document.SetView(this);
}

CNewView::~CNewView() {
    // The history's commands point into the document; its charts go after their drawings.
    GetCommandHistory().Clear();
    // Detached before the drawings go, so that the document no longer holds a view whose charts
    // are being destroyed.
    document.SetView(nullptr);
    charts.clear();
}

CNewPlot* CNewView::GetPlotView(int index) const {
    return index >= 0 && index < static_cast<int>(charts.size()) ? charts[index].get() : nullptr;
}

void CNewView::ChartsChanged() {
    // Drawings of charts still in the document stay (with their label state); new charts get
    // one, and the drawings of charts that left go.
    std::vector<std::unique_ptr<CNewPlot>> old = std::move(charts);
    charts.clear();
    for (int i = 0; i < document.GetPlotCount(); ++i) {
        CPlotModel* model = document.GetPlot(i);
        std::unique_ptr<CNewPlot> drawing;
        for (auto& o : old) {
            // Matched by the model's address. With drawings A, B, C and a document now holding A,
            // C, D, A and C are moved over, D gets a new drawing and B stays in old until it is
            // cleared. Moved entries are null, hence the test of o.
            if (o && &o->GetModel() == model) {
                drawing = std::move(o);
                break;
            }
        }
        if (!drawing)
            drawing = std::make_unique<CNewPlot>(*model, this);
        charts.push_back(std::move(drawing));
    }
    old.clear();
    if (charts.empty())
        emptyCell = PixelRect::Hidden();
    LayoutCharts();
    Repaint();
}

void CNewView::ChartTextsChanged(int chart) {
    if (CNewPlot* c = GetPlotView(chart)) {
        const PixelRect r = c->GetChartRect();
        c->SetChartRect(r.left, r.top, r.right, r.bottom);
    }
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
        // This loop hides the maximized chart too, so its real rectangle must be set afterwards.
        for (auto& c : charts)
            c->SetChartRect(-1, -1, -1, -1);
        maximized->SetChartRect(client.left, client.top, client.right, client.bottom);
        emptyCell = PixelRect::Hidden();
        return;
    }
    const ViewGrid grid = ComputeChartRects(static_cast<int>(charts.size()), client);
    emptyCell = grid.emptyCell;
    for (std::size_t i = 0; i < charts.size(); ++i) {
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

void CNewView::Repaint() {
    update();
}

bool CNewView::event(QEvent* e) {
    // The Delete key belongs to the view before any accelerator of the window sees it.
    if (e->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        // Accepting the override makes Qt deliver Delete as an ordinary key press, which
        // keyPressEvent handles.
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void CNewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        const int index = GetActivePlotIndex();
        // The last chart can't be deleted this way; the key is still accepted, so the parent
        // doesn't get it.
        if (index >= 0 && GetPlotCount() > 1)
            GetCommandHistory().Execute(new CDeleteChartCommand(&document, index));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
