/*
 * Sets a channel's description and keeps the replaced text for undo, for a manager whose
 * GetChannel gives a pointer to something with GetDescription and SetDescription. The channel is
 * looked up by number at each step, so the command holds no pointer that could go stale when a
 * channel is removed and reinserted.
 */
#pragma once
// "Chan Desc": a channel's description, undoably, over any method's channel manager. A number
// that names no channel changes nothing.

#include "model/command/Q7360RCommand.h"

#include <string>

class CChannelMgr;

template <class Manager> class CChannelDescCommandOf : public CQ7360RCommand {
public:
    CChannelDescCommandOf(Manager& channels, int channel, const std::string& newText)
        : channelMgr(channels), channel(channel), newText(newText) {
        SetName("Chan Desc");
    }
    int DoExecute() override {
        if (auto* line = channelMgr.GetChannel(channel)) {
            oldText = line->GetDescription();
            line->SetDescription(newText);
        }
        return 0;
    }
    int DoUndo() override {
        if (auto* line = channelMgr.GetChannel(channel))
            line->SetDescription(oldText);
        return 0;
    }
    // Redo saves the current text again before writing the new one.
    int DoRedo() override { return DoExecute(); }

private:
    Manager& channelMgr;
    int channel;
    std::string newText;
    std::string oldText;
};

using CChannelDescCommand = CChannelDescCommandOf<CChannelMgr>;
