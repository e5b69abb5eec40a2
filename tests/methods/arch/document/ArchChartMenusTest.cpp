// The arch application's chart formats and menus without a display: every format command of
// the three columns against the numbers the application's menus use, the update rule of a
// format command over the active trace's kind, format and the TE-and-TM switch, and the
// entries of the "Chart" menu and of the two context menus by data kind.

#include "methods/arch/document/ArchChartMenus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

namespace menus = velloran::arch::menus;
using velloran::ui::CommandId;
using velloran::ui::MenuItem;

// Separators and submenus become 0 and keep their place, so comparing with a list of ids checks
// order, length and the absence of other entries at once.
std::vector<CommandId> Ids(const std::vector<MenuItem>& items) {
    std::vector<CommandId> ids;
    for (const MenuItem& item : items)
        ids.push_back(item.kind == MenuItem::Kind::Command ? item.id : 0);
    return ids;
}

TEST(ArchChartMenus, EveryFormatCommandSetsItsFormatOfItsKind) {
    // format, main menu, "Format", "Format All", kind, short and long name
    const std::vector<
        std::tuple<int, CommandId, CommandId, CommandId, int, const char*, const char*>>
        table = {
            {1, 32884, 32926, 32929, 1, "TE", "TE"},
            {2, 32885, 32927, 32930, 1, "TM", "TM"},
            {9, 32940, 32950, 32960, 2, "LogM", "Log Mag"},
            {10, 32941, 32951, 32961, 2, "LinM", "Linear Mag"},
            {11, 32942, 32952, 32962, 2, "Phase", "Phase"},
            {12, 32943, 32953, 32963, 2, "PhaseU", "Phase Unwrapped"},
            {15, 32944, 32954, 32964, 2, "Delay", "Group Delay"},
            {14, 32945, 32955, 32965, 2, "Smith", "Smith Chart"},
            {13, 32946, 32956, 32966, 2, "Polar", "Polar"},
            {17, 32949, 32957, 32967, 2, "Real", "Real"},
            {18, 32947, 32958, 32968, 2, "Imag", "Imaginary"},
            {16, 32948, 32959, 32969, 2, "SWR", "SWR"},
        };
    // Together with the lookups below, equal sizes mean that the application has no format row
    // beyond this table.
    ASSERT_EQ(menus::FormatRows().size(), table.size());
    for (const auto& [format, main, one, all, kind, shortName, longName] : table) {
        // The three columns do not run in parallel: Real, Imaginary and SWR are 32949, 32947,
        // 32948 in the main menu but 32957, 32958, 32959 under "Format". An id cannot be derived
        // from another column by an offset, so each one is looked up.
        for (const menus::FormatRow* row : {menus::FindByMainId(main), menus::FindByFormatId(one),
                                            menus::FindByFormatAllId(all)}) {
            // Stops the test before a missing row is dereferenced.
            ASSERT_NE(row, nullptr) << format;
            EXPECT_EQ(row->format, format);
            EXPECT_EQ(row->kind, kind) << format;
        }
        // The second argument is the name to fall back on; seeing "framework" here would mean that
        // the format has no name of its own.
        EXPECT_EQ(menus::ShortFormatName(format, "framework"), shortName);
        EXPECT_EQ(menus::LongFormatName(format, "framework"), longName);
        // Widening character by character is enough because the names in the table are plain
        // ASCII.
        const std::string name = longName;
        EXPECT_EQ(menus::LongFormatNameW(format, L"framework"),
                  std::wstring(name.begin(), name.end()));
    }
    // Formats 3 to 8 keep the framework's names; no command of this application sets them.
    EXPECT_EQ(menus::LongFormatName(4, "Cole-Cole e"), "Cole-Cole e");
    // The fallback comes back unchanged, characters outside ASCII included.
    EXPECT_EQ(menus::LongFormatNameW(3, L"Loss Tangent \u03b5"), L"Loss Tangent \u03b5");
    // Ids right beside valid ones: 32886 follows TM in the main column, and 32928 lies between the
    // "Format" and "Format All" pairs.
    EXPECT_EQ(menus::FindByMainId(32886), nullptr);
    EXPECT_EQ(menus::FindByFormatId(32928), nullptr);
}

