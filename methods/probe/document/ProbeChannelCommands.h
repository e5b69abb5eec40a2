#pragma once
// The framework's undoable channel commands over the probe's channels ("New Chan", "Delete
// Chan"), instantiated once here; the "Channels" dialog runs them through ChannelSetOf.

#include "app/channelcmd/DeleteChannelCommand.h"
#include "app/channelcmd/NewChannelCommand.h"
#include "methods/probe/document/ProbeChannels.h"

extern template class CNewChannelCommandOf<CProbeChannelMgr, CProbe>;
extern template class CDeleteChannelCommandOf<CProbeChannelMgr, CProbe>;
