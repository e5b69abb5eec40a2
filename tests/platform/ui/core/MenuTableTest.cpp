#include "platform/ui/core/MenuTable.h"

#include <gtest/gtest.h>

namespace {

using velloran::ui::Item;
using velloran::ui::MenuItem;
using velloran::ui::MenuTable;
using velloran::ui::Popup;
using velloran::ui::Separator;

MenuTable Sample() {
    return MenuTable{
        Popup("&File", {Item(57601, "&Open Setup File...\tCtrl+O"), Separator(),
                        Item(32886, "Save User Defined File"), Item(57665, "E&xit")}),
        Popup("&Help", {Popup("Upload to Analyzer", {Item(33058, "ED11"), Item(32886, "Dup")}),
                        Item(57664, "&About...")}),
    };
}

TEST(MenuTable, TextsSplitIntoLabelAndShortcut) {
    struct Case {
        const char* text;
        const char* plain;
        const char* shortcut;
    } cases[] = {
        {"&Open Setup File...\tCtrl+O", "Open Setup File...", "Ctrl+O"},
        {"E&xit", "Exit", ""},
        {"Sample && backing", "Sample & backing", ""},
        {"Autoscale ", "Autoscale ", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const MenuItem item = Item(1, c.text);
        EXPECT_EQ(item.PlainText(), c.plain) << c.text;
        EXPECT_EQ(item.ShortcutText(), c.shortcut) << c.text;
    }
}

TEST(MenuTable, FindsRemovesAndListsCommandsDepthFirst) {
    MenuTable menu = Sample();
    EXPECT_EQ(menu.Commands(),
              (std::vector<velloran::ui::CommandId>{57601, 32886, 57665, 33058, 32886, 57664}));
    ASSERT_NE(menu.Find(33058), nullptr);
    EXPECT_EQ(menu.Find(33058)->text, "ED11");
    EXPECT_EQ(menu.Find(12345), nullptr);

    EXPECT_TRUE(menu.Remove(32886));
    EXPECT_EQ(menu.Find(32886), nullptr);
    EXPECT_FALSE(menu.Remove(32886));
    EXPECT_EQ(menu.Commands(), (std::vector<velloran::ui::CommandId>{57601, 57665, 33058, 57664}));
    // The separator stays where it was.
    EXPECT_EQ(menu.Popups()[0].items.size(), 3u);
    EXPECT_EQ(menu.Popups()[0].items[1].kind, MenuItem::Kind::Separator);
}

} // namespace
