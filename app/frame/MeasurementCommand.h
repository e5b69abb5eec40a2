#pragma once
// The undoable record of a new measurement of one channel, whatever the application's channel
// class: the contents of the data sets the measurement writes are taken before and after the
// application stores it; undo puts the earlier contents back exactly and redo the new ones,
// each followed by the application's refresh of the channel's traces.

#include "model/command/Q7360RCommand.h"
#include "model/data/Complex.h"
#include "model/data/PortPair.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace frame {

class CMeasurementCommand : public CQ7360RCommand {
public:
    // A data set of the channel: (data type, identifier kind).
    using DataSet = std::pair<int, int>;
    // The contents of one data set.
    struct Content {
        bool valid = false;
        std::int64_t timeStamp = 0; // seconds since the epoch
        CPortPair ports;
        std::vector<double> frequencies; // Hz
        std::map<std::uint16_t, std::vector<CComplex>> arrays;
    };

    int DoExecute() override;
    int DoUndo() override;
    int DoRedo() override;

protected:
    // written: every data set of the channel that Store may change.
    CMeasurementCommand(const std::string& name, int channel, std::vector<DataSet> written);
    // Stores the new measurement; false when there was nothing to store (the step fails).
    virtual bool Store() = 0;
    // After storing, before the first refresh.
    virtual void Stored() {}
    // The channel's traces redraw.
    virtual void Refresh() = 0;
    int Channel() const { return channel_; }

private:
    using Snapshot = std::map<DataSet, Content>;
    Snapshot Take() const;
    void Restore(const Snapshot& contents) const;

    int channel_;
    std::vector<DataSet> written_;
    Snapshot before_, after_;
};

} // namespace frame
