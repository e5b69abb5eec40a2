#pragma once
// The application's commands that reach outside it: "Check for Updates..." (the software
// update) and "Measurement Methods..." (the suite launcher).

#include "platform/ui/core/CommandTarget.h"

#include <string>

namespace vudo {

class VudoApp;

class SuiteCommands : public velloran::ui::CommandTarget {
public:
    explicit SuiteCommands(VudoApp& app) : app_(app) {}

    void OnCheckForUpdates();
    // Starts the launcher with the two variables set and waits for it; exit code 1 (another
    // method started) closes the application through its normal close.
    void OnMeasurementMethods();

    // The launcher beside the running program.
    static std::string LauncherPath();

    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

private:
    VudoApp& app_;
};

} // namespace vudo
