#pragma once
// What the chart document tells the one view that shows it. Every call comes after the
// document changed; the view draws from the document and keeps nothing of its own but
// drawings and layout.

class IChartDocumentView {
public:
    virtual ~IChartDocumentView() = default;
    // Charts were inserted, removed or replaced: lay them out again and redraw.
    virtual void ChartsChanged() = 0;
    // The chart's texts changed, so its layout does.
    virtual void ChartTextsChanged(int chart) = 0;
    // Something shown changed: redraw the dirty layers.
    virtual void Repaint() = 0;
};
