#pragma once
// "New Chan": a new default channel, or a copy of an existing one described "Copy of Ch%d",
// with empty result sets; optionally made active, given a new chart and its "Data" (and, for a
// channel that computes forward and reverse results, "Fwd" and "Rev") traces. Undo takes the
// channel and its current measurements out; redo puts the same objects back under the same
// number. One template serves every method's channel manager.

#include "model/command/Q7360RCommand.h"

#include <memory>
#include <vector>

class CChannelMgr;
class CDataContainer;
class CLine;
class CChartDocument;
class IChartDocumentSource;

template <class Manager, class Channel> class CNewChannelCommandOf : public CQ7360RCommand {
public:
    // sourceChannel: the channel copied; a number that names no channel (-1) makes a new
    // default channel.
    CNewChannelCommandOf(IChartDocumentSource* view, Manager& channels, int sourceChannel,
                         bool activate, bool newChart, bool createTraces);
    ~CNewChannelCommandOf() override;
    int DoExecute() override;
    int OnAfterExecute() override;
    int DoUndo() override;
    int DoRedo() override;

    // The new channel's number; -1 before the first execution.
    int GetNewChannel() const { return newChannel; }

private:
    CChartDocument* view; // the charts the commands change (may be null)
    Manager& channelMgr;
    int sourceChannel;
    bool activate;
    bool newChart;
    bool createTraces;
    int newChannel = -1;
    std::unique_ptr<Channel> detachedLine;
    std::vector<CDataContainer*> savedContainers; // one reference each
};

using CNewChannelCommand = CNewChannelCommandOf<CChannelMgr, CLine>;
extern template class CNewChannelCommandOf<CChannelMgr, CLine>;
