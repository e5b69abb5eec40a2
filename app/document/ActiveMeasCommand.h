#pragma once
// The undoable record of a new measurement of a channel ("Trigger Measurement", "Retrieve
// Measurement", "Recalculate"): executing it stores the channel's results into its
// current-measurement containers; undo puts the containers' earlier contents back and redo
// the new ones. refresh runs after each step so the channel's traces redraw.

#include "model/command/Q7360RCommand.h"
#include "model/data/Complex.h"
#include "model/data/PortPair.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CTamrixDoc;

class CActiveMeasCommand : public CQ7360RCommand {
public:
    CActiveMeasCommand(const std::string& name, CTamrixDoc& document, int channel, CPortPair ports,
                       std::function<void(int)> refresh);
    int DoExecute() override;
    int DoUndo() override;
    int DoRedo() override;

    // The contents of one container, by type and kind.
    struct Content {
        bool valid = false;
        std::int64_t timeStamp = 0;
        CPortPair ports;
        std::vector<double> frequencies;
        std::map<std::uint16_t, std::vector<CComplex>> arrays;
    };

private:
    std::map<std::pair<int, int>, Content> Snapshot() const;
    void Restore(const std::map<std::pair<int, int>, Content>& contents) const;

    CTamrixDoc& doc_;
    int channel_;
    CPortPair ports_;
    std::function<void(int)> refresh_;
    std::map<std::pair<int, int>, Content> before_;
    std::map<std::pair<int, int>, Content> after_;
};
