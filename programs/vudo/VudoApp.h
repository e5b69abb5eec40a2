#pragma once
// The transmission-line application on the method applications' frame: its document with the
// channel CLine, the document's host, the chart view's document side, the data files, the
// calibration sheet, its automation interface and the NRW discontinuity detection. The
// program's main() and the window tests build it the same way.

#include "app/document/DocumentAutomation.h"
#include "app/document/TamrixDoc.h"
#include "app/frame/ui/FrameApp.h"
#include "programs/vudo/VudoChartView.h"
#include "programs/vudo/VudoCommandIds.h"
#include "programs/vudo/VudoDataFileView.h"
#include "setup/line/sheet/DiscontinuitySettings.h"

#include <memory>

namespace datafiles {
class DataFileActions;
class DataFileCommands;
} // namespace datafiles

namespace frame {
class MeasurementsTreeDialog;
namespace tree {
class MeasurementsSource;
}
} // namespace frame

namespace vudo {

// Status-bar panes by string resource.
inline constexpr std::uint32_t kPortPane = id::kStringPortPane;
inline constexpr std::uint32_t kInstrumentPane = id::kStringInstrumentPane;
inline constexpr std::uint32_t kChannelPane = id::kStringChannelPane;

class FrameHost;
class VudoEditCommands;

class VudoApp : public frame::FrameApp {
public:
    // profile: the application profile; store: the settings store of the "Instrument" key.
    VudoApp(velloran::ui::Profile& profile, velloran::registry::Store store);
    ~VudoApp() override;

    CTamrixDoc& Document() { return *document_; }
    VudoChartHost& ChartHost() { return chartHost_; }

    void UpdateStatusPanes() override;
    QPixmap ProductPicture() const override;
    // A new measurement of channel, named for the command that made it, through the history.
    void RecordMeasurement(const std::string& name, int channel);
    // The chart view after the active channel's set-up: result sets without data take its
    // new frequency list (unknown values), an open Define Measurement sheet its new sweep;
    // then its traces refresh.
    void RefreshActiveChannel();
    // The channel's traces after its data changed.
    void RefreshChannelTraces(int channel);
    bool NrwDetection() const { return nrw_.detectionOn; }
    // "NRW Discontinuity...": the view's four detection settings for the active channel.
    void ShowNrwDiscontinuity();
    // Calibrations run on runner (not owned) instead of the window's calibration sheet: a
    // script answers them in the window tests.
    void RunCalibrationsOn(velloran::calwizard::WizardRunner& runner);
    // "Measurements...": the window of the active channel's data sets, made on first use.
    void ShowMeasurements() override;
    // The "Measurements" window; null before its first use.
    frame::MeasurementsTreeDialog* MeasurementsTree() const { return tree_; }

    // The remembered answers of the prompts with a "do not ask again" box: key (below the
    // suite's root) and the NRW prompt's value name.
    static constexpr const char* kDontAskKey = "DontShowMeThisDialogAgain";
    static constexpr const char* kNrwPromptId = "{44D7CD94-ADAF-4B55-9CE6-460CB5DAB299}";

private:
    bool AskNrwDetection();
    void RefreshDiscontinuities(int channel);

    VudoChartHost chartHost_{*this};
    CNewView* view_ = nullptr; // owned by the frame as its central widget
    VudoViewArchive viewArchive_{view_};
    VudoDataFileView dataFileView_{view_};
    std::unique_ptr<FrameHost> host_;
    std::unique_ptr<CTamrixDoc> document_;
    std::unique_ptr<datafiles::DataFileActions> dataFileActions_;
    std::unique_ptr<datafiles::DataFileCommands> dataFiles_;
    std::unique_ptr<VudoEditCommands> editCommands_;
    std::unique_ptr<DocumentAutomation> automation_;
    DiscontinuitySettings nrw_;
    std::unique_ptr<frame::tree::MeasurementsSource> measurements_;
    frame::MeasurementsTreeDialog* tree_ = nullptr; // owned by the frame
};

} // namespace vudo
