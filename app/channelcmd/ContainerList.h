#pragma once
// The current measurements of a channel held by a command while the channel is out of the
// channel manager: each container carries one reference that the list releases.

#include <vector>

class CDataContainer;

namespace channelcmd {

// Moves the channel's containers out of the list of current measurements into held.
void TakeSetup(int channel, std::vector<CDataContainer*>& held);
// Lists the held containers again and drops the held references.
void GiveBackSetup(std::vector<CDataContainer*>& held);
// Drops the held references.
void ReleaseAll(std::vector<CDataContainer*>& held);

} // namespace channelcmd
