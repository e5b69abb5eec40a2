#pragma once
// "Activate Chan" over any method's channel manager: makes a channel the active one,
// undoably. A number that names no channel changes nothing.

#include "model/command/Q7360RCommand.h"

template <class Manager> class CActiveChannelCommandOf : public CQ7360RCommand {
public:
    CActiveChannelCommandOf(int channel, Manager& channels) : channel_(channel), mgr_(channels) {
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
    Manager& mgr_;
};
