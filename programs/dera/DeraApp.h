#pragma once
// The arch reflectivity application on the method applications' frame: its document with the
// channel CArch, the document's window side, the chart view's commands of this application,
// the calibration wizard and the Define Measurement sheet, and Dera.Document on the bus. The
// program's main() and the window tests build it the same way.

#include "app/frame/ui/FrameApp.h"
#include "app/frame/ui/FrameChartHost.h"
#include "methods/arch/document/ArchDocument.h"
#include "methods/arch/document/DeraAutomation.h"
#include "programs/dera/DeraProductPicture.h"

#include <memory>

class CNewView;
namespace frame {
class MeasurementsTreeDialog;
}
namespace velloran::arch {
class ArchMeasurements;
}

namespace dera {

class DeraApp;
class DeraWindowHost;
class DeraChartCommands;

// The chart view's questions to the document: the active channel's sweep and the titles; and
// the application's chart commands, whose context menus a right click opens.
class DeraChartHost : public frame::FrameChartHost {
public:
    explicit DeraChartHost(frame::FrameApp& app);
    ~DeraChartHost() override;
    void SetDocument(CArchDoc* document) { doc_ = document; }
    // The chart commands, made on first use for that view and document; the router asks them.
    DeraChartCommands& Commands(CNewView& view, CArchDoc& document);
    // Before the document goes: the commands end, and a right click opens nothing.
    void ReleaseCommands();
    bool GetActiveFrequencyRange(double& start, double& stop) override;
    std::string GetDefaultTitle() override;
    std::string GetDefaultSubtitle() override;
    void ShowContextMenu(int x, int y, bool onTraceName) override;
    // Dera's tool bar has no format buttons, and its format items ask the active trace on
    // each update.
    void ActiveTraceChanged(int) override {}
    // TE and TM for formats 1 and 2, and the application's names of the two-port formats.
    std::string GetFormatShortName(int format) override;
    std::wstring GetFormatLongName(int format) override;
    // TE and TM, and the two-port formats Dera's charts show.
    std::vector<int> GetLimitLineFormats() override;

private:
    CArchDoc* doc_ = nullptr;
    std::unique_ptr<DeraChartCommands> commands_;
};

class DeraApp : public frame::FrameApp {
public:
    // profile: the application profile; store: the settings store of the "Instrument" key.
    DeraApp(velloran::ui::Profile& profile, velloran::registry::Store store);
    ~DeraApp() override;

    CArchDoc& Document() { return *document_; }
    DeraAutomation& Automation() { return *automation_; }
    DeraChartCommands& ChartCommands();
    void UpdateStatusPanes() override;
    QPixmap ProductPicture() const override { return dera::ProductPicture(); }
    // "Measurements...": the modeless tree of the channels' calibration references.
    void ShowMeasurements() override;
    frame::MeasurementsTreeDialog* MeasurementsTree() const { return tree_; }

private:
    DeraChartHost chartHost_{*this};
    std::unique_ptr<DeraWindowHost> host_;
    std::unique_ptr<CArchDoc> document_;
    std::unique_ptr<DeraAutomation> automation_;
    std::unique_ptr<velloran::arch::ArchMeasurements> measurements_;
    frame::MeasurementsTreeDialog* tree_ = nullptr; // owned by the frame
};

} // namespace dera
