/*
 * Routes the calibration-module commands through a command map to the probe module's check
 * functions. ExecuteCommand and UpdateCommand both hand over to that map, which calls the handler
 * registered for the id. Each handler looks up the document's active channel when it runs and does
 * nothing without one, so no channel pointer outlives a change of channel.
 */
#include "methods/probe/document/VovurModuleCommands.h"

#include "methods/probe/channel/ProbeModuleCommands.h"
#include "methods/probe/document/VovurCommandIds.h"
#include "methods/probe/document/VovurDoc.h"

namespace vovur {

namespace probe = velloran::probe;

VovurModuleCommands::VovurModuleCommands(CVovurDoc& doc)
    : doc_(doc), map_{
                     velloran::ui::OnCommand(id::kCheckForModule,
                                             &VovurModuleCommands::OnCheckForModule),
                     velloran::ui::OnCommandRange(id::kSetVexaThruState, id::kSetVexaShortState,
                                                  &VovurModuleCommands::OnSetVexaState),
                     velloran::ui::OnCommand(id::kCheckCalibrationShort,
                                             &VovurModuleCommands::OnCheckCalibrationShort),
                 } {}

bool VovurModuleCommands::ExecuteCommand(velloran::ui::CommandId id) {
    return map_.Execute(*this, id);
}

velloran::ui::UpdateResult VovurModuleCommands::UpdateCommand(velloran::ui::CommandUi& ui) {
    return map_.Update(*this, ui);
}

void VovurModuleCommands::OnCheckForModule() {
    if (CProbe* probe = doc_.Active())
        probe::CheckForModule(*probe);
}

void VovurModuleCommands::OnSetVexaState(velloran::ui::CommandId id) {
    // The commands in the order of the checks: thru, load, open, short.
    CProbe* probe = doc_.Active();
    if (probe == nullptr)
        return;
    // The offset from the first id becomes the check: kSetVexaThruState gives 0, the id after it
    // 1. The ids must therefore stay consecutive and in the order of ModuleCheck.
    probe::CheckModuleState(*probe, static_cast<probe::ModuleCheck>(id - id::kSetVexaThruState));
}

void VovurModuleCommands::OnCheckCalibrationShort() {
    if (CProbe* probe = doc_.Active())
        probe::CheckCalibrationShort(*probe);
}

} // namespace vovur
