#pragma once
// One small text item of a chart's label columns. Derived labels measure and draw
// themselves; a label is placed by its column (all -1: not placed).

#include "chart/view/geometry/PixelRect.h"
#include "chart/view/geometry/TextMetrics.h"

#include <QFont>
#include <cstdint>
#include <string>

class QPainter;

class CLabel {
public:
    CLabel() = default;
    CLabel(const CLabel&) = delete;
    CLabel& operator=(const CLabel&) = delete;
    virtual ~CLabel() = default;

    // The text word-wrapped inside (0, 0, width, height).
    virtual TextSize CalcSize(int width, int height, const QFont& font);
    // Transparent background, the label's colour, word-wrapped in its rectangle.
    virtual void Draw(QPainter& painter, const QFont& font);
    virtual void OnDoubleClick(int x, int y, bool& handled, bool& redraw);
    virtual void OnButtonDown(int x, int y, bool& handled, bool& redraw);
    virtual void OnMouseMove(int x, int y, bool& handled, bool& redraw);
    virtual bool HitTest(int x, int y) const;

    void Place(int left, int top, int right, int bottom) { rect = {left, top, right, bottom}; }
    void Unplace() { rect = PixelRect::Hidden(); }
    bool IsPlaced() const { return !rect.IsHidden(); }
    const PixelRect& GetRect() const { return rect; }
    void SetText(const std::string& t) { text = t; }
    const std::string& GetText() const { return text; }
    void SetColour(std::int32_t c) { colour = c; }
    std::int32_t GetColour() const { return colour; }

protected:
    std::string text;
    PixelRect rect = PixelRect::Hidden();
    std::int32_t colour = 0; // 0x00BBGGRR
};
