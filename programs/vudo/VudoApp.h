#pragma once
// The transmission-line application assembled on the Qt platform: application base, document,
// main frame with menu, tool bar, accelerators and status panes, the document's host, and the
// idle steps. The program's main() and the window tests build it the same way.

#include "app/document/TamrixDoc.h"
#include "platform/ui/IdleDriver.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/QtFileChooser.h"
#include "platform/ui/QtOperator.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/StringTable.h"

#include <memory>

namespace datafiles {
class DataFileCommands;
}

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

    // Shows the main window maximised and schedules the document's first idle step.
    void Show();
    void UpdateStatusPanes();

private:
    velloran::ui::StringTable strings_;
    velloran::ui::CommandRouter router_;
    velloran::ui::QtOperator operator_;
    velloran::ui::QtFileChooser files_;
    std::unique_ptr<velloran::ui::Application> app_;
    std::unique_ptr<velloran::ui::MainFrame> frame_;
    std::unique_ptr<FrameHost> host_;
    std::unique_ptr<CTamrixDoc> document_;
    std::unique_ptr<datafiles::DataFileCommands> dataFiles_;
    std::unique_ptr<velloran::ui::IdleDriver> idle_;
    std::unique_ptr<SuiteCommands> suite_;
    velloran::op::Operator* previousOperator_ = nullptr;
    velloran::ui::FileChooser* previousChooser_ = nullptr;
};

} // namespace vudo
