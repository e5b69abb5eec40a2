#pragma once
// The Cavity application's scrolling view: it draws nothing itself and holds the engine's
// window, which it keeps over its client area: at (-x, -y) for the scroll position (x, y),
// reaching the client area's right and bottom edges, so its top-left part scrolls out of
// sight.

#include <QAbstractScrollArea>
#include <QPointer>
#include <cstdint>

namespace cavity {

class CCavityWrapperView : public QAbstractScrollArea {
public:
    explicit CCavityWrapperView(QWidget* parent = nullptr);

    // The platform's initial update: a scroll extent of 100 x 100.
    void OnInitialUpdate();
    // The widget the engine makes its window a child of, as a window handle.
    std::int64_t WindowHandle() const;
    void SetEngineWindow(std::int64_t window);
    QWidget* EngineWindow() const { return engineWindow_; }
    // The scroll extent in pixels.
    void SetScrollExtent(int width, int height);
    QSize ScrollExtent() const { return extent_; }
    void Reposition();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateScrollBars();

    QPointer<QWidget> engineWindow_;
    QSize extent_{100, 100};
};

} // namespace cavity