TEST(ArchChartMenus, AFormatCommandFollowsTheActiveTrace) {
    struct Case {
        const char* what;
        CommandId main;
        // In order: whether a trace is active, its data kind, its current format, and the
        // TE-and-TM switch.
        menus::ActiveTrace trace;
        bool visible, enabled, checked;
    };
    // The three states are independent. Without a trace the TE command stays visible but disabled,
    // while Log Mag is hidden. With the switch off, TM is disabled yet still checked if the trace
    // shows TM. Log Mag on data ignores the switch.
    const Case cases[] = {
        {"TE without a trace", 32884, {false, 0, 0, true}, true, false, false},
        {"Log Mag without a trace", 32940, {false, 0, 0, true}, false, false, false},
        {"TE on a TE result", 32884, {true, 1, 1, true}, true, true, true},
        {"TM on a TE result", 32885, {true, 1, 1, true}, true, true, false},
        {"TM with TE only", 32885, {true, 1, 1, false}, true, false, false},
        {"TM on a TM result with TE only", 32885, {true, 1, 2, false}, true, false, true},
        {"TE on data", 32884, {true, 2, 9, true}, false, false, false},
        {"Log Mag on Log Mag data", 32940, {true, 2, 9, false}, true, true, true},
        {"Smith on Log Mag data", 32945, {true, 2, 9, true}, true, true, false},
        {"Phase on a result", 32942, {true, 1, 1, true}, false, false, false},
    };
    for (const Case& c : cases) {
        const menus::ItemState s = menus::FormatState(*menus::FindByMainId(c.main), c.trace);
        EXPECT_EQ(s.visible, c.visible) << c.what;
        EXPECT_EQ(s.enabled, c.enabled) << c.what;
        EXPECT_EQ(s.checked, c.checked) << c.what;
    }
}

TEST(ArchChartMenus, MenusOfferTheFormatsOfTheActiveTracesKind) {
    // Menu order, not numeric order: Real (32949) comes before Imaginary (32947) and SWR (32948).
    const std::vector<CommandId> twoPort = {32940, 32941, 32942, 32943, 32944,
                                            32945, 32946, 32949, 32947, 32948};
    EXPECT_EQ(Ids(menus::ChartMenuFormatEntries(2)), twoPort);
    EXPECT_EQ(Ids(menus::ChartMenuFormatEntries(1)), (std::vector<CommandId>{32884, 32885}));
    // Kind 0 gets the same entries as a result, which fits the TE command staying visible without
    // a trace.
    EXPECT_EQ(Ids(menus::ChartMenuFormatEntries(0)), (std::vector<CommandId>{32884, 32885}));

    const std::vector<MenuItem> data = menus::TraceContextMenu(2);
    // Guards the three indexed entries that follow.
    ASSERT_GE(data.size(), 3u);
    EXPECT_EQ(data[0].text, "Format");
    EXPECT_EQ(data[1].text, "Format All");
    EXPECT_EQ(data[2].kind, MenuItem::Kind::Separator);
    // The submenu sends the ids of the "Format" column and the next one those of "Format All",
    // both in the order of the chart menu.
    EXPECT_EQ(Ids(data[0].items), (std::vector<CommandId>{32950, 32951, 32952, 32953, 32954, 32955,
                                                          32956, 32957, 32958, 32959}));
    EXPECT_EQ(Ids(data[1].items), (std::vector<CommandId>{32960, 32961, 32962, 32963, 32964, 32965,
                                                          32966, 32967, 32968, 32969}));
    const std::vector<MenuItem> result = menus::TraceContextMenu(1);
    EXPECT_EQ(Ids(result[0].items), (std::vector<CommandId>{32926, 32927}));
    EXPECT_EQ(Ids(result[1].items), (std::vector<CommandId>{32929, 32930}));
    EXPECT_EQ(result[0].items[0].text, "&TE");
    EXPECT_EQ(result[1].items[1].text, "&TM");
    // Any other kind: the trace's own entries only.
    const std::vector<MenuItem> other = menus::TraceContextMenu(0);
    // The three entries fewer are "Format", "Format All" and the separator after them.
    EXPECT_EQ(other.size(), result.size() - 3);
    EXPECT_EQ(other[0].kind, MenuItem::Kind::Command);

    // The chart menu: "New Trace" TE and TM without "Measurements...", Undo and Redo.
    const std::vector<MenuItem> chart = menus::ChartContextMenu();
    ASSERT_EQ(chart[0].text, "New Trace");
    EXPECT_EQ(Ids(chart[0].items), (std::vector<CommandId>{32901, 32902}));
    // Gathers the ids of the top level and of one level of submenus, so a command is found
    // wherever it sits.
    std::vector<CommandId> all;
    for (const MenuItem& item : chart) {
        all.push_back(item.id);
        for (const MenuItem& inner : item.items)
            all.push_back(inner.id);
    }
    EXPECT_EQ(std::count(all.begin(), all.end(), 32971), 0);
    // Exactly one also rules out a command offered both at the top level and in a submenu.
    EXPECT_EQ(std::count(all.begin(), all.end(), 32989), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), 32990), 1);
}

} // namespace
