#pragma once
// The chart view of the transmission-line window: the document's side of it (sweep range,
// chart titles) and the default data trace of a reset document.

#include "app/frame/ui/FrameChartCommands.h"
#include "app/setupfile/SetupViewArchive.h"

class QWidget;
class CNewView;
class CTamrixDoc;

namespace vudo {

class VudoApp;

// The document's side of the chart view and of its commands (the main window's side is the
// frame's).
class VudoChartHost : public frame::FrameChartCommands {
public:
    // app: the application whose view this host serves, and which opens "NRW
    // Discontinuity...".
    explicit VudoChartHost(VudoApp& app);
    void SetDocument(CTamrixDoc* doc) { doc_ = doc; }
    CTamrixDoc* Document() const { return doc_; }

    // IChartViewHost
    bool GetActiveFrequencyRange(double& start, double& stop) override;
    std::string GetDefaultTitle() override;
    std::string GetDefaultSubtitle() override;
    // The framework's names: the transmission-line formats are the framework's own.
    std::string GetFormatShortName(int format) override { return PlotFormatShortName(format); }
    std::wstring GetFormatLongName(int format) override { return PlotFormatLongNameW(format); }
    std::vector<int> GetLimitLineFormats() override { return BuildLimitLineFormats(); }

    // IChartCommandHost
    bool IsOperatorMode() override;
    int ActiveChannelModel() override;
    chartmenu::ShowErrorsFacts ShowErrorsFactsOf(CNewTrace* trace) override;
    void ToggleShowErrors(CNewTrace& trace) override;
    void MeasurementReport() override;
    void ShowFormatButtons(int kind) override;
    void ShowNrwDiscontinuity() override;

private:
    int ActiveChannelNumber() const override;
    const IChannelFrequencies* ChannelFrequencies() const override;

    VudoApp& app_;
    CTamrixDoc* doc_ = nullptr;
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
