// The Measurements dialog's raw items: the trace each asks the chart view for (name from the
// channel's ports, data identifier, data type, plot format), and when it asks for none.

#include "app/document/TamrixDoc.h"
#include "app/document/TamrixDocRawItems.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

namespace op = velloran::op;

// The view side: records the "New Trace" requests.
class TraceRecordingHost : public NoDocumentHost {
public:
    // On by default so that requests get through; a test turns it off to play a document with no
    // chart open.
    bool view = true;
    // Requests pile up in the order they were made, so a test clears the list before each item it
    // wants to count.
    std::vector<RawItemTrace> traces;
    bool HasView() const override { return view; }
    void ExecuteNewActiveTrace(const RawItemTrace& trace) override { traces.push_back(trace); }
};

// One row of the reference table. The name is compared letter for letter, the three numbers
// against the identifier, data type and format of the recorded request.
struct Expected {
    std::string name; // for a channel on ports 1 and 2
    int kind;
    int dataType;
    int plotFormat;
};

// The dialog's items in order, from the table of traces.
std::vector<Expected> ExpectedItems() {
    // Order matters: the test compares row r with item r of the document's own table, so a new
    // item has to go in at the same place in both.
    std::vector<Expected> all = {
        {"Data", 0, 8, 1},      {"Data", 0, 8, 5},      {"ED11", 3, 9, 9},
        {"ED22", 3, 10, 9},     {"ER11", 3, 11, 9},     {"ER22", 3, 12, 9},
        {"ES11", 3, 13, 9},     {"ES22", 3, 14, 9},     {"ET21", 3, 15, 9},
        {"ET12", 3, 16, 9},     {"EL21", 3, 17, 9},     {"EL12", 3, 18, 9},
        {"EX21", 3, 19, 9},     {"EX12", 3, 20, 9},     {"GRL ED11", 4, 9, 9},
        {"GRL ED22", 4, 10, 9}, {"GRL ER11", 4, 11, 9}, {"GRL ER22", 4, 12, 9},
        {"GLR ET21", 4, 15, 9}, {"GRL ET12", 4, 16, 9}, {"GRL EX21", 4, 19, 9},
        {"GRL EX12", 4, 20, 9},
    };
    // These follow the dialog's order, not the kind numbers: 33 to 35 stand before 9 and 8.
    static const std::vector<std::pair<std::string, int>> groups = {
        {"", 5},       {"(R)", 6},    {"(D)", 7},         {"(Ave)", 33},
        {"(Fwd)", 34}, {"(Rev)", 35}, {"(GRL plate)", 9}, {"(GRL empty)", 8}};
    for (const auto& [suffix, kind] : groups) {
        // The type starts again at 21 for each group, so S11, S21, S12 and S22 are 21 to 24
        // whatever the kind. The third row of "(R)", for example, is "S12(R)" with kind 6 and type
        // 23.
        int type = 21;
        for (const char* s : {"S11", "S21", "S12", "S22"}) {
            all.push_back({s + suffix, kind, type++, 9});
        }
    }
    // Single traces whose names carry no ports. Their types come from the same 21 to 24 range as
    // the S-parameters, so the kind is what tells "Short backed" (10, 21) from "ARB Sample" (11,
    // 21).
    const std::vector<Expected> singles = {{"Short backed", 10, 21, 9},
                                           {"ARB Sample", 11, 21, 9},
                                           {"ARB Backing", 12, 24, 9},
                                           {"Single thickness", 13, 21, 9},
                                           {"Double thickness", 14, 24, 9},
                                           {"Stack sample/backing", 15, 22, 9},
                                           {"Stack sample/backing/dielectric", 16, 23, 9}};
    all.insert(all.end(), singles.begin(), singles.end());
    return all;
}

// The fixture shares its name with the global function that returns the items, so the tests must
// write ::RawItems() to reach the function.
class RawItems : public ::testing::Test {
protected:
    // The random suffix gives each test its own registry file, so runs side by side do not share
    // settings.
    RawItems()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-rawitems-" + std::to_string(std::random_device{}()))),
          useOp(ops) {
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
        doc = std::make_unique<CTamrixDoc>(profile, *store, host);
    }
    ~RawItems() override {
        // The document works on the store in this folder, so it goes before the folder is removed.
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A second channel on the given ports; its number.
    int AddChannel(int port1, int port2) {
        const int number = doc->channels.AddChannel();
        CLine* line = doc->channels.GetChannel(number);
        line->sweep.port1 = port1;
        line->sweep.port2 = port2;
        return number;
    }

    // Declaration order is construction order: ops must exist before useOp takes it, and doc comes
    // last because it is built on the profile, store and host above it.
    std::filesystem::path dir;
    velloran::ui::MemoryProfile profile;
    std::unique_ptr<velloran::registry::Store> store;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    TraceRecordingHost host;
    std::unique_ptr<CTamrixDoc> doc;
};

TEST_F(RawItems, EachItemAsksForItsTraceOfTheChannel) {
    const std::vector<Expected> expected = ExpectedItems();
    // 22 rows written out, 8 groups of 4 and 7 singles make 61. Both sizes are asserted before the
    // loop, since it indexes the two tables with the same r.
    ASSERT_EQ(expected.size(), 61u);
    ASSERT_EQ(::RawItems().size(), expected.size());
    const int channel = AddChannel(1, 2);
    ASSERT_NE(channel, doc->channels.GetActiveChannelNumber()); // not only the active one
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        host.traces.clear();
        doc->ShowRawItem(::RawItems()[r], channel);
        ASSERT_EQ(host.traces.size(), 1u);
        const RawItemTrace& t = host.traces[0];
        EXPECT_EQ(t.name, expected[r].name);
        EXPECT_EQ(t.id.setupId, channel);
        EXPECT_EQ(t.id.kind, expected[r].kind);
        // The channel has ports 1 and 2, yet the identifier keeps a default port pair: the ports
        // show up in the name alone.
        EXPECT_EQ(t.id.ports, CPortPair()); // unset
        EXPECT_EQ(t.dataType, expected[r].dataType);
        EXPECT_EQ(t.plotFormat, expected[r].plotFormat);
        // The trace's family follows from its data type: material results, else network data.
        EXPECT_EQ(GetDataTypeFamily(t.dataType), expected[r].dataType == 8 ? 1 : 2);
    }
}

