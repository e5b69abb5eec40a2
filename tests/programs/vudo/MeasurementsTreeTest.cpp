// The rules of the "Measurements" tree over a current-measurement registry of known content.
#include "programs/vudo/MeasurementsTree.h"

#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <gtest/gtest.h>

namespace {

using frame::tree::Node;

// Plants one finished measurement in the registry, so a test controls which leaves BuildTree can
// find data for. The container is looked up by type, channel and kind alone and is written through
// without a null check.
void Measure(CActiveMeasMgr& registry, int type, int channel, int kind, int p1, int p2) {
    CDataContainer* c = registry.GetContainer(type, CMeasDataId(channel, kind));
    // The ports are no part of the lookup above, so they are set here. They decide availability
    // later: data with ports 1, 2 does not count for a tree built for ports 1, 3.
    c->id.ports = CPortPair(p1, p2);
    c->SetFrequencies(std::vector<double>{1e9, 2e9});
    // Two values for the two frequencies, stored under the container's own type number.
    c->SetData(static_cast<std::uint16_t>(type), std::vector<CComplex>{{1, 0}, {1, 0}});
    c->valid = true;
}

// Takes one level only; children are compared by a call of their own.
std::vector<std::string> Labels(const std::vector<Node>& nodes) {
    std::vector<std::string> out;
    for (const Node& n : nodes)
        out.push_back(n.label);
    return out;
}

// The registry stays empty, so labels and order must come from the ports alone. With ports 1 and
// 3, what would be S21 reads S31, and transmission terms list (3,1) before (1,3).
TEST(MeasurementsTree, LabelsCarryTheChannelsPortsInTheirOrder) {
    CActiveMeasMgr registry;
    const std::vector<Node> tree = vudo::tree::BuildTree(1, 1, 3, registry);
    const std::vector<Node>& errors = tree[2].children;
    EXPECT_EQ(Labels(errors), (std::vector<std::string>{"CrossTalk (3,1)",
                                                        "CrossTalk (1,3)",
                                                        "Directivity (1,1)",
                                                        "Directivity (3,3)",
                                                        "LoadMatch (3,1)",
                                                        "LoadMatch (1,3)",
                                                        "ReflTracking (1,1)",
                                                        "ReflTracking (3,3)",
                                                        "SourceMatch (1,1)",
                                                        "SourceMatch (3,3)",
                                                        "TransTracking (3,1)",
                                                        "TransTracking (1,3)",
                                                        "GRL TransTracking (3,1)",
                                                        "GRL TransTracking (1,3)",
                                                        "GRL ReflTracking (1,1)",
                                                        "GRL ReflTracking (3,3)",
                                                        "GRL CrossTalk (3,1)",
                                                        "GRL CrossTalk (1,3)",
                                                        "GRL Directivity (1,1)",
                                                        "GRL Directivity (3,3)",
                                                        "GRL plate",
                                                        "GRL empty"}));
    EXPECT_EQ(Labels(errors[20].children), (std::vector<std::string>{"S11", "S31", "S13", "S33"}));
    // Types and kinds of a few leaves as the registry names them.
    struct Case {
        // Child indexes from the root down: {2, 20, 1} is the third root, its child "GRL plate",
        // then S31, which is type 22.
        std::vector<int> path;
        int type, kind;
    };
    for (const Case& k :
         {Case{{2, 0}, 19, 3}, Case{{2, 3}, 10, 3}, Case{{2, 13}, 16, 4}, Case{{2, 20, 1}, 22, 9},
          Case{{2, 21, 3}, 24, 8}, Case{{3, 2, 2}, 23, 7}, Case{{3, 3, 1, 0}, 21, 34},
          Case{{4, 1, 1}, 24, 12}, Case{{5, 1}, 23, 16}}) {
        // The tree is const, while Find yields nodes that can be changed, so it searches a copy.
        // The copy must outlive n, which points into it.
        std::vector<Node> copy = tree;
        const Node* n = frame::tree::Find(copy, k.path);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->type, k.type) << n->label;
        EXPECT_EQ(n->kind, k.kind) << n->label;
    }
}

