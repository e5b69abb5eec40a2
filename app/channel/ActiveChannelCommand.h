#pragma once
// "Activate Chan" of the transmission-line channels.

#include "app/channel/ActiveChannelCommandOf.h"
#include "app/channel/ChannelMgr.h"

using CActiveChannelCommand = CActiveChannelCommandOf<CChannelMgr>;
