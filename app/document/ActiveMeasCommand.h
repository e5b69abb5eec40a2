#pragma once
// The undoable record of a new measurement of a channel ("Trigger Measurement", "Retrieve
// Measurement", "Recalculate"): executing it stores the channel's results into its
// current-measurement containers; undo puts the containers' earlier contents back and redo
// the new ones. refresh runs after each step so the channel's traces redraw.

#include "app/frame/MeasurementCommand.h"
#include "model/data/PortPair.h"

#include <functional>
#include <string>

class CTamrixDoc;

class CActiveMeasCommand : public frame::CMeasurementCommand {
public:
    CActiveMeasCommand(const std::string& name, CTamrixDoc& document, int channel, CPortPair ports,
                       std::function<void(int)> refresh);

protected:
    bool Store() override;
    void Refresh() override;

private:
    CTamrixDoc& doc_;
    CPortPair ports_;
    std::function<void(int)> refresh_;
};
