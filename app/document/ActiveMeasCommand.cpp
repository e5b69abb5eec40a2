#include "app/document/ActiveMeasCommand.h"

#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"

#include <ctime>

namespace {

// The containers a measurement writes: the three result sets and the S-parameter sets.
std::vector<frame::CMeasurementCommand::DataSet> Written() {
    std::vector<frame::CMeasurementCommand::DataSet> sets = {{8, 0}, {8, 1}, {8, 2}};
    for (const auto& set : MeasurementDataSets()) {
        sets.push_back(set);
    }
    return sets;
}

} // namespace

CActiveMeasCommand::CActiveMeasCommand(const std::string& name, CTamrixDoc& document, int channel,
                                       CPortPair ports, std::function<void(int)> refresh)
    : frame::CMeasurementCommand(name, channel, Written()), doc_(document), ports_(ports),
      refresh_(std::move(refresh)) {}

bool CActiveMeasCommand::Store() {
    StoreMeasurementResults(doc_, Channel(), ports_, static_cast<std::int64_t>(std::time(nullptr)));
    return true;
}

void CActiveMeasCommand::Refresh() {
    if (refresh_) {
        refresh_(Channel());
    }
}
