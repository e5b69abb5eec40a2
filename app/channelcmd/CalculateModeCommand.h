#pragma once
// The calculation mode of a channel, undoably: 1 "Calculate Avg", 2 "Forward Only", 3
// "Calculate Fwd, Rev and Avg". Forward-only hardware refuses modes 1 and 3 with a message
// and falls back to forward only. Mode 3 adds the channel's "Data", "Fwd" and "Rev" traces.

#include "model/command/Q7360RCommand.h"

#include <string>

class CChannelMgr;
class CChartDocument;
class IChartDocumentSource;

class CCalculateModeCommand : public CQ7360RCommand {
public:
    static constexpr const char* kReverseRefused =
        "Reverse measurements (S12 &S22) cannot be made with the selected hardware.";

    CCalculateModeCommand(IChartDocumentSource* view, CChannelMgr& channels, int channel, int mode);
    std::string GetName() const override;
    int DoExecute() override;
    int OnAfterExecute() override;
    int DoUndo() override;
    int DoRedo() override;

    // The mode a channel's flags stand for (1, 2 or 3).
    static int ModeOf(int forwardOnly, int averageOnly);

private:
    void ApplyMode(int m);

    CChartDocument* view; // the charts the commands change (may be null)
    CChannelMgr& channelMgr;
    int channel;
    int mode;
    int oldMode = 0;
    int oldForwardOnly = 0; // the flags as they were, given back exactly by undo
    int oldAverageOnly = 1;
    bool found = false;
};
