/*
 * Moves counted references to a channel's containers between the manager of current measurements
 * and a command's own list.
 */
#include "app/channelcmd/ContainerList.h"

#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

namespace channelcmd {

void TakeSetup(int channel, std::vector<CDataContainer*>& held) {
    std::vector<CDataContainer*> taken;
    GetActiveMeasMgr()->RemoveSetup(channel, taken);
    held.insert(held.end(), taken.begin(), taken.end());
}

void GiveBackSetup(std::vector<CDataContainer*>& held) {
    // Listing comes before releasing, so the held reference keeps each container alive until the
    // manager has it.
    GetActiveMeasMgr()->AddContainers(held);
    ReleaseAll(held);
}

void ReleaseAll(std::vector<CDataContainer*>& held) {
    for (CDataContainer* c : held)
        c->Release();
    held.clear();
}

} // namespace channelcmd
