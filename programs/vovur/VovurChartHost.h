#pragma once
// The chart view of the probe window: the document's side of it (sweep range, chart titles,
// the active channel's results) and of its commands; the main window's side is the frame's.

#include "app/frame/ui/FrameChartCommands.h"

#include <functional>
#include <memory>

class CNewView;
class CVovurDoc;

namespace vovur {

class VovurChartCommands;

class VovurChartHost : public frame::FrameChartCommands {
public:
    VovurChartHost();
    ~VovurChartHost() override;
    void SetDocument(CVovurDoc* doc) { doc_ = doc; }
    // The probe's chart commands, made on first use with the framework's (Commands) for that
    // view and main window; the router asks them before the framework's.
    VovurChartCommands* ProbeCommands(CNewView& view, velloran::ui::MainFrame& frame);
    // What "Measurement Report..." runs.
    void SetReport(std::function<void()> report) { report_ = std::move(report); }

    // IChartViewHost
    bool GetActiveFrequencyRange(double& start, double& stop) override;
    std::string GetDefaultTitle() override { return "Title"; }
    std::string GetDefaultSubtitle() override { return "SubTitle"; }
    void ActiveTraceChanged(int dataKind) override;
    void ShowContextMenu(int x, int y, bool onTraceName) override;
    // The framework's names: the probe's results are permittivities in its formats.
    std::string GetFormatShortName(int format) override { return PlotFormatShortName(format); }
    std::wstring GetFormatLongName(int format) override { return PlotFormatLongNameW(format); }

    // IChartCommandHost
    // The profile value "OperatorMode" of "Preferences" locks the format commands.
    bool IsOperatorMode() override;
    // The active channel holds results of that type: measured, imported or read, not the
    // empty set a reset document shows.
    bool HasMeasData(int type) override;
    void MeasurementReport() override {
        if (report_)
            report_();
    }
    // A probe channel has no transmission-line model: "NRW Discontinuity..." stays disabled.
    int ActiveChannelModel() override { return -1; }
    void ShowNrwDiscontinuity() override {}
    // The probe's results carry no error bands: "Show Errors" stays disabled.
    chartmenu::ShowErrorsFacts ShowErrorsFactsOf(CNewTrace* trace) override {
        chartmenu::ShowErrorsFacts facts;
        facts.hasTrace = trace != nullptr;
        return facts;
    }
    void ToggleShowErrors(CNewTrace&) override {}
    // The probe window's tool bar has no format buttons.
    void ShowFormatButtons(int) override {}

private:
    int ActiveChannelNumber() const override;
    const IChannelFrequencies* ChannelFrequencies() const override;

    CVovurDoc* doc_ = nullptr;
    std::function<void()> report_;
    std::unique_ptr<VovurChartCommands> probeCommands_;
};

// The active channel's results (e' first) as the active trace of the active chart; nothing
// without an active channel.
void AddDefaultDataTrace(CNewView& view, CVovurDoc& doc);

} // namespace vovur
