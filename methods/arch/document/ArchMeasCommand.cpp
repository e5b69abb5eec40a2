#include "methods/arch/document/ArchMeasCommand.h"

#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <ctime>

namespace {

using namespace velloran::arch;

// The sets a measurement writes, by (data type, kind).
const std::vector<std::pair<int, int>>& Written() {
    static const std::vector<std::pair<int, int>> sets = {
        {kResultType, 0},
        {kTypeS21, kKindTeReflectivity},
        {kTypeS12, kKindTeReflectivity},
        {kTypeS21, kKindTmReflectivity},
        {kTypeS12, kKindTmReflectivity}};
    return sets;
}

} // namespace

ArchMeasCommand::ArchMeasCommand(const std::string& name, CArchDoc& document, int channel)
    : doc_(document), channel_(channel) {
    SetName(name);
}

ArchMeasCommand::Snapshot ArchMeasCommand::Take() const {
    Snapshot contents;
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

void ArchMeasCommand::Restore(const Snapshot& contents) const {
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    for (const auto& [set, s] : contents) {
        CDataContainer* c = mgr.GetContainer(set.first, CMeasDataId(channel_, set.second));
        c->ClearData();
        c->SetFrequencies(s.frequencies);
        for (const auto& [key, array] : s.arrays) {
            c->SetData(key, array);
        }
        c->valid = s.valid;
        c->timeStamp = s.timeStamp;
        c->id.ports = s.ports;
    }
    doc_.Host().RefreshChannelTraces(channel_);
}

int ArchMeasCommand::DoExecute() {
    const CArch* arch = doc_.channels.GetChannel(channel_);
    if (arch == nullptr) {
        return 1;
    }
    before_ = Take();
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    StoreArchResults(*arch, doc_.legacyTraces[0], now);
    StoreArchReflectivity(*arch, now);
    after_ = Take();
    doc_.Host().ShowChannelResults(channel_, arch->m_teAndTm);
    doc_.Host().RefreshChannelTraces(channel_);
    return 0;
}

int ArchMeasCommand::DoUndo() {
    Restore(before_);
    return 0;
}

int ArchMeasCommand::DoRedo() {
    Restore(after_);
    return 0;
}
