#pragma once
// The chart view of the transmission-line window: the document's side of it (sweep range,
// chart titles) and the default data trace of a reset document.

#include "app/frame/ui/FrameChartHost.h"
#include "app/setupfile/SetupViewArchive.h"
#include "chart/viewmenu/ChartCommandHost.h"

#include <functional>
#include <memory>

class CChartViewCommands;
class QWidget;
class CNewView;
class CTamrixDoc;

namespace velloran::ui {
class CommandTarget;
class MainFrame;
} // namespace velloran::ui

namespace vudo {

// The document's side of the chart view and of its commands (the main window's side is the
// frame's).
class VudoChartHost : public frame::FrameChartHost, public IChartCommandHost {
public:
    VudoChartHost();
    ~VudoChartHost() override;
    void SetDocument(CTamrixDoc* doc) { doc_ = doc; }
    CTamrixDoc* Document() const { return doc_; }
    // The view's command target, made on first use for that view and main window.
    velloran::ui::CommandTarget* Commands(CNewView& view, velloran::ui::MainFrame& frame);
    CChartViewCommands* ViewCommands() const { return commands_.get(); }

    // IChartViewHost
    bool GetActiveFrequencyRange(double& start, double& stop) override;
    std::string GetDefaultTitle() override;
    std::string GetDefaultSubtitle() override;
    void ActiveTraceChanged(int dataKind) override;
    void ShowContextMenu(int x, int y, bool onTraceName) override;

    // IChartCommandHost
    bool IsOperatorMode() override;
    bool HasMeasData(int type) override;
    void NewActiveTrace(int format) override;
    int ActiveChannelModel() override;
    chartmenu::ShowErrorsFacts ShowErrorsFactsOf(CNewTrace* trace) override;
    void ToggleShowErrors(CNewTrace& trace) override;
    void RunDocumentCommand(velloran::ui::CommandId id) override;
    void MeasurementReport() override;
    void ShowFormatButtons(int kind) override;
    void ShowNrwDiscontinuity() override {
        if (showNrwDiscontinuity_)
            showNrwDiscontinuity_();
    }
    // What "NRW Discontinuity..." opens.
    void SetNrwDiscontinuity(std::function<void()> show) {
        showNrwDiscontinuity_ = std::move(show);
    }

private:
    CTamrixDoc* doc_ = nullptr;
    CNewView* view_ = nullptr;
    velloran::ui::MainFrame* frame_ = nullptr;
    std::unique_ptr<CChartViewCommands> commands_;
    std::function<void()> showNrwDiscontinuity_;
};

// The "Scale" sheet of the view's active chart (the document's "Set Scale..." and axis
// commands), opened on the document's scaleSheetPage; true after OK.
bool RunScaleSheet(CNewView& view, CTamrixDoc& document, QWidget* parent);
// "Autoscale " and "Default" of the document on the view's active chart; false without one.
bool AutoscaleActiveChart(CNewView& view);
bool DefaultScaleActiveChart(CNewView& view);
// "Measurement Report...": the options dialog over the channels' records, then the report.
void RunMeasurementReport(CNewView& view, CTamrixDoc& document, QWidget* parent);

// The chart view's section of the setup file.
class VudoViewArchive : public SetupViewArchive {
public:
    explicit VudoViewArchive(CNewView*& view) : view_(view) {}
    bool HasView() const override { return view_ != nullptr; }
    void Serialize(CArchive& ar) override;
    void ResetView() override;
    // The charts of files older than the view section, rebuilt from the result slots.
    void ConvertLegacyTraces(CTamrixDoc& document) override;

private:
    CNewView*& view_;
};

// The active channel's results (permittivity and permeability) as the active trace of the
// active chart; nothing before the host has its document or without an active channel (the
// document resets itself once while it is being built).
void AddDefaultDataTrace(CNewView& view, const VudoChartHost& host);

} // namespace vudo