// The names carry the channel's ports in each item's order; a port above 9 splits the digits.
TEST_F(RawItems, NamesFollowTheChannelsPorts) {
    struct Case {
        int port1, port2;
        int kind, dataType;
        const char* name;
    };
    // With ports 3 and 4, type 19 puts the second port first (EX43) and type 20 the first port
    // first (EX34). With 10 and 2 the same items become EX2_10 and EX10_2, while ED22 needs no
    // underscore because both its digits are single.
    const Case cases[] = {
        {3, 4, 3, 19, "EX43"},          {3, 4, 3, 20, "EX34"},           {3, 4, 3, 9, "ED33"},
        {3, 4, 3, 10, "ED44"},          {3, 4, 4, 15, "GLR ET43"},       {3, 4, 5, 22, "S43"},
        {3, 4, 6, 23, "S34(R)"},        {3, 4, 8, 24, "S44(GRL empty)"}, {10, 2, 3, 19, "EX2_10"},
        {10, 2, 3, 20, "EX10_2"},       {10, 2, 3, 9, "ED10_10"},        {10, 2, 3, 10, "ED22"},
        {10, 2, 35, 21, "S10_10(Rev)"}, {10, 2, 10, 21, "Short backed"}, {10, 2, 0, 8, "Data"},
    };
    const int channel = AddChannel(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One channel is given new ports for every case, so a name has to be built from the ports
        // as they are when the item is shown.
        doc->channels.GetChannel(channel)->sweep.port1 = c.port1;
        doc->channels.GetChannel(channel)->sweep.port2 = c.port2;
        // The format matters for type 8, where two items share kind 0; 1 picks the first of them.
        // The other items all have format 9.
        const RawItem* item = FindRawItem(c.kind, c.dataType, c.dataType == 8 ? 1 : 9);
        ASSERT_NE(item, nullptr);
        host.traces.clear();
        doc->ShowRawItem(*item, channel);
        ASSERT_EQ(host.traces.size(), 1u);
        EXPECT_EQ(host.traces[0].name, c.name);
        EXPECT_EQ(host.traces[0].id.setupId, channel);
    }
}

TEST_F(RawItems, NothingIsAskedWithoutAViewOrForAChannelThereIsNot) {
    const int channel = doc->channels.GetActiveChannelNumber();
    host.view = false;
    for (const RawItem& item : ::RawItems()) {
        doc->ShowRawItem(item, channel);
    }
    EXPECT_TRUE(host.traces.empty());
    // With the view back, the missing channel is the one reason left for no request.
    host.view = true;
    doc->ShowRawItem(*FindRawItem(3, 19), channel + 7);
    EXPECT_TRUE(host.traces.empty());
    // Both cases end quietly: no trace and no message to the operator either.
    EXPECT_TRUE(ops.Messages().empty());
}

TEST(RawItemLookup, TheResultItemsAreToldApartByFormatAndUnknownSetsHaveNone) {
    ASSERT_NE(FindRawItem(0, 8, 1), nullptr);
    ASSERT_NE(FindRawItem(0, 8, 5), nullptr);
    EXPECT_NE(FindRawItem(0, 8, 1), FindRawItem(0, 8, 5));
    // Type 8 is listed with formats 1 and 5 alone, so a format that matches neither finds nothing
    // instead of falling back to the first Data item.
    EXPECT_EQ(FindRawItem(0, 8, 9), nullptr);
    EXPECT_EQ(FindRawItem(3, 21), nullptr); // error terms are types 9 to 20
    EXPECT_EQ(FindRawItem(4, 13), nullptr); // the GRL terms have no source match
    // 36 is one above the highest kind in the table, 35.
    EXPECT_EQ(FindRawItem(36, 21), nullptr);
}

} // namespace
