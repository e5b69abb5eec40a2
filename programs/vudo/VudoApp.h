#pragma once
// The transmission-line application assembled on the Qt platform: application base, document,
// main frame with menu, tool bar, accelerators and status panes, the document's host, and the
// idle steps. The program's main() and the window tests build it the same way.

#include "app/document/DocumentAutomation.h"
#include "app/document/TamrixDoc.h"
#include "platform/automation/BusServer.h"
#include "platform/ui/IdleDriver.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/QtFileChooser.h"
#include "platform/ui/QtOperator.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/StringTable.h"
#include "programs/vudo/VudoChartView.h"
#include "programs/vudo/VudoDataFileView.h"
#include "setup/line/sheet/DiscontinuitySettings.h"

#include <memory>

namespace datafiles {
class DataFileActions;
class DataFileCommands;
} // namespace datafiles

namespace vudo {

// Status-bar panes by string resource.
inline constexpr std::uint32_t kPortPane = 103;
inline constexpr std::uint32_t kInstrumentPane = 104;
inline constexpr std::uint32_t kChannelPane = 105;

class FrameHost;
class SuiteCommands;

class VudoApp {
public:
    // profile: the application profile; store: the settings store of the "Instrument" key.
    VudoApp(velloran::ui::Profile& profile, velloran::registry::Store store);
    ~VudoApp();

    velloran::ui::MainFrame& Frame() { return *frame_; }
    CTamrixDoc& Document() { return *document_; }
    velloran::ui::Application& App() { return *app_; }
    velloran::ui::CommandRouter& Router() { return router_; }
    velloran::ui::IdleDriver& Idle() { return *idle_; }
    velloran::ui::QtOperator& Operator() { return operator_; }
    CNewView& View() { return *view_; }
    VudoChartHost& ChartHost() { return chartHost_; }

    // Serves the document on the session bus under its class's name; NameTaken when another
    // process does (this one then hands over and ends).
    velloran::automation::BusServer::Registration RegisterAutomation();
    // Shows the main window maximised (hidden: not at all, as for automation) and schedules
    // the document's first idle step.
    void Show(bool hidden = false);
    void UpdateStatusPanes();
    // A new measurement of channel, named for the command that made it, through the history.
    void RecordMeasurement(const std::string& name, int channel);
    bool NrwDetection() const { return nrw_.detectionOn; }
    // "NRW Discontinuity...": the view's four detection settings for the active channel.
    void ShowNrwDiscontinuity();

    // The remembered answers of the prompts with a "do not ask again" box: key (below the
    // suite's root) and the NRW prompt's value name.
    static constexpr const char* kDontAskKey = "DontShowMeThisDialogAgain";
    static constexpr const char* kNrwPromptId = "{44D7CD94-ADAF-4B55-9CE6-460CB5DAB299}";

private:
    bool AskNrwDetection();
    void RefreshDiscontinuities(int channel);

    velloran::ui::StringTable strings_;
    velloran::ui::CommandRouter router_;
    velloran::ui::QtOperator operator_;
    velloran::ui::QtFileChooser files_;
    std::unique_ptr<velloran::ui::Application> app_;
    std::unique_ptr<velloran::ui::MainFrame> frame_;
    VudoChartHost chartHost_;
    CNewView* view_ = nullptr; // owned by the frame as its central widget
    VudoViewArchive viewArchive_{view_};
    VudoDataFileView dataFileView_{view_};
    std::unique_ptr<FrameHost> host_;
    std::unique_ptr<CTamrixDoc> document_;
    std::unique_ptr<datafiles::DataFileActions> dataFileActions_;
    std::unique_ptr<datafiles::DataFileCommands> dataFiles_;
    std::unique_ptr<velloran::ui::IdleDriver> idle_;
    std::unique_ptr<SuiteCommands> suite_;
    std::unique_ptr<DocumentAutomation> automation_;
    std::unique_ptr<velloran::automation::BusServer> bus_;
    DiscontinuitySettings nrw_;
    velloran::op::Operator* previousOperator_ = nullptr;
    velloran::ui::FileChooser* previousChooser_ = nullptr;
};

} // namespace vudo
