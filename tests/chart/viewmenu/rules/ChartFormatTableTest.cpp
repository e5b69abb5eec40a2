// The format commands by data kind and their enable and check rule.

#include "chart/viewmenu/ChartFormatTable.h"

#include <gtest/gtest.h>

namespace {

using namespace chartmenu;

// Holds the format table against a second copy written out here, so a changed identifier, label or
// order is noticed. One test walks the copy beside FormatRows and looks each row up by its three
// identifiers; another asks for the visibility of each main identifier's button. The enable rule
// and the separate New Trace identifiers have tables of their own. Rows are compared by position,
// so the copy must keep the order of the real table.
struct Ids {
    int format;
    // One format has three commands: the main menu and tool bar, the trace's own menu, and Format
    // All.
    CommandId main, trace, all;
    // 1 stands for material formats, 2 for S-parameter formats.
    int kind;
    // The escapes are UTF-8 bytes for the Greek letters epsilon and mu; the ampersand marks the
    // menu's access key.
    const char* text;
};

// The identifiers as the menus and the tool bar name them, in menu order.
const Ids kExpected[] = {
    {1, 32952, 33007, 33126, 1, "&\xce\xb5'"},
    {2, 32953, 33015, 33127, 1, "&\xce\xb5''"},
    {3, 32954, 33016, 33129, 1, "&Loss Tangent \xce\xb5"},
    {4, 32955, 33017, 33130, 1, "&Cole - Cole \xce\xb5"},
    {5, 32956, 33018, 33131, 1, "&\xce\xbc'"},
    {6, 32957, 33019, 33132, 1, "&\xce\xbc''"},
    {7, 32968, 33020, 33133, 1, "&Loss Tangent \xce\xbc"},
    {8, 32959, 33021, 33134, 1, "&Cole - Cole \xce\xbc"},
    {9, 33143, 33154, 33164, 2, "&Log Mag"},
    {10, 33144, 33155, 33165, 2, "&Linear Mag"},
    {11, 33145, 33156, 33166, 2, "&Phase"},
    {12, 33146, 33157, 33167, 2, "&Phase Unwrapped"},
    {15, 33147, 33158, 33168, 2, "&Group Delay"},
    {14, 33148, 33159, 33169, 2, "&Smith Chart"},
    {13, 33149, 33160, 33170, 2, "&Polar"},
    {17, 33153, 33161, 33171, 2, "&Real"},
    {18, 33151, 33162, 33172, 2, "&Imaginary"},
    {16, 33152, 33163, 33173, 2, "&SWR"},
};

TEST(ChartFormatTable, EveryRowFoundByEachOfItsIdentifiers) {
    // Must stop on a mismatch, because the loop uses the same index in both tables.
    ASSERT_EQ(FormatRows().size(), std::size(kExpected));
    for (std::size_t k = 0; k < std::size(kExpected); ++k) {
        const Ids& e = kExpected[k];
        SCOPED_TRACE(e.format);
        const FormatRow& row = FormatRows()[k];
        EXPECT_EQ(row.format, e.format);
        EXPECT_EQ(row.kind, e.kind);
        EXPECT_STREQ(row.text, e.text);
        // Each lookup is checked for null before the row it found is read.
        ASSERT_NE(FindByMainId(e.main), nullptr);
        EXPECT_EQ(FindByMainId(e.main)->format, e.format);
        ASSERT_NE(FindByTraceId(e.trace), nullptr);
        EXPECT_EQ(FindByTraceId(e.trace)->format, e.format);
        ASSERT_NE(FindByFormatAllId(e.all), nullptr);
        EXPECT_EQ(FindByFormatAllId(e.all)->format, e.format);
    }
    // The gaps between the identifiers are no formats.
    for (CommandId id : {32958u, 32960u, 33008u, 33128u, 33150u})
        EXPECT_TRUE(FindByMainId(id) == nullptr && FindByTraceId(id) == nullptr &&
                    FindByFormatAllId(id) == nullptr)
            << id;
    // 8 and 10 make up the 18 rows, so no row has a third kind.
    EXPECT_EQ(RowsOfKind(1).size(), 8u);
    EXPECT_EQ(RowsOfKind(2).size(), 10u);
}

TEST(ChartFormatTable, FormatCommandStateFollowsTheActiveTrace) {
    struct Case {
        const char* name;
        ActiveTraceState state;
        // The kind and format of the menu item being asked about, as opposed to those of the
        // active trace in the state.
        int k, f;
        bool enabled, checked;
    };
    // The state lists operator mode, chart present, trace present, then the trace's kind and
    // format. An item is enabled when its kind matches the trace, and checked when the format
    // matches as well: 3 against 3 is checked, 4 against 3 is only enabled.
    const Case cases[] = {
        {"operator mode locks every format", {true, true, true, 1, 1}, 1, 1, false, false},
        {"no chart", {false, false, false, 0, 0}, 1, 1, false, false},
        {"chart without trace", {false, true, false, 0, 0}, 1, 1, false, false},
        {"material trace, its format", {false, true, true, 1, 3}, 1, 3, true, true},
        {"material trace, other material format", {false, true, true, 1, 3}, 1, 4, true, false},
        {"material trace, S-parameter format", {false, true, true, 1, 3}, 2, 9, false, false},
        {"S-parameter trace, its format", {false, true, true, 2, 14}, 2, 14, true, true},
        {"S-parameter trace, material format", {false, true, true, 2, 14}, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        const ItemState s = FormatItemState(c.state, c.k, c.f);
        EXPECT_EQ(s.enabled, c.enabled) << c.name;
        EXPECT_EQ(s.checked, c.checked) << c.name;
    }
}

TEST(ChartFormatTable, ToolBarShowsTheButtonsOfTheActiveKind) {
    for (const Ids& e : kExpected) {
        for (int kind : {0, 1, 2, 3}) {
            // Material buttons are the fallback: they show for kinds 0, 1 and 3, and only kind 2
            // swaps in the S-parameter buttons.
            const bool shown = e.kind == 2 ? kind == 2 : kind != 2;
            EXPECT_EQ(FormatButtonVisible(e.main, kind), shown) << e.main << " kind " << kind;
        }
    }
    // Buttons that are no formats stay as they are.
    EXPECT_TRUE(FormatButtonVisible(32784, 2));
    EXPECT_FALSE(IsFormatButton(32784));
}

TEST(ChartFormatTable, NewTraceEntriesGiveTheMaterialFormatsInOrder) {
    // The numbers are not continuous: the last entry jumps from 32967 to 32974, and the context
    // list skips 33002. A format therefore cannot be computed from an identifier by subtraction.
    const CommandId main[] = {32961, 32962, 32963, 32964, 32965, 32966, 32967, 32974};
    const CommandId context[] = {32998, 32999, 33000, 33001, 33003, 33004, 33005, 33006};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(NewTraceFormatOfMainId(main[k]), k + 1);
        EXPECT_EQ(NewTraceFormatOfContextId(context[k]), k + 1);
    }
    // Identifiers that are no New Trace entry give 0, which is free because formats start at 1.
    // 32968 is a real command, but it changes a format and does not create a trace.
    EXPECT_EQ(NewTraceFormatOfMainId(32968), 0);
    EXPECT_EQ(NewTraceFormatOfContextId(33002), 0);
}

} // namespace
