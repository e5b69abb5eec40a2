#pragma once
// The "Trace Settings" dialog's working copy of the sixteen default palette entries and its
// rules: the size shown for a width (0 is the thinnest line, shown as 1), a width of two or
// more forcing the solid style and locking the style choice.

#include "chart/trace/TraceAttribute.h"

namespace scaleui {

class TracePaletteEditor {
public:
    enum Style { kSolid = 0, kDash = 1, kDot = 2 };

    // The working copy from the default palette, entry 0 (shown as "Trace1") selected.
    TracePaletteEditor();
    explicit TracePaletteEditor(const CTraceAttributeArray& entries);

    void Select(int entry);
    int Selected() const { return selected; }
    const CTraceAttribute& Entry() const { return entries[static_cast<std::size_t>(selected)]; }
    const CTraceAttributeArray& Entries() const { return entries; }

    // Line size 1-10 as the slider and its "%d pixels" label show it.
    int ShownSize() const;
    // The slider released at a size: stored as the width, size 1 as 0; two or more pixels
    // force a solid line.
    void SetSize(int size);
    void SetStyle(int style);
    void SetColour(std::int32_t colour);
    // The style choice is locked (solid) while the shown size is 2 or more.
    bool StyleLocked() const { return ShownSize() >= 2; }

private:
    CTraceAttribute& Current() { return entries[static_cast<std::size_t>(selected)]; }

    CTraceAttributeArray entries;
    int selected = 0;
};

} // namespace scaleui
