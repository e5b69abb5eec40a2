#pragma once
// The sample-length calculator's chart: the suite's chart drawn by CNewPlot in a widget of its
// own, with its own trace registry (its traces are not the main window's "Tr n"). It shows
// the three length curves, keeps each marker slot at one frequency on all of them, and takes
// the mouse (marker drag, zoom box, wheel) as the chart view's charts do.

#include "chart/event/GuiEventListener.h"
#include "chart/plot/PlotModel.h"
#include "chart/plot/ScaleCouplingMgr.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/NewPlot.h"
#include "chart/view/PlotHost.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

class ThicknessChart : public QWidget, public IPlotHost, public IGuiEventListener {
public:
    struct Curve {
        std::string name;
        std::vector<double> metres; // NaN where the curve has no length
    };
    explicit ThicknessChart(QWidget* parent = nullptr);
    ~ThicknessChart() override;

    CPlotModel& Model() { return model_; }
    CNewPlot& Plot() { return *plot_; }
    // Removes every trace.
    void Clear();
    // One trace per curve over frequencies (Hz), in order, the first active, each with
    // discrete marker 1 on the middle frequency; then default scales and autoscale.
    void Show(const std::vector<double>& frequencies, const std::vector<Curve>& curves);
    void Autoscale();
    // Default scales, then autoscale.
    void ResetScale();
    // Marker slot of every trace to hz, kept inside the chart's x range; false when the chart
    // has no traces or its active trace no active marker.
    bool SetActiveMarkerAt(double hz);
    // The position (Hz) of the active trace's active marker; false when there is none.
    bool ActiveMarkerPosition(double& hz) const;

    // IPlotHost
    void LayoutCharts() override;
    void SetPointer(Pointer shape) override;
    std::wstring FormatLongName(int) override { return L""; }

    // IGuiEventListener: the two marker moves couple the slot across the traces.
    void OnPlotActivated(std::int32_t, std::intptr_t) override {}
    void OnScaleChanged(std::int32_t, std::intptr_t) override {}
    void OnPlotTraceInserted(std::int32_t, std::intptr_t) override {}
    void OnPlotTraceDeleted(std::int32_t, std::intptr_t) override {}
    void OnTraceActivated(std::int32_t, std::intptr_t) override {}
    void OnTracePlotFormatChanged(std::int32_t, std::intptr_t) override {}
    void OnMarkerActivated(std::int32_t, std::intptr_t) override {}
    void OnMarkerTurnedOn(std::int32_t, std::intptr_t) override {}
    void OnMarkerTurnedOff(std::int32_t, std::intptr_t) override {}
    void OnMarkerMoved(std::int32_t, std::intptr_t move) override { Couple(move); }
    void OnMarkerMoving(std::int32_t, std::intptr_t move) override { Couple(move); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Couple(std::intptr_t argument);
    void SetDefaultFormat(CDisplayFormat& format) const;

    CScreenTraceMgr traces_;
    CScaleCouplingMgr coupling_;
    CPlotModel model_{&traces_, &coupling_};
    std::unique_ptr<CNewPlot> plot_;
    std::array<QImage, 4> layers_;
};
