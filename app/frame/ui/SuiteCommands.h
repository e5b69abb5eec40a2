#pragma once
// The application's commands that reach outside it: "Check for Updates..." (the software
// update) and "Measurement Methods..." (the suite launcher), by the application's numbers.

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

    // The launcher beside the running program.
    static std::string LauncherPath();

    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

private:
    FrameApp& app_;
    velloran::ui::CommandMap<SuiteCommands> map_;
};

} // namespace frame
