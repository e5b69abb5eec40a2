#pragma once
// The application's commands that reach outside it: "Check for Updates..." (the software
// update), "Measurement Methods..." (the suite launcher) and "Help Topics" (the suite's
// manual in the desktop's viewer), by the application's numbers.

#include "platform/ui/core/CommandTarget.h"

#include <string>

namespace frame {

class FrameApp;

class SuiteCommands : public velloran::ui::CommandTarget {
public:
    explicit SuiteCommands(FrameApp& app);

    void OnCheckForUpdates();
    // Starts the launcher with the two variables set (the running method: the application's
    // title) and waits for it; exit code 1 (another method started) closes the application
    // through its normal close.
    void OnMeasurementMethods();
    // Opens the manual the package installs in the desktop's viewer; tells the operator when
    // there is none or the desktop cannot show it.
    void OnHelpTopics();

    // The installed manual: share/doc/velloran/README.md in the nearest folder above the
    // program that has one (the prefix when installed, the build folder in a build); empty
    // when none has.
    static std::string ManualPath();

    // The launcher beside the running program.
    static std::string LauncherPath();

    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

private:
    FrameApp& app_;
    velloran::ui::CommandMap<SuiteCommands> map_;
};

} // namespace frame
