#pragma once
// "Delete Chan": takes a channel out with every trace that shows its data (data and memory
// traces, and math traces whose definition refers to it at any depth). When it was the
// active channel, its next neighbour (else the one before it) becomes active first. Undo
// gives back the same channel, its current measurements and its traces at their positions.

#include "model/command/Q7360RCommand.h"

#include <memory>
#include <vector>

class CChannelMgr;
class CDataContainer;
class CLine;
class CChartDocument;
class IChartDocumentSource;

class CDeleteChannelCommand : public CQ7360RCommand {
public:
    CDeleteChannelCommand(IChartDocumentSource* view, CChannelMgr& channels, int channel);
    ~CDeleteChannelCommand() override;
    int OnBeforeExecute() override;
    int DoExecute() override;
    int DoUndo() override;
    int DoRedo() override { return DoExecute(); }

private:
    CChartDocument* view; // the charts the commands change (may be null)
    CChannelMgr& channelMgr;
    int channel;
    std::unique_ptr<CLine> detachedLine;
    std::vector<CDataContainer*> savedContainers; // one reference each
};
