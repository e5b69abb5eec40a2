#pragma once
// "Chan Desc": a channel's description, undoably. A number that names no channel changes
// nothing.

#include "model/command/Q7360RCommand.h"

#include <string>

class CChannelMgr;

class CChannelDescCommand : public CQ7360RCommand {
public:
    CChannelDescCommand(CChannelMgr& channels, int channel, const std::string& newText);
    int DoExecute() override;
    int DoUndo() override;
    int DoRedo() override { return DoExecute(); }

private:
    CChannelMgr& channelMgr;
    int channel;
    std::string newText;
    std::string oldText;
};
