/*
 * Makes a measurement undoable by copying whole data sets out of the active measurement manager
 * and writing them back. DoExecute takes one snapshot on each side of Store, and DoUndo and DoRedo
 * restore one of them. Both directions cover just the sets listed in written_, so a change to any
 * other set would survive an undo.
 */
#include "app/frame/MeasurementCommand.h"

#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

namespace frame {

CMeasurementCommand::CMeasurementCommand(const std::string& name, int channel,
                                         std::vector<DataSet> written)
    : channel_(channel), written_(std::move(written)) {
    SetName(name);
}

CMeasurementCommand::Snapshot CMeasurementCommand::Take() const {
    Snapshot contents;
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    for (const auto& [type, kind] : written_) {
        const CDataContainer* c = mgr.GetContainer(type, CMeasDataId(channel_, kind));
        Content& s = contents[{type, kind}];
        s.valid = c->valid;
        s.timeStamp = c->timeStamp;
        s.ports = c->id.ports;
        s.frequencies = c->GetFrequencies();
        for (const auto& [key, array] : c->GetArrays()) {
            // Copies the values, not the pointer, so later writes to the container leave the
            // snapshot intact.
            s.arrays[key] = *array;
        }
    }
    return contents;
}

void CMeasurementCommand::Restore(const Snapshot& contents) const {
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    for (const auto& [set, s] : contents) {
        CDataContainer* c = mgr.GetContainer(set.first, CMeasDataId(channel_, set.second));
        // An array the other state did not have must not survive the step.
        c->ClearData();
        c->SetFrequencies(s.frequencies);
        for (const auto& [key, array] : s.arrays) {
            c->SetData(key, array);
        }
        c->valid = s.valid;
        c->timeStamp = s.timeStamp;
        c->id.ports = s.ports;
    }
}

int CMeasurementCommand::DoExecute() {
    before_ = Take();
    // Fails before after_ is taken, and neither Stored nor Refresh runs.
    if (!Store()) {
        return 1;
    }
    after_ = Take();
    Stored();
    Refresh();
    return 0;
}

int CMeasurementCommand::DoUndo() {
    Restore(before_);
    Refresh();
    return 0;
}

int CMeasurementCommand::DoRedo() {
    // Puts the saved contents back without calling Store or Stored again.
    Restore(after_);
    Refresh();
    return 0;
}

} // namespace frame
