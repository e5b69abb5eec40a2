#pragma once
// "Delete Chan": takes a channel out with every trace that shows its data (data and memory
// traces, and math traces whose definition refers to it at any depth). When it was the
// active channel, its next neighbour (else the one before it) becomes active first. Undo
// gives back the same channel, its current measurements and its traces at their positions.
// One template serves every method's channel manager.

#include "model/command/Q7360RCommand.h"

#include <memory>
#include <vector>

class CChannelMgr;
class CDataContainer;
class CLine;
class CChartDocument;
class IChartDocumentSource;

template <class Manager, class Channel> class CDeleteChannelCommandOf : public CQ7360RCommand {
public:
    CDeleteChannelCommandOf(IChartDocumentSource* view, Manager& channels, int channel);
    ~CDeleteChannelCommandOf() override;
    int OnBeforeExecute() override;
    int DoExecute() override;
    int DoUndo() override;
    int DoRedo() override { return DoExecute(); }

private:
    CChartDocument* view; // the charts the commands change (may be null)
    Manager& channelMgr;
    int channel;
    std::unique_ptr<Channel> detachedLine;
    std::vector<CDataContainer*> savedContainers; // one reference each
};

using CDeleteChannelCommand = CDeleteChannelCommandOf<CChannelMgr, CLine>;
extern template class CDeleteChannelCommandOf<CChannelMgr, CLine>;
