/*
 * Edits a private copy of the palette one entry at a time; the setters and ShownSize act on the
 * entry Select chose last.
 */
#include "chart/scale/ui/TracePaletteEditor.h"

#include <algorithm>

namespace scaleui {

TracePaletteEditor::TracePaletteEditor() : TracePaletteEditor(GetDefaultPalette()) {}

TracePaletteEditor::TracePaletteEditor(const CTraceAttributeArray& from) : entries(from) {
    // A short table still gives sixteen entries to edit.
    if (entries.size() < static_cast<std::size_t>(kPaletteSize)) {
        // Counting starts at the present size, so entries that were passed in keep their values,
        // and a longer table is not cut.
        for (int k = static_cast<int>(entries.size()); k < kPaletteSize; ++k)
            entries.emplace_back(k, 0, 0, kSolid);
    }
}

void TracePaletteEditor::Select(int entry) {
    // An index out of range leaves the selection as it was, which keeps the unchecked subscripts
    // in Entry and Current valid.
    if (entry >= 0 && entry < static_cast<int>(entries.size()))
        selected = entry;
}

int TracePaletteEditor::ShownSize() const {
    return std::clamp(Entry().width, 1, 10);
}

void TracePaletteEditor::SetSize(int size) {
    size = std::clamp(size, 1, 10);
    Current().width = size == 1 ? 0 : size;
    if (size >= 2)
        Current().style = kSolid;
}

void TracePaletteEditor::SetStyle(int style) {
    if (StyleLocked() || style < kSolid || style > kDot)
        return;
    Current().style = style;
}

void TracePaletteEditor::SetColour(std::int32_t colour) {
    Current().colour = colour;
}

} // namespace scaleui
