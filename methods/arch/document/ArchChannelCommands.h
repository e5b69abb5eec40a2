#pragma once
// The framework's undoable channel commands over the arch channels ("New Chan", "Delete
// Chan"), instantiated once here; the "Channels" dialog runs them through ChannelSetOf.

#include "app/channelcmd/DeleteChannelCommand.h"
#include "app/channelcmd/NewChannelCommand.h"
#include "methods/arch/document/ArchChannels.h"

extern template class CNewChannelCommandOf<CArchChannelMgr, CArch>;
extern template class CDeleteChannelCommandOf<CArchChannelMgr, CArch>;
