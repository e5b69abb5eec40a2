#pragma once
// The probe document's calibration-module commands of the Help menu, on its active channel:
// "Check for Module", the four "Set to ... State" checks and "Check Calibration Short". A
// command target of its own beside the document, routed after it.

#include "platform/ui/core/CommandTarget.h"

class CVovurDoc;

namespace vovur {

class VovurModuleCommands : public velloran::ui::CommandTarget {
public:
    explicit VovurModuleCommands(CVovurDoc& doc);

    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

    void OnCheckForModule();
    void OnSetVexaState(velloran::ui::CommandId id);
    void OnCheckCalibrationShort();

private:
    CVovurDoc& doc_;
    velloran::ui::CommandMap<VovurModuleCommands> map_;
};

} // namespace vovur
