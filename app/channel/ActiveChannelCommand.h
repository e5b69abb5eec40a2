#pragma once
// "Activate Chan": makes a channel the active one, undoably. A number that names no channel
// changes nothing.

#include "app/channel/ChannelMgr.h"
#include "model/command/Q7360RCommand.h"

class CActiveChannelCommand : public CQ7360RCommand {
public:
    CActiveChannelCommand(int channel, CChannelMgr& channels) : channel_(channel), mgr_(channels) {
        SetName("Activate Chan");
    }
    int DoExecute() override {
        previous_ = mgr_.GetActiveChannelNumber();
        mgr_.SetActiveChannel(channel_);
        return 0;
    }
    int DoUndo() override {
        mgr_.SetActiveChannel(previous_);
        previous_ = -1;
        return 0;
    }
    int DoRedo() override { return DoExecute(); }

private:
    int channel_;
    int previous_ = -1;
    CChannelMgr& mgr_;
};
