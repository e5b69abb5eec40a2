// The Trace Settings dialog's working copy: sizes, the solid lock, styles and colours.

#include "chart/scale/ui/TracePaletteEditor.h"

#include <gtest/gtest.h>

namespace {

using scaleui::TracePaletteEditor;

TEST(TracePaletteEditor, StartsFromTheDefaultPaletteOnTheFirstEntry) {
    TracePaletteEditor editor;
    EXPECT_EQ(editor.Selected(), 0);
    ASSERT_EQ(editor.Entries().size(), 16u);
    EXPECT_EQ(editor.Entries(), GetDefaultPalette());
}

TEST(TracePaletteEditor, SizesStylesAndTheSolidLock) {
    TracePaletteEditor editor;
    editor.Select(3);
    // A stored width 0 shows as one pixel.
    EXPECT_EQ(editor.Entry().width, 0);
    EXPECT_EQ(editor.ShownSize(), 1);
    EXPECT_FALSE(editor.StyleLocked());
    editor.SetStyle(TracePaletteEditor::kDash);
    EXPECT_EQ(editor.Entry().style, TracePaletteEditor::kDash);
    // Size 5 makes the line solid and locks the style.
    editor.SetSize(5);
    EXPECT_EQ(editor.Entry().width, 5);
    EXPECT_EQ(editor.Entry().style, TracePaletteEditor::kSolid);
    EXPECT_TRUE(editor.StyleLocked());
    editor.SetStyle(TracePaletteEditor::kDot);
    EXPECT_EQ(editor.Entry().style, TracePaletteEditor::kSolid);
    // Back to size 1: stored as 0, unlocked, still solid.
    editor.SetSize(1);
    EXPECT_EQ(editor.Entry().width, 0);
    EXPECT_FALSE(editor.StyleLocked());
    EXPECT_EQ(editor.Entry().style, TracePaletteEditor::kSolid);
    editor.SetColour(MakeColour(1, 2, 3));
    EXPECT_EQ(editor.Entry().colour, MakeColour(1, 2, 3));
    // Only the selected entry changed.
    const CTraceAttributeArray& defaults = GetDefaultPalette();
    for (int k = 0; k < 16; ++k) {
        if (k != 3) {
            EXPECT_EQ(editor.Entries()[static_cast<std::size_t>(k)],
                      defaults[static_cast<std::size_t>(k)])
                << k;
        }
    }
    // Entries out of range are not selected.
    editor.Select(16);
    EXPECT_EQ(editor.Selected(), 3);
}

} // namespace
