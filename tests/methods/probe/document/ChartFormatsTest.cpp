// The probe's chart formats by its own numbers, without a display: every command's class and
// plot format as the application numbers them, the permittivity-only menus, and the states
// of the "Chart" menu's format entries.

#include "methods/probe/document/VovurChartFormats.h"

#include "chart/viewmenu/ChartCommandIds.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <span>
#include <string>

namespace {

using chartmenu::FormatColumn;
using velloran::ui::MenuItem;

// Command, class, plot format: the probe's numbering written out (plot formats 1 e', 2 e'',
// 3 loss tangent, 4 Cole-Cole, 9 log mag, 10 linear mag, 11 phase, 12 unwrapped, 13 polar,
// 14 Smith, 15 group delay, 16 SWR, 17 real, 18 imaginary).
struct Command {
    unsigned id;
    int kind;
    int format;
};
constexpr Command kMain[] = {
    {32942, 1, 1},  {32943, 1, 2},  {32944, 1, 3},  {32945, 1, 4},  {33002, 2, 9},
    {33003, 2, 10}, {33004, 2, 11}, {33005, 2, 12}, {33006, 2, 15}, {33007, 2, 14},
    {33008, 2, 13}, {33011, 2, 17}, {33009, 2, 18}, {33010, 2, 16},
};
// The trace menu's "Format" and "Format All": e 32970.. and 32991..; the S-parameter entries
// 33012.. and 33022.. in the order of the "Chart" menu.
constexpr int kSParameterOrder[] = {9, 10, 11, 12, 15, 14, 13, 17, 18, 16};

TEST(VovurChartFormats, EveryCommandSetsItsClassAndFormat) {
    for (const Command& c : kMain) {
        const chartmenu::FormatRow* row = vovur::chart::FindRow(c.id, FormatColumn::Main);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->kind, c.kind) << c.id;
        EXPECT_EQ(row->format, c.format) << c.id;
    }
    constexpr int kEpsilonOrder[] = {1, 2, 3, 4};
    const struct {
        unsigned first;
        FormatColumn column;
        int kind;
        std::span<const int> formats;
    } blocks[] = {{32970, FormatColumn::Trace, 1, kEpsilonOrder},
                  {32991, FormatColumn::FormatAll, 1, kEpsilonOrder},
                  {33012, FormatColumn::Trace, 2, kSParameterOrder},
                  {33022, FormatColumn::FormatAll, 2, kSParameterOrder}};
    for (const auto& b : blocks) {
        for (std::size_t k = 0; k < b.formats.size(); ++k) {
            const unsigned id = b.first + static_cast<unsigned>(k);
            const chartmenu::FormatRow* row = vovur::chart::FindRow(id, b.column);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_EQ(row->kind, b.kind) << id;
            EXPECT_EQ(row->format, b.formats[k]) << id;
        }
    }
    // The permeability formats have no command; a main-menu number is no trace-menu one.
    for (const chartmenu::FormatRow& row : vovur::chart::FormatRows())
        EXPECT_TRUE(row.format < 5 || row.format > 8) << row.format;
    EXPECT_EQ(vovur::chart::FindRow(32942, FormatColumn::Trace), nullptr);
    EXPECT_EQ(vovur::chart::FindRow(32956, FormatColumn::Main), nullptr);
}

