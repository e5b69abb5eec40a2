// The chart view's menus by data kind: the "Chart" pop-up, "New Trace" and the two context
// menus.

#include "chart/viewmenu/ChartMenuLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace chartmenu;
using velloran::ui::CommandId;

// Identifiers of the entries, 0 for a separator, -1 for a pop-up.
std::vector<long> Shape(const std::vector<MenuItem>& items) {
    // Only the given level is flattened; the contents of a pop-up need a call of their own. Order
    // and grouping can then be compared as one vector.
    std::vector<long> out;
    for (const MenuItem& item : items)
        out.push_back(item.kind == MenuItem::Kind::Separator ? 0
                      : item.kind == MenuItem::Kind::Popup   ? -1
                                                             : static_cast<long>(item.id));
    return out;
}

// Searches one level and returns a pointer into the caller's vector, so that vector must outlive
// the result. The text is given without the access key mark, and null means no such pop-up.
const MenuItem* FindPopup(const std::vector<MenuItem>& items, const std::string& text) {
    for (const MenuItem& item : items)
        if (item.kind == MenuItem::Kind::Popup && item.PlainText() == text)
            return &item;
    return nullptr;
}

TEST(ChartMenuLayout, FormatEntriesByKindAndColumn) {
    struct Case {
        int kind;
        // Chooses which of a format's three identifiers the entries carry.
        FormatColumn column;
        std::vector<long> ids;
    };
    // Material lists have a separator after the fourth entry, between the epsilon and the mu
    // formats, so eight formats give nine entries. The S-parameter lists have ten entries and no
    // separator.
    const Case cases[] = {
        {1, FormatColumn::Main, {32952, 32953, 32954, 32955, 0, 32956, 32957, 32968, 32959}},
        {1, FormatColumn::Trace, {33007, 33015, 33016, 33017, 0, 33018, 33019, 33020, 33021}},
        {1, FormatColumn::FormatAll, {33126, 33127, 33129, 33130, 0, 33131, 33132, 33133, 33134}},
        {2,
         FormatColumn::Main,
         {33143, 33144, 33145, 33146, 33147, 33148, 33149, 33153, 33151, 33152}},
        {2,
         FormatColumn::Trace,
         {33154, 33155, 33156, 33157, 33158, 33159, 33160, 33161, 33162, 33163}},
        {2,
         FormatColumn::FormatAll,
         {33164, 33165, 33166, 33167, 33168, 33169, 33170, 33171, 33172, 33173}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shape(FormatEntries(c.kind, c.column)), c.ids) << c.kind;
    const std::vector<MenuItem> material = FormatEntries(1, FormatColumn::Main);
    // Positions count the separator at index 4, so the last material format sits at index 8 and
    // not 7.
    EXPECT_EQ(material[2].text, "&Loss Tangent \xce\xb5");
    EXPECT_EQ(material[8].text, "&Cole - Cole \xce\xbc");
    EXPECT_EQ(FormatEntries(2, FormatColumn::Main)[3].text, "&Phase Unwrapped");
}

TEST(ChartMenuLayout, NewTraceAlwaysListsTheMaterialFormats) {
    // The flag picks the identifiers: false for the main menu, true for the context menu. Both
    // keep the same grouping.
    EXPECT_EQ(Shape(NewTraceEntries(false)),
              (std::vector<long>{32961, 32962, 32963, 32964, 0, 32965, 32966, 32967, 32974}));
    EXPECT_EQ(Shape(NewTraceEntries(true)),
              (std::vector<long>{32998, 32999, 33000, 33001, 0, 33003, 33004, 33005, 33006}));
    EXPECT_EQ(NewTraceEntries(true)[5].text, "&\xce\xbc'");
}

TEST(ChartMenuLayout, MainChartPopupHoldsBothFormatSetsAndTheViewCommands) {
    const MenuItem chart = MainChartPopup();
    EXPECT_EQ(chart.PlainText(), "Chart");
    const std::vector<long> shape = Shape(chart.items);
    // The first 20 entries are 8 material formats with their separator, 10 S-parameter formats and
    // a closing separator, so 9 + 10 + 1. The two sets follow each other with nothing between
    // them.
    const std::vector<long> leading(shape.begin(), shape.begin() + 20);
    EXPECT_EQ(leading, (std::vector<long>{32952, 32953, 32954, 32955, 0,     32956, 32957,
                                          32968, 32959, 33143, 33144, 33145, 33146, 33147,
                                          33148, 33149, 33153, 33151, 33152, 0}));
    const MenuItem* newTrace = FindPopup(chart.items, "New Trace");
    ASSERT_NE(newTrace, nullptr);
    // Besides the formats, the pop-up ends with one more command; the context menu's version ends
    // with a different identifier.
    EXPECT_EQ(newTrace->items.back().id, 33174u);
    const MenuItem* coupling = FindPopup(chart.items, "Scale Coupling");
    ASSERT_NE(coupling, nullptr);
    EXPECT_EQ(Shape(coupling->items), (std::vector<long>{33136, 33137, 33138}));
    // These commands only have to be present at the top level; their order is left open.
    for (CommandId id : {33024u, 33025u, 32941u, 32940u, 32879u, 32938u, 33198u, 33204u, 33205u,
                         33180u, 32785u, 32841u})
        EXPECT_NE(std::find(shape.begin(), shape.end(), static_cast<long>(id)), shape.end()) << id;
}

TEST(ChartMenuLayout, TraceMenuHasFormatSubmenusOnlyForKnownKinds) {
    for (int kind : {1, 2}) {
        const std::vector<MenuItem> menu = TraceContextMenu(kind);
        // Guards the three fixed positions read below.
        ASSERT_GE(menu.size(), 3u);
        EXPECT_EQ(menu[0].PlainText(), "Format");
        EXPECT_EQ(menu[1].PlainText(), "Format All");
        EXPECT_EQ(menu[2].kind, MenuItem::Kind::Separator);
        // The submenus must match FormatEntries for the same kind, so a format added there is
        // expected in this menu too.
        EXPECT_EQ(Shape(menu[0].items), Shape(FormatEntries(kind, FormatColumn::Trace)));
        EXPECT_EQ(Shape(menu[1].items), Shape(FormatEntries(kind, FormatColumn::FormatAll)));
    }
    const std::vector<MenuItem> other = TraceContextMenu(0);
    // Kind 0 loses exactly the two format pop-ups and the separator after them, so its menu is
    // three entries shorter and begins with the ordinary trace commands.
    EXPECT_EQ(other.size(), TraceContextMenu(1).size() - 3);
    EXPECT_EQ(other[0].id, 32978u); // "Rename"
}

TEST(ChartMenuLayout, ChartMenuHasScaleCouplingFifthAndEveryContextCommand) {
    const std::vector<MenuItem> menu = ChartContextMenu();
    // The pop-up is looked up by position, index 4, so an entry added before it fails this test.
    ASSERT_GE(menu.size(), 5u);
    EXPECT_EQ(menu[4].PlainText(), "Scale Coupling");
    EXPECT_EQ(Shape(menu[4].items), (std::vector<long>{32988, 32990, 32992}));
    const MenuItem* newTrace = FindPopup(menu, "New Trace");
    ASSERT_NE(newTrace, nullptr);
    EXPECT_EQ(newTrace->items.back().id, 33176u);
    std::vector<long> all;
    // The type is written out as std::function because the lambda calls itself, which it could not
    // do through an auto variable. It captures by reference and adds to the list above.
    std::function<void(const std::vector<MenuItem>&)> collect = [&](const auto& items) {
        for (const MenuItem& item : items) {
            // Pop-ups are entered but not listed themselves, and separators are dropped, so only
            // command identifiers are collected.
            if (item.kind == MenuItem::Kind::Popup)
                collect(item.items);
            else if (item.kind == MenuItem::Kind::Command)
                all.push_back(static_cast<long>(item.id));
        }
    };
    collect(menu);
    // The search covers nested pop-ups as well, so a command may move into a submenu without
    // failing here.
    for (long id : {32924, 33202, 33203, 32919, 32921, 32920, 32922, 33022, 33026, 33027, 33179,
                    33053, 33124, 32928, 32929, 32930})
        EXPECT_NE(std::find(all.begin(), all.end(), id), all.end()) << id;
}

} // namespace
