#pragma once
// The chart view of the probe window: the document's side of it (sweep range, chart titles,
// the active channel's results) and of its commands; the main window's side is the frame's.

#include "app/frame/ui/FrameChartCommands.h"
#include "chart/viewmenu/NoLineModelHost.h"

#include <memory>

class CNewView;
class CVovurDoc;

namespace vovur {

class VovurChartCommands;

// A probe channel has no transmission-line model and its results no error bands.
class VovurChartHost : public chartmenu::NoLineModelHost<frame::FrameChartCommands> {
public:
    // app: the application whose view this host serves.
    explicit VovurChartHost(frame::FrameApp& app);
    ~VovurChartHost() override;
    void SetDocument(CVovurDoc* doc) { doc_ = doc; }
    // The probe's chart commands, made on first use with the framework's (Commands) for that
    // view and main window; the router asks them before the framework's.
    VovurChartCommands* ProbeCommands(CNewView& view, velloran::ui::MainFrame& frame);

    // IChartViewHost
    bool GetActiveFrequencyRange(double& start, double& stop) override;
    std::string GetDefaultTitle() override { return "Title"; }
    std::string GetDefaultSubtitle() override { return "SubTitle"; }
    void ActiveTraceChanged(int dataKind) override;
    void ShowContextMenu(int x, int y, bool onTraceName) override;
    // The framework's names: the probe's results are permittivities in its formats.
    std::string GetFormatShortName(int format) override { return PlotFormatShortName(format); }
    std::wstring GetFormatLongName(int format) override { return PlotFormatLongNameW(format); }
    std::vector<int> GetLimitLineFormats() override { return BuildLimitLineFormats(); }

    // IChartCommandHost
    // The profile value "OperatorMode" of "Preferences" locks the format commands.
    bool IsOperatorMode() override;
    // The active channel holds results of that type: measured, imported or read, not the
    // empty set a reset document shows.
    bool HasMeasData(int type) override;
    // The document's "Measurement Report...", which its window side runs; nothing before
    // the document is there.
    void MeasurementReport() override;
    // The probe window's tool bar has no format buttons.
    void ShowFormatButtons(int) override {}

private:
    int ActiveChannelNumber() const override;
    const IChannelFrequencies* ChannelFrequencies() const override;

    CVovurDoc* doc_ = nullptr;
    std::unique_ptr<VovurChartCommands> probeCommands_;
};

// The active channel's results (e' first) as the active trace of the active chart; nothing
// without an active channel.
void AddDefaultDataTrace(CNewView& view, CVovurDoc& doc);

} // namespace vovur
