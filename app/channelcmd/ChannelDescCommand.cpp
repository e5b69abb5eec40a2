/*
 * Swaps a channel's description for new text and remembers the replaced one for undo; both steps
 * look the channel up by number and do nothing when there is none.
 */
#include "app/channelcmd/ChannelDescCommand.h"

#include "app/channel/ChannelMgr.h"

CChannelDescCommand::CChannelDescCommand(CChannelMgr& channels, int number, const std::string& text)
    : channelMgr(channels), channel(number), newText(text) {
    SetName("Chan Desc");
}

int CChannelDescCommand::DoExecute() {
    if (CLine* line = channelMgr.GetChannel(channel)) {
        oldText = line->GetDescription();
        line->SetDescription(newText);
    }
    return 0;
}

int CChannelDescCommand::DoUndo() {
    if (CLine* line = channelMgr.GetChannel(channel))
        line->SetDescription(oldText);
    return 0;
}