TEST(VovurChartFormats, NewTraceEntriesGiveTheFourEpsilonFormats) {
    const struct {
        unsigned id;
        int format;
    } cases[] = {{32934, 1}, {32935, 2}, {32936, 3}, {32937, 4}, {32950, 1},
                 {32951, 2}, {32952, 3}, {32953, 4}, {32938, 0}, {32961, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(vovur::chart::NewTraceFormatOf(c.id), c.format) << c.id;
}

void Collect(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    for (const MenuItem& item : items) {
        out.push_back(&item);
        Collect(item.items, out);
    }
}

// Every entry of the probe's menus: no permeability entry anywhere.
TEST(VovurChartFormats, TheMenusOfferNoPermeability) {
    std::vector<MenuItem> menus = {vovur::chart::MainChartPopup()};
    for (int kind : {0, 1, 2})
        for (const MenuItem& m : vovur::chart::TraceContextMenu(kind))
            menus.push_back(m);
    for (const MenuItem& m : vovur::chart::ChartContextMenu())
        menus.push_back(m);
    std::vector<const MenuItem*> all;
    Collect(menus, all);
    int epsilonEntries = 0;
    for (const MenuItem* item : all) {
        EXPECT_EQ(item->text.find("\u03bc"), std::string::npos) << item->text;
        if (item->text.find("\u03b5") != std::string::npos)
            ++epsilonEntries;
    }
    // "Chart" 4 + its "New Trace" 4; trace menu of class 1: "Format" 4, "Format All" 4;
    // chart menu's "New Trace" 4.
    EXPECT_EQ(epsilonEntries, 20);
}

TEST(VovurChartFormats, ChartMenuEntryStatesFollowTheActiveTrace) {
    const chartmenu::FormatRow& ePrime = *vovur::chart::FindRow(32942, FormatColumn::Main);
    const chartmenu::FormatRow& ePrime2 = *vovur::chart::FindRow(32943, FormatColumn::Main);
    const chartmenu::FormatRow& logMag = *vovur::chart::FindRow(33002, FormatColumn::Main);
    struct Case {
        const char* name;
        const chartmenu::FormatRow& row;
        bool hasTrace;
        int kind, format;
        bool visible, enabled, checked;
    } cases[] = {
        {"no trace: e entries shown, disabled", ePrime, false, 0, 0, true, false, false},
        {"no trace: S entries hidden", logMag, false, 0, 0, false, false, false},
        {"e' trace: its entry checked", ePrime, true, 1, 1, true, true, true},
        {"e' trace: e'' enabled, unchecked", ePrime2, true, 1, 1, true, true, false},
        {"e' trace: S entries hidden", logMag, true, 1, 1, false, false, false},
        {"S trace: log mag checked", logMag, true, 2, 9, true, true, true},
        {"S trace: e entries hidden", ePrime, true, 2, 9, false, false, false},
    };
    for (const Case& c : cases) {
        const vovur::chart::FormatEntryState s =
            vovur::chart::FormatEntry(c.row, c.hasTrace, c.kind, c.format);
        EXPECT_EQ(s.visible, c.visible) << c.name;
        EXPECT_EQ(s.enabled, c.enabled) << c.name;
        EXPECT_EQ(s.checked, c.checked) << c.name;
    }
}

// Every entry of each context menu has a number of its own: the framework's "Scale...", "New
// Chart", "Delete Chart" and scale coupling entries, whose numbers the probe's "Format All"
// entries take, go by the probe's numbers and lead back to the framework's.
TEST(VovurChartFormats, ContextMenuEntriesHaveNumbersOfTheirOwn) {
    std::function<void(const std::vector<MenuItem>&, std::map<std::string, unsigned>&,
                       std::vector<unsigned>&)>
        collect = [&](const std::vector<MenuItem>& items, std::map<std::string, unsigned>& byText,
                      std::vector<unsigned>& ids) {
            for (const MenuItem& item : items) {
                if (item.kind == MenuItem::Kind::Command) {
                    ids.push_back(item.id);
                    byText[item.PlainText()] = item.id;
                }
                collect(item.items, byText, ids);
            }
        };
    for (const auto& [what, menu] :
         {std::pair{"chart menu", vovur::chart::ChartContextMenu()},
          std::pair{"trace menu, e", vovur::chart::TraceContextMenu(1)},
          std::pair{"trace menu, S-parameters", vovur::chart::TraceContextMenu(2)}}) {
        std::map<std::string, unsigned> byText;
        std::vector<unsigned> ids;
        collect(menu, byText, ids);
        std::sort(ids.begin(), ids.end());
        const auto twice = std::adjacent_find(ids.begin(), ids.end());
        EXPECT_EQ(twice, ids.end()) << what << ": " << *twice;
        ASSERT_EQ(byText.count("Scale..."), 1u) << what;
        EXPECT_EQ(vovur::chart::FrameworkContextId(byText["Scale..."]), chartmenu::kCtxScale);
    }
    std::map<std::string, unsigned> chart;
    std::vector<unsigned> ids;
    collect(vovur::chart::ChartContextMenu(), chart, ids);
    EXPECT_EQ(vovur::chart::FrameworkContextId(chart["New Chart"]), chartmenu::kCtxNewChart);
    EXPECT_EQ(vovur::chart::FrameworkContextId(chart["Delete Chart"]), chartmenu::kCtxDeleteChart);
    EXPECT_EQ(vovur::chart::FrameworkContextId(chart["All"]), chartmenu::kCtxCouplingAll);
    EXPECT_EQ(vovur::chart::FrameworkContextId(chart["Off"]), chartmenu::kCtxCouplingOff);
    // The probe's own entries keep theirs.
    EXPECT_EQ(vovur::chart::FrameworkContextId(33022), 0u); // "Format All" Log Mag
    EXPECT_EQ(vovur::chart::FrameworkContextId(32992), 0u); // "Format All" e''
}

} // namespace
