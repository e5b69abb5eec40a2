/*
 * Builds one channel's tree of data sets from scratch on each call, asking the registry which of
 * them can be shown. A Builder holds the channel, its two ports and the registry, and makes the
 * leaves; Group wraps them under headings that carry no type or kind of their own. A leaf is found
 * again later by its type and kind together, so those numbers, not the labels, tie it to the
 * stored data. Availability is set leaf by leaf and brought up to date over the whole tree at the
 * end.
 */
#include "programs/vudo/MeasurementsTree.h"

#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/format/PlotFormat.h"

#include <cstdio>
#include <string>

namespace vudo::tree {

using frame::tree::Node;

namespace {

constexpr int kResults = 8;
constexpr int kS11 = 21, kS21 = 22, kS12 = 23, kS22 = 24;

std::string Label(const char* pattern, int a, int b) {
    char text[128];
    // snprintf cuts a text that is too long to 127 characters and its terminator, so the buffer
    // cannot overflow.
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

Node Group(std::string label, std::vector<Node> children = {}) {
    Node n;
    n.label = std::move(label);
    n.children = std::move(children);
    return n;
}

class Builder {
public:
    Builder(int channel, int p1, int p2, const CActiveMeasMgr& registry)
        : channel_(channel), p1_(p1), p2_(p2), registry_(registry) {}

    Node Leaf(std::string label, int type, int kind) const {
        Node n;
        n.label = std::move(label);
        n.type = type;
        n.kind = kind;
        n.channel = channel_;
        const CMeasDataId id(channel_, kind);
        // The identifier is built from channel and kind alone, so data measured before a change of
        // ports would still be found; the second test rules it out.
        n.available = registry_.HasData(type, id) && HeldWithOwnPorts(type, id);
        return n;
    }
    Node Results(const char* label) const {
        Node n = Leaf(label, kResults, 0);
        // Replaces the answer Leaf gave, because results count whatever ports they were measured
        // with. "e" and "u" share type 8 and kind 0, so the label is what tells the two leaves
        // apart.
        n.available = registry_.HasData(kResults, CMeasDataId(channel_, 0));
        return n;
    }
    // S11, S21, S12, S22 of the ports, in that order.
    std::vector<Node> SParameters(int kind) const {
        return {Leaf(FormatPortLabel("S", p1_, p1_, ""), kS11, kind),
                Leaf(FormatPortLabel("S", p2_, p1_, ""), kS21, kind),
                Leaf(FormatPortLabel("S", p1_, p2_, ""), kS12, kind),
                Leaf(FormatPortLabel("S", p2_, p2_, ""), kS22, kind)};
    }
    // Two leaves of one pattern: (p1, p1) and (p2, p2), or, for a term between the ports,
    // (p2, p1) and (p1, p2).
    void Pair(std::vector<Node>& out, const char* pattern, bool between, int type1, int type2,
              int kind) const {
        // With ports 1 and 2, a term between the ports gives (2,1) and then (1,2); otherwise (1,1)
        // and then (2,2). type1 belongs to the first of the two, type2 to the second.
        out.push_back(Leaf(Label(pattern, between ? p2_ : p1_, p1_), type1, kind));
        out.push_back(Leaf(Label(pattern, between ? p1_ : p2_, p2_), type2, kind));
    }

private:
    bool HeldWithOwnPorts(int type, const CMeasDataId& id) const {
        for (const CDataContainer* c : registry_.GetList()) {
            if (c->type == type && c->id == id) {
                // The first container with this type and identifier decides; later ones are not
                // looked at.
                return c->id.ports == CPortPair(p1_, p2_);
            }
        }
        return false;
    }

    int channel_, p1_, p2_;
    const CActiveMeasMgr& registry_;
};

} // namespace

std::vector<Node> BuildTree(int channel, int p1, int p2, const CActiveMeasMgr& registry) {
    const Builder b(channel, p1, p2, registry);
    std::vector<Node> errors;
    b.Pair(errors, "CrossTalk (%d,%d)", true, 19, 20, 3);
    b.Pair(errors, "Directivity (%d,%d)", false, 9, 10, 3);
    b.Pair(errors, "LoadMatch (%d,%d)", true, 17, 18, 3);
    b.Pair(errors, "ReflTracking (%d,%d)", false, 11, 12, 3);
    b.Pair(errors, "SourceMatch (%d,%d)", false, 13, 14, 3);
    b.Pair(errors, "TransTracking (%d,%d)", true, 15, 16, 3);
    // The GRL terms reuse the type numbers of the terms above; kind 4 in place of 3 keeps the two
    // sets apart.
    b.Pair(errors, "GRL TransTracking (%d,%d)", true, 15, 16, 4);
    b.Pair(errors, "GRL ReflTracking (%d,%d)", false, 11, 12, 4);
    b.Pair(errors, "GRL CrossTalk (%d,%d)", true, 19, 20, 4);
    b.Pair(errors, "GRL Directivity (%d,%d)", false, 9, 10, 4);
    errors.push_back(Group("GRL plate", b.SParameters(9)));
    errors.push_back(Group("GRL empty", b.SParameters(8)));

    std::vector<Node> tree;
    tree.push_back(b.Results("e"));
    tree.push_back(b.Results("u"));
    tree.push_back(Group("Error terms", std::move(errors)));
    tree.push_back(
        Group("Two-port measurements",
              {Group("Measured S-parameters", b.SParameters(5)),
               Group("Rotated S-parameters", b.SParameters(6)),
               Group("De-embeded S-parameters", b.SParameters(7)),
               Group("Modeled S-Parameters", {Group("Average Case", b.SParameters(33)),
                                              Group("Forward Case", b.SParameters(34)),
                                              Group("Reverse Case", b.SParameters(35))})}));
    // Here the S-parameter type only says under which type a set is stored: the backing
    // measurement is kept as S22 of kind 12, beside the sample's S11 of kind 11.
    tree.push_back(Group(
        "One-port measurements",
        {b.Leaf("Short backed measurements", kS11, 10),
         Group("Arb. backed measurements", {b.Leaf("Sample and backing measurements", kS11, 11),
                                            b.Leaf("Backing measurements", kS22, 12)}),
         Group("Refl ue2 pos/2 thk measurements",
               {b.Leaf("Single thickness measurements", kS11, 13),
                b.Leaf("Double thickness measurements", kS22, 14)})}));
    tree.push_back(Group("Stack Tran ue measurments",
                         {b.Leaf("Sample/backing measurements", kS21, 15),
                          b.Leaf("Sample/backing/dielectric measurements", kS12, 16)}));
    // Leaves got their channel when they were made; a group has none until it is set here.
    for (Node& n : tree) {
        n.channel = channel;
    }
    frame::tree::UpdateAvailability(tree);
    return tree;
}

} // namespace vudo::tree
