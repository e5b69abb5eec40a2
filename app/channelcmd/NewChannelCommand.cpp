/*
 * Instantiates the new-channel command for CLine, whose extra traces depend on averageOnly.
 */
#include "app/channelcmd/NewChannelCommandImpl.h"

#include "app/channel/ChannelMgr.h"

bool channelcmd::HasForwardAndReverse(const CLine& line) {
    return !line.options.averageOnly;
}

template class CNewChannelCommandOf<CChannelMgr, CLine>;
