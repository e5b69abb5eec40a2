#pragma once
// The rules of the "Measurements" tree, Qt-free: every data set a channel can have, as a
// tree of groups and leaves, each leaf naming a data type and kind of the current-measurement
// registry; which of them hold data for the channel's present ports; ticking; and what
// "Apply" shows.

#include <functional>
#include <string>
#include <vector>

class CActiveMeasMgr;

namespace vudo::tree {

struct Node {
    std::string label;
    bool available = true;
    bool checked = false;
    int type = -1; // data type of a leaf (8 results, 9-20 error terms, 21-24 S11 S21 S12 S22)
    int kind = -1; // kind of its data identifier; -1 for a group
    int channel = 0;
    std::vector<Node> children;
    bool IsLeaf() const { return kind >= 0; }
};

// The channel's tree for its ports p1 and p2 (availability updated). Leaves are available
// when the registry holds data of their type and identifier (channel, kind) measured with
// the ports (p1, p2); "e" and "u" whenever the registry reports results for kind 0.
std::vector<Node> BuildTree(int channel, int p1, int p2, const CActiveMeasMgr& registry);
// A group is available when it was and one of its children is (children first).
void UpdateAvailability(std::vector<Node>& nodes);
// A click on the check box asks for requested: an available node takes it, another is
// cleared; its children, recursively, receive the state the node took.
void Tick(Node& node, bool requested);
// Every ticked, available leaf, children before their parent, in tree order.
void Apply(const std::vector<Node>& nodes, const std::function<void(const Node&)>& show);
// The node at a path of child indices; null for a bad path.
Node* Find(std::vector<Node>& nodes, const std::vector<int>& path);

// "Ch %d" of a channel; the number read back from such a text, 0 when it is none.
std::string ChannelEntry(int channel);
int ChannelOfEntry(const std::string& entry);

} // namespace vudo::tree
