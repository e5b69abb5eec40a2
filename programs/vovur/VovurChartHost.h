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

    // IChartCommandHost
    // The active channel holds results of that type: measured, imported or read, not the
    // empty set a reset document shows.
    bool HasMeasData(int type) override;
    void MeasurementReport() override {
        if (report_)
            report_();
    }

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
