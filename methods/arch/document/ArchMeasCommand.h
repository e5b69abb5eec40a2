#pragma once
// The undoable record of a new arch measurement ("Trigger Measurement"): executing it stores
// the channel's result and reflectivity data sets from the channel and the result slot; undo
// puts the sets' earlier contents back and redo the new ones. After each step the host redraws
// the channel's traces; a channel no chart showed gets its result traces first.

#include "model/command/Q7360RCommand.h"
#include "model/data/Complex.h"
#include "model/data/PortPair.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CArchDoc;

class ArchMeasCommand : public CQ7360RCommand {
public:
    ArchMeasCommand(const std::string& name, CArchDoc& document, int channel);
    int DoExecute() override;
    int DoUndo() override;
    int DoRedo() override;

    struct Content {
        bool valid = false;
        std::int64_t timeStamp = 0;
        CPortPair ports;
        std::vector<double> frequencies;
        std::map<std::uint16_t, std::vector<CComplex>> arrays;
    };

private:
    using Snapshot = std::map<std::pair<int, int>, Content>;
    Snapshot Take() const;
    void Restore(const Snapshot& contents) const;

    CArchDoc& doc_;
    int channel_;
    Snapshot before_, after_;
};
