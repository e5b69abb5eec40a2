/*
 * Feeds the "Measurements" tree from the document's channels and the active measurement manager.
 * Fill builds one channel's leaves from the results and the rows of ProbeArrays; a ticked leaf is
 * later mapped back to its trace name and format through the same type and kind.
 */
#include "methods/probe/document/ProbeMeasurements.h"

#include "methods/probe/document/ProbeContainers.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/containers/ActiveMeasMgr.h"

namespace vovur {

namespace {
constexpr int kResults = 8;
constexpr int kLogMag = 9;
constexpr int kEpsReal = 1;
} // namespace

std::vector<int> ProbeMeasurements::ChannelNumbers() const {
    std::vector<int> numbers;
    // Channel numbers count from 1, and a slot without a channel is left out, so the numbers may
    // have gaps.
    for (int n = 1; n <= doc_.channels.GetSlotCount(); ++n)
        if (doc_.channels.GetChannel(n) != nullptr)
            numbers.push_back(n);
    return numbers;
}

int ProbeMeasurements::ActiveChannel() const {
    return doc_.channels.GetActiveChannelNumber();
}

std::vector<frame::tree::Node> ProbeMeasurements::Fill(int channel) const {
    std::vector<frame::tree::Node> nodes;
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    auto leaf = [&](const char* label, int type, int kind) {
        frame::tree::Node node;
        node.label = label;
        node.type = type;
        node.kind = kind;
        node.channel = channel;
        // The set is looked up by channel and kind within its type, the same identifier that
        // ProbeArrays describes.
        node.available = mgr.HasData(type, CMeasDataId(channel, kind));
        nodes.push_back(node);
    };
    leaf("\xCE\xB5", kResults, 0); // ε
    for (const ProbeArray& row : ProbeArrays())
        leaf(row.treeLabel, row.type, row.kind);
    frame::tree::UpdateAvailability(nodes);
    return nodes;
}

std::string ProbeMeasurements::TraceName(const frame::tree::Node& leaf) {
    for (const ProbeArray& row : ProbeArrays())
        if (row.type == leaf.type && row.kind == leaf.kind)
            return row.traceName;
    // The results have no row in ProbeArrays, so their leaf ends up here.
    return "Data";
}

int ProbeMeasurements::TraceFormat(const frame::tree::Node& leaf) {
    return leaf.type == kResults ? kEpsReal : kLogMag;
}

} // namespace vovur
