#pragma once
// A column of labels beside a chart's grid: it lays its labels out top-down inside its area,
// shows a window of them starting at the first visible one, and scrolls by a step. Its two
// scroll buttons (40 x 20 pixels above the area) appear only while the pointer is near the
// column of the active chart and not every label fits.

#include "chart/view/Label.h"
#include "chart/view/fonts/FontMgr.h"
#include "chart/view/geometry/PixelRect.h"

#include <QFont>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// What a column needs of its chart.
class ILabelHost {
public:
    virtual ~ILabelHost() = default;
    virtual PixelRect GetInnerRect() const = 0;
    virtual bool IsActive() const = 0;
    // A changed first visible label redraws the trace and marker layers.
    virtual void InvalidateTraces() = 0;
    virtual void InvalidateMarkers() = 0;
};

class CLabels {
public:
    static constexpr int kButtonWidth = 40;
    static constexpr int kButtonHeight = 20;

    CLabels(ILabelHost* host, int firstVisible, int step, int gap);
    CLabels(const CLabels&) = delete;
    CLabels& operator=(const CLabels&) = delete;
    virtual ~CLabels() = default;

    // Hides both buttons when the area is empty; otherwise moves them above its left end.
    void SetArea(const PixelRect& area);
    const PixelRect& GetArea() const { return area; }
    // A position outside the list appends; returns the label's index.
    int Insert(std::unique_ptr<CLabel> label, int position);
    void RemoveAt(int index);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(labels.size()); }
    CLabel* GetAt(int index) const;
    int GetFirstVisible() const { return firstVisible; }
    void SetFirstVisible(int index);
    // Back to the first label without asking for a redraw (used while drawing).
    void ResetFirstVisible() { firstVisible = 0; }
    int GetVisibleCount() const { return visibleCount; }
    void SetCustomFont(const ChartFontRecord& font) { customFont = font; }

    virtual void Draw(QPainter& painter);
    virtual void OnDoubleClick(int x, int y, bool& handled, bool& redraw);
    virtual void OnButtonDown(int x, int y, bool& handled, bool& redraw);
    virtual void OnMouseMove(int x, int y, bool& handled, bool& redraw);
    virtual void ScrollUp();
    virtual void ScrollDown();
    virtual void Layout(const QFont& font);

    // Screen hits of the visible buttons, in the view's window pixels.
    bool UpButtonHit(int x, int y) const { return upVisible && upButton.Contains(x, y); }
    bool DownButtonHit(int x, int y) const { return downVisible && downButton.Contains(x, y); }
    bool AreButtonsVisible() const { return upVisible || downVisible; }
    const PixelRect& GetUpButton() const { return upButton; }
    const PixelRect& GetDownButton() const { return downButton; }

protected:
    virtual QFont DrawingFont() const;

    ILabelHost* host;
    std::vector<std::unique_ptr<CLabel>> labels;
    PixelRect area;
    int firstVisible;
    int visibleCount = 1;
    int step;
    int gap;
    std::optional<ChartFontRecord> customFont;
    PixelRect upButton{0, 0, 0, 0};
    PixelRect downButton{0, 0, 0, 0};
    bool upVisible = false;
    bool downVisible = false;
};