// Availability needs channel and ports to match together; each entry below misses on one of them
// in some tree.
TEST(MeasurementsTree, AvailableOnlyForDataOfThePresentPorts) {
    CActiveMeasMgr registry;
    Measure(registry, 9, 1, 3, 1, 2);  // directivity measured with ports 1, 2
    Measure(registry, 21, 1, 5, 1, 3); // measured S11 with ports 1, 3
    Measure(registry, 22, 2, 5, 1, 3); // another channel's
    std::vector<Node> tree = vudo::tree::BuildTree(1, 1, 3, registry);
    // The first two roots are available though nothing was measured for them.
    EXPECT_TRUE(tree[0].available);
    EXPECT_TRUE(tree[1].available);
    EXPECT_FALSE(tree[2].available);             // error terms of ports 1, 2 only
    EXPECT_FALSE(tree[2].children[2].available); // Directivity (1,1)
    // One available leaf, the measured S11, is enough to make its groups available.
    EXPECT_TRUE(tree[3].available);
    EXPECT_TRUE(tree[3].children[0].children[0].available);  // measured S11
    EXPECT_FALSE(tree[3].children[0].children[1].available); // measured S31: channel 2's
    EXPECT_FALSE(tree[3].children[1].available);
    EXPECT_FALSE(tree[4].available);
    // The registry is unchanged, only the second port differs: directivity of ports 1, 2 now
    // counts and S11 of ports 1, 3 no longer does.
    tree = vudo::tree::BuildTree(1, 1, 2, registry);
    EXPECT_TRUE(tree[2].available);
    EXPECT_TRUE(tree[2].children[2].available);
    EXPECT_FALSE(tree[3].available);
}

TEST(MeasurementsTree, TickingAGroupTicksItsAvailableLeavesAndApplyShowsThemFirst) {
    CActiveMeasMgr registry;
    Measure(registry, 21, 1, 5, 1, 2);
    Measure(registry, 24, 1, 5, 1, 2);
    std::vector<Node> tree = vudo::tree::BuildTree(1, 1, 2, registry);
    // A reference into the tree, so it shows what later ticks do; building the tree anew would
    // leave it dangling.
    Node& measured = *frame::tree::Find(tree, {3, 0});
    frame::tree::Tick(*frame::tree::Find(tree, {3}), true);
    // The group counts as checked with two of its four leaves ticked, as the other two have no
    // data.
    EXPECT_TRUE(measured.checked);
    EXPECT_TRUE(measured.children[0].checked);
    EXPECT_FALSE(measured.children[1].checked);
    EXPECT_FALSE(measured.children[2].checked);
    EXPECT_TRUE(measured.children[3].checked);
    EXPECT_FALSE(frame::tree::Find(tree, {3, 1})->checked);    // rotated: nothing measured
    frame::tree::Tick(*frame::tree::Find(tree, {2, 0}), true); // grey leaf stays clear
    EXPECT_FALSE(frame::tree::Find(tree, {2, 0})->checked);
    frame::tree::Tick(*frame::tree::Find(tree, {1}), true);
    std::vector<std::string> shown;
    frame::tree::Apply(tree, [&](const Node& n) {
        shown.push_back(n.label + " " + std::to_string(n.type) + "/" + std::to_string(n.kind));
    });
    // Ticked groups are not passed on, only leaves. They come in tree order: u was ticked last but
    // stands before the S-parameters.
    EXPECT_EQ(shown, (std::vector<std::string>{"u 8/0", "S11 21/5", "S22 24/5"}));
    frame::tree::Tick(*frame::tree::Find(tree, {3}), false);
    EXPECT_FALSE(measured.children[0].checked);
}

TEST(MeasurementsTree, ChannelEntries) {
    EXPECT_EQ(frame::tree::ChannelEntry(7), "Ch 7");
    struct Case {
        const char* text;
        int channel;
    };
    // "Ch 12" must give both digits, and "Channel", which begins alike but holds no number, gives
    // 0.
    for (const Case& k : {Case{"Ch 1", 1}, Case{"Ch 12", 12}, Case{"Channel", 0}, Case{"", 0}})
        EXPECT_EQ(frame::tree::ChannelOfEntry(k.text), k.channel) << k.text;
}

} // namespace
