/*
 * Instantiates the delete command for CChannelMgr, matching the header's extern template
 * declaration.
 */
#include "app/channelcmd/DeleteChannelCommandImpl.h"

#include "app/channel/ChannelMgr.h"

template class CDeleteChannelCommandOf<CChannelMgr, CLine>;
