/*
 * Holds the single instantiations that the header's extern template declarations refer to.
 */
#include "methods/probe/document/ProbeChannelCommands.h"

#include "app/channelcmd/DeleteChannelCommandImpl.h"
#include "app/channelcmd/NewChannelCommandImpl.h"

template class CNewChannelCommandOf<CProbeChannelMgr, CProbe>;
template class CDeleteChannelCommandOf<CProbeChannelMgr, CProbe>;
