/*
 * Works on a tree of nodes by recursion: availability is gathered from the leaves upwards, while
 * ticks spread downwards. UpdateAvailability has to run before Tick and Apply, since both rely on
 * the available flags.
 */
#include "app/frame/MeasurementsTree.h"

#include <cstdio>

namespace frame::tree {

void UpdateAvailability(std::vector<Node>& nodes) {
    for (Node& n : nodes) {
        if (n.children.empty()) {
            continue;
        }
        UpdateAvailability(n.children);
        bool any = false;
        for (const Node& c : n.children) {
            any = any || c.available;
        }
        // A group already unavailable stays so, whatever its children say.
        n.available = n.available && any;
    }
}

void Tick(Node& node, bool requested) {
    // Under an unavailable group even available children are cleared, because they receive false.
    node.checked = requested && node.available;
    for (Node& c : node.children) {
        Tick(c, node.checked);
    }
}

void Apply(const std::vector<Node>& nodes, const std::function<void(const Node&)>& show) {
    for (const Node& n : nodes) {
        Apply(n.children, show);
        if (n.checked && n.available && n.IsLeaf()) {
            show(n);
        }
    }
}

Node* Find(std::vector<Node>& nodes, const std::vector<int>& path) {
    std::vector<Node>* level = &nodes;
    Node* node = nullptr;
    for (int i : path) {
        if (i < 0 || i >= static_cast<int>(level->size())) {
            return nullptr;
        }
        node = &(*level)[static_cast<std::size_t>(i)];
        level = &node->children;
    }
    // An empty path also gives null. The pointer refers into the caller's vectors, so changing
    // those can invalidate it.
    return node;
}

std::string ChannelEntry(int channel) {
    return "Ch " + std::to_string(channel);
}

int ChannelOfEntry(const std::string& entry) {
    int channel = 0;
    // Text after the number is ignored: "Ch 12 x" gives 12.
    if (std::sscanf(entry.c_str(), "Ch %d", &channel) != 1) {
        return 0;
    }
    return channel;
}

} // namespace frame::tree
