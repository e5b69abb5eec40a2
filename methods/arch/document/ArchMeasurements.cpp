/*
 * Builds the tree of calibration references for a channel and names the trace of a ticked leaf.
 * Both work from the same two tables, the branches and the four parameters, so a leaf's type and
 * kind lead back to the labels it was made from. Nothing is cached: availability is asked of the
 * data manager at each Fill.
 */
#include "methods/arch/document/ArchMeasurements.h"

#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "model/containers/ActiveMeasMgr.h"

namespace velloran::arch {

namespace {

struct Branch {
    const char* position; // "TE position"
    const char* middle;   // "Plate"
    const char* trace;    // "TE Plate"
    int kind;
};

// Rows of one position must stay next to each other: Fill opens a new top node whenever the
// position differs from the last one.
constexpr Branch kBranches[] = {
    {"TE position", "Plate", "TE Plate", kKindTePlate},
    {"TE position", "Empty", "TE Empty", kKindTeEmpty},
    {"TM position", "Plate", "TM Plate", kKindTmPlate},
    {"TM position", "Empty", "TM Empty", kKindTmEmpty},
};

constexpr const char* kParameters[] = {"S11", "S21", "S12", "S22"};
// The types run in the order of kParameters, so S12 at index 2 has type 23.
constexpr int kFirstType = 21; // S11; then S21, S12, S22

} // namespace

std::vector<int> ArchMeasurements::ChannelNumbers() const {
    std::vector<int> numbers;
    // Channel numbers start at 1, and empty slots are skipped, so the numbers may have gaps.
    for (int n = 1; n <= doc_.channels.GetSlotCount(); ++n) {
        if (doc_.channels.GetChannel(n) != nullptr) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

int ArchMeasurements::ActiveChannel() const {
    return doc_.channels.GetActiveChannelNumber();
}

std::vector<frame::tree::Node> ArchMeasurements::Fill(int channel) const {
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    std::vector<frame::tree::Node> nodes;
    for (const Branch& branch : kBranches) {
        if (nodes.empty() || nodes.back().label != branch.position) {
            frame::tree::Node top;
            top.label = branch.position;
            top.channel = channel;
            nodes.push_back(top);
        }
        frame::tree::Node middle;
        middle.label = branch.middle;
        middle.channel = channel;
        for (int p = 0; p < 4; ++p) {
            frame::tree::Node leaf;
            leaf.label = kParameters[p];
            leaf.type = kFirstType + p;
            leaf.kind = branch.kind;
            leaf.channel = channel;
            leaf.available = mgr.HasData(leaf.type, CMeasDataId(channel, leaf.kind));
            middle.children.push_back(leaf);
        }
        nodes.back().children.push_back(middle);
    }
    // Has to follow the loops, because it works on the finished tree with the leaves' availability
    // set.
    frame::tree::UpdateAvailability(nodes);
    return nodes;
}

std::string ArchMeasurements::TraceName(const frame::tree::Node& leaf) {
    for (const Branch& branch : kBranches) {
        // Type 23 with the TM empty kind gives "TM Empty S12". A type outside 21 to 24 or an
        // unknown kind falls through to "Data".
        if (branch.kind == leaf.kind && leaf.type >= kFirstType && leaf.type < kFirstType + 4) {
            return std::string(branch.trace) + " " + kParameters[leaf.type - kFirstType];
        }
    }
    return "Data";
}

} // namespace velloran::arch
