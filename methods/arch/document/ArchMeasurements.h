#pragma once
// The "Measurements" tree of the arch application: per channel the sixteen calibration
// references, "TE position" and "TM position", each with "Plate" and "Empty" and their S11,
// S21, S12 and S22; a leaf is available when the data managers hold its set. A ticked leaf
// becomes a trace named "TE Plate S11" ... "TM Empty S22" in Log Mag.

#include "app/frame/MeasurementsTree.h"

#include <string>

class CArchDoc;

namespace velloran::arch {

class ArchMeasurements : public frame::tree::MeasurementsSource {
public:
    explicit ArchMeasurements(const CArchDoc& document) : doc_(document) {}
    std::vector<int> ChannelNumbers() const override;
    int ActiveChannel() const override;
    std::vector<frame::tree::Node> Fill(int channel) const override;

    // The trace a ticked leaf adds, and its display format (Log Mag).
    static std::string TraceName(const frame::tree::Node& leaf);
    static constexpr int kTraceFormat = 9;

private:
    const CArchDoc& doc_;
};

} // namespace velloran::arch
