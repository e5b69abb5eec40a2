#pragma once
// The rules of the "Measurements" tree, Qt-free: a channel's data sets as a tree of groups and
// leaves, each leaf naming a data type and kind of the current-measurement registry; which of
// them can be ticked; and what "Apply" shows. Each application fills the tree of its channels.

#include <functional>
#include <string>
#include <vector>

namespace frame::tree {

struct Node {
    std::string label;
    bool available = true;
    bool checked = false;
    int type = -1; // data type of a leaf
    int kind = -1; // kind of its data identifier; -1 for a group
    int channel = 0;
    std::vector<Node> children;
    bool IsLeaf() const { return kind >= 0; }
};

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

// What the window shows of the application: its channels and each one's tree.
class MeasurementsSource {
public:
    virtual ~MeasurementsSource() = default;
    // The channels' numbers in order, and the active one's.
    virtual std::vector<int> ChannelNumbers() const = 0;
    virtual int ActiveChannel() const = 0;
    // The channel's tree, availability updated.
    virtual std::vector<Node> Fill(int channel) const = 0;
};

} // namespace frame::tree
