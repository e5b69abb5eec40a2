#pragma once
// A new measurement of a channel as the document records it (CActiveMeasCommand), which in
// the chart view also gives a channel that no chart shows its "Data" trace, so a measurement
// is never stored out of sight. Undo takes that trace away with the results.

#include "app/document/ActiveMeasCommand.h"

class CChartDocument;
class IChartDocumentSource;

class CChartedMeasCommand : public CActiveMeasCommand {
public:
    // After each step the view's traces of the channel redraw; before them, refresh (when
    // given) runs with the channel's number, for what the window keeps beside the charts.
    CChartedMeasCommand(const std::string& name, CTamrixDoc& document, int channel, CPortPair ports,
                        IChartDocumentSource* view, std::function<void(int)> refresh = {});
    int DoExecute() override;
    int OnAfterExecute() override;

private:
    CChartDocument* view; // the charts the commands change (may be null)
    int channel;
    bool shownBefore = false;
};
