// The view offers each mouse event to its charts in display order.

#include "chart/view/NewView.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {
int FlagsOf(const QInputEvent* e) {
    // Holds Qt's keyboard modifier bits only, for instance 0x02000000 for Shift; mouse buttons are
    // not included.
    return static_cast<int>(e->modifiers().toInt());
}
} // namespace

void CNewView::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    const int y = static_cast<int>(event->position().y());
    // The label columns' scroll buttons sit on top of the charts.
    if (event->button() == Qt::LeftButton) {
        for (auto& c : charts) {
            // A hit on a scroll button ends the press here, so it neither changes the active chart
            // nor starts a chart's own handling.
            if (c->OnLabelScroll(x, y)) {
                update();
                return;
            }
        }
    }
    bool handled = false;
    bool redraw = false;
    // Every chart sees a press: the one under the pointer activates, the others deactivate.
    for (auto& c : charts) {
        if (event->button() == Qt::LeftButton)
            c->OnLButtonDown(FlagsOf(event), x, y, handled, redraw);
        else if (event->button() == Qt::RightButton)
            c->OnRButtonDown(FlagsOf(event), x, y, handled, redraw);
    }
    // A press that leaves no chart active, such as one that no chart takes, falls back to the
    // first chart. Its background is invalidated because the next paint skips layers that no chart
    // reports as dirty.
    if (GetActivePlot() == nullptr && !charts.empty()) {
        charts[0]->GetModel().SetActive(true);
        charts[0]->InvalidateBackground();
        redraw = true;
    }
    if (redraw)
        update();
    // Comes last, so the menu opens after the press has settled which chart is active; handled
    // tells the host whether a chart took the press.
    if (event->button() == Qt::RightButton)
        Host().ShowContextMenu(x, y, handled);
}

void CNewView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    bool handled = false;
    bool redraw = false;
    for (auto& c : charts) {
        c->OnLButtonUp(FlagsOf(event), static_cast<int>(event->position().x()),
                       static_cast<int>(event->position().y()), handled, redraw);
        // Unlike a press, a release stops at the first chart that handles it, so later charts
        // don't see it.
        if (handled)
            break;
    }
    if (redraw)
        update();
}

// With mouse tracking on, this also runs while no button is held.
void CNewView::mouseMoveEvent(QMouseEvent* event) {
    bool handled = false;
    bool redraw = false;
    for (auto& c : charts) {
        c->OnMouseMove(FlagsOf(event), static_cast<int>(event->position().x()),
                       static_cast<int>(event->position().y()), handled, redraw);
        if (handled)
            break;
    }
    if (redraw)
        update();
}

void CNewView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    bool handled = false;
    bool redraw = false;
    for (std::size_t i = 0; i < charts.size(); ++i) {
        charts[i]->OnLButtonDblClk(FlagsOf(event), static_cast<int>(event->position().x()),
                                   static_cast<int>(event->position().y()), handled, redraw);
        if (handled)
            break;
    }
    if (redraw)
        update();
}

void CNewView::wheelEvent(QWheelEvent* event) {
    bool handled = false;
    bool redraw = false;
    // In eighths of a degree, so a common wheel notch gives 120 or -120; a purely horizontal turn
    // gives 0.
    const int delta = event->angleDelta().y();
    for (auto& c : charts) {
        c->OnMouseWheel(FlagsOf(event), delta, static_cast<int>(event->position().x()),
                        static_cast<int>(event->position().y()), handled, redraw);
        if (handled)
            break;
    }
    if (redraw)
        update();
    // An event no chart handled is left ignored, and Qt passes it on to the parent widget.
    event->setAccepted(handled);
}
