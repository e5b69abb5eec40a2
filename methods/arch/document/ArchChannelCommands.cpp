/*
 * Provides the one explicit instantiation that the header's extern template declarations rely on.
 */
#include "methods/arch/document/ArchChannelCommands.h"

#include "app/channelcmd/DeleteChannelCommandImpl.h"
#include "app/channelcmd/NewChannelCommandImpl.h"

template class CNewChannelCommandOf<CArchChannelMgr, CArch>;
template class CDeleteChannelCommandOf<CArchChannelMgr, CArch>;
