#pragma once
// The trace-name column: one label per trace of the chart, in chart order. A press on a name
// makes its trace active, a double click hides or shows the trace, and the column scrolls so
// that the active trace's name stays visible.

#include "chart/view/Labels.h"

#include <QString>

class CNewPlot;
class CNewTrace;
class QFontMetrics;
class QRect;

// What a trace's label text ("Tr <n>  <name>") shows in a rectangle, word-wrapped: the whole
// text when it fits; otherwise the name ends in an ellipsis on the lines the rectangle has,
// behind a trace number that stays whole.
QString ShownTraceLabel(const QFontMetrics& metrics, const QString& text, const QRect& rect);

class CTraceNameLabel : public CLabel {
public:
    static constexpr int kSquare = 10;

    explicit CTraceNameLabel(CNewTrace* trace) : trace(trace) {}

    TextSize CalcSize(int width, int height, const QFont& font) override;
    void Draw(QPainter& painter, const QFont& font) override;
    void OnDoubleClick(int x, int y, bool& handled, bool& redraw) override;
    void OnMouseMove(int x, int y, bool& handled, bool& redraw) override;
    // Only a shown trace's label is hit.
    bool HitTest(int x, int y) const override;

    CNewTrace* GetTrace() const { return trace; }
    void SetTrace(CNewTrace* t) { trace = t; }

private:
    CNewTrace* trace;
    bool pointerOutside = false;
};

class CTraceNameLabels : public CLabels {
public:
    explicit CTraceNameLabels(CNewPlot* chart);

    void Draw(QPainter& painter) override;
    void OnDoubleClick(int x, int y, bool& handled, bool& redraw) override;
    void OnButtonDown(int x, int y, bool& handled, bool& redraw) override;
    void OnMouseMove(int x, int y, bool& handled, bool& redraw) override;
    void ScrollUp() override;
    void ScrollDown() override;
    void Layout(const QFont& font) override;

    // The column's bounds: "DDDDDDDD" and "DDDD" in the font, each plus 10 pixels.
    static int WideWidth(const QFont& font);
    static int NarrowWidth(const QFont& font);

protected:
    QFont DrawingFont() const override;

private:
    int ActiveIndex() const;
};
