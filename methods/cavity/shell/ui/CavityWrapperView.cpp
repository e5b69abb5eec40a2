/*
 * Scrolls a foreign window by moving it rather than by painting. A resize recomputes the scroll
 * bar ranges and then places the window; scrolling and the wheel lead straight to Reposition,
 * which reads the position from the bars. The engine's window may be absent at any time, and the
 * view then just keeps its bars.
 */
#include "methods/cavity/shell/ui/CavityWrapperView.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace cavity {

CCavityWrapperView::CCavityWrapperView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("cavityView"));
    viewport()->setObjectName(QStringLiteral("cavityViewClient"));
}

void CCavityWrapperView::OnInitialUpdate() {
    SetScrollExtent(100, 100);
}

std::int64_t CCavityWrapperView::WindowHandle() const {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(viewport()));
}

void CCavityWrapperView::SetEngineWindow(std::int64_t window) {
    // The handle is a widget pointer in integer form, so it means something only within this
    // process. The QPointer becomes null when the widget is destroyed, which Reposition relies on.
    engineWindow_ = reinterpret_cast<QWidget*>(static_cast<std::intptr_t>(window));
}

void CCavityWrapperView::SetScrollExtent(int width, int height) {
    extent_ = QSize(std::max(width, 0), std::max(height, 0));
    UpdateScrollBars();
}

void CCavityWrapperView::UpdateScrollBars() {
    const QSize client = viewport()->size();
    // An extent of 100 over a client 80 wide gives the range 0 to 20; a client of 100 or more
    // leaves nothing to scroll.
    horizontalScrollBar()->setRange(0, std::max(0, extent_.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, extent_.height() - client.height()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setSingleStep(std::max(1, client.width() / 10));
    verticalScrollBar()->setSingleStep(std::max(1, client.height() / 10));
}

void CCavityWrapperView::Reposition() {
    if (!engineWindow_)
        return;
    const QRect client = viewport()->rect();
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    // Adding x to the width holds the right edge still: with a client 300 wide and x = 20 the
    // window runs from -20 to 300.
    engineWindow_->setGeometry(client.left() - x, client.top() - y, client.width() + x,
                               client.height() + y);
    engineWindow_->update();
}

void CCavityWrapperView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Ranges come first, because a smaller range can pull the scroll value down and Reposition
    // reads that value.
    UpdateScrollBars();
    Reposition();
}

void CCavityWrapperView::scrollContentsBy(int, int) {
    Reposition();
}

void CCavityWrapperView::wheelEvent(QWheelEvent* event) {
    QAbstractScrollArea::wheelEvent(event);
    Reposition();
}

} // namespace cavity
