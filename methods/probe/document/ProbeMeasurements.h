#pragma once
// The "Measurements" tree of the probe application: per channel its results ("ε") and the
// eleven intermediate arrays, each a leaf available when the data managers hold its set.

#include "app/frame/MeasurementsTree.h"

class CVovurDoc;

namespace vovur {

class ProbeMeasurements : public frame::tree::MeasurementsSource {
public:
    explicit ProbeMeasurements(const CVovurDoc& document) : doc_(document) {}
    std::vector<int> ChannelNumbers() const override;
    int ActiveChannel() const override;
    std::vector<frame::tree::Node> Fill(int channel) const override;

    // The trace a ticked leaf adds: its name and plot format (e' for the results, log
    // magnitude for the others).
    static std::string TraceName(const frame::tree::Node& leaf);
    static int TraceFormat(const frame::tree::Node& leaf);

private:
    const CVovurDoc& doc_;
};

} // namespace vovur
