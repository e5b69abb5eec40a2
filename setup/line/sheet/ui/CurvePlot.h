#pragma once
// A plain plot of the calculator's three curves over frequency with one marker that moves on
// all three together. It stands in for the suite's chart until the calculator moves onto it.

#include <QWidget>
#include <string>
#include <vector>

class CurvePlot : public QWidget {
public:
    struct Curve {
        std::string name;
        std::vector<double> y; // NaN: no value at that frequency
        QColor colour;
    };
    explicit CurvePlot(QWidget* parent = nullptr);

    void SetCurves(std::vector<double> x, std::vector<Curve> curves);
    void Clear();
    int CurveCount() const { return static_cast<int>(curves_.size()); }
    // Scales to the curves' extent; the default scale is 1e8 to 2e10 Hz and 0 to 10 m.
    void Autoscale();
    void DefaultScale();
    // The coupled marker: shown on every curve at one frequency (on a frequency point when
    // discrete). Returns where it landed.
    double SetMarker(double hz, bool discrete = true);
    bool MarkerOn() const { return markerOn_; }
    double MarkerPosition() const { return marker_; }
    // The curve values at the marker (NaN where a curve has none).
    std::vector<double> MarkerValues() const;
    double XMin() const { return x0_; }
    double XMax() const { return x1_; }
    double YMin() const { return y0_; }
    double YMax() const { return y1_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF PlotArea() const;
    double XAt(double px) const;

    std::vector<double> x_;
    std::vector<Curve> curves_;
    double x0_ = 1e8, x1_ = 2e10, y0_ = 0.0, y1_ = 10.0;
    bool markerOn_ = false;
    double marker_ = 0.0;
};
