#include "app/document/ActiveMeasCommand.h"

#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <ctime>

namespace {

// The containers a measurement writes: the three result sets and the two S-parameter sets.
std::vector<std::pair<int, int>> Written() {
    std::vector<std::pair<int, int>> sets = {{8, 0}, {8, 1}, {8, 2}};
    for (int kind : {5, 6}) {
        for (int type = 21; type <= 24; ++type) {
            sets.emplace_back(type, kind);
        }
    }
    return sets;
}

} // namespace

CActiveMeasCommand::CActiveMeasCommand(const std::string& name, CTamrixDoc& document, int channel,
                                       CPortPair ports, std::function<void(int)> refresh)
    : doc_(document), channel_(channel), ports_(ports), refresh_(std::move(refresh)) {
    SetName(name);
}

std::map<std::pair<int, int>, CActiveMeasCommand::Content> CActiveMeasCommand::Snapshot() const {
    std::map<std::pair<int, int>, Content> contents;
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    for (const auto& [type, kind] : Written()) {
        const CDataContainer* c = mgr.GetContainer(type, CMeasDataId(channel_, kind));
        Content& s = contents[{type, kind}];
        s.valid = c->valid;
        s.timeStamp = c->timeStamp;
        s.ports = c->id.ports;
        s.frequencies = c->GetFrequencies();
        for (const auto& [key, array] : c->GetArrays()) {
            s.arrays[key] = *array;
        }
    }
    return contents;
}

void CActiveMeasCommand::Restore(const std::map<std::pair<int, int>, Content>& contents) const {
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    for (const auto& [set, s] : contents) {
        CDataContainer* c = mgr.GetContainer(set.first, CMeasDataId(channel_, set.second));
        c->SetFrequencies(s.frequencies);
        for (const auto& [key, array] : s.arrays) {
            c->SetData(key, array);
        }
        c->valid = s.valid;
        c->timeStamp = s.timeStamp;
        c->id.ports = s.ports;
    }
    if (refresh_) {
        refresh_(channel_);
    }
}

int CActiveMeasCommand::DoExecute() {
    before_ = Snapshot();
    StoreMeasurementResults(doc_, channel_, ports_, static_cast<std::int64_t>(std::time(nullptr)));
    after_ = Snapshot();
    if (refresh_) {
        refresh_(channel_);
    }
    return 0;
}

int CActiveMeasCommand::DoUndo() {
    Restore(before_);
    return 0;
}

int CActiveMeasCommand::DoRedo() {
    Restore(after_);
    return 0;
}
