#pragma once
// The last sweep's |S21| in dB over frequency, with its axis labels in the margins and the
// fitted resonance marked: a red dashed line at fs with a dot where it meets the curve.

#include "methods/cavity/engine/CavityEngineCore.h"

#include <QRect>
#include <QWidget>
#include <vector>

namespace cavity {

class CavityPlot : public QWidget {
public:
    CavityPlot(const CavityEngineCore& core, QWidget* parent);

    // Where the curve is drawn, in this widget's coordinates: the axis labels lie outside it.
    QRect DataRect() const;
    // The rectangles the axis labels of the last paint were drawn in (empty without a sweep).
    const std::vector<QRect>& LabelRects() const { return labels_; }

    QSize sizeHint() const override { return {460, 360}; }
    QSize minimumSizeHint() const override { return {300, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CavityEngineCore& core_;
    std::vector<QRect> labels_;
};

} // namespace cavity
