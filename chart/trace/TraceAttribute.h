#pragma once
// The pen of a trace together with its place in a chart's palette of sixteen colours.

#include <cstdint>
#include <vector>

class CArchive;

class CTraceAttribute {
public:
    static constexpr int kSchema = 1;

    CTraceAttribute() = default;
    CTraceAttribute(int index, int width, std::int32_t colour, int style)
        : paletteIndex(index), width(width), colour(colour), style(style) {}
    virtual ~CTraceAttribute() = default;
    CTraceAttribute(const CTraceAttribute&) = default;
    CTraceAttribute& operator=(const CTraceAttribute&) = default;

    void AddUse() { ++useCount; }
    void ReleaseUse() {
        if (useCount > 0)
            --useCount;
    }

    // int32 schema 1, then index, width, colour, style and use count as int32. Any other
    // schema throws badSchema; a failed load leaves the attribute as it was.
    void Serialize(CArchive& ar);

    bool operator==(const CTraceAttribute& o) const {
        return paletteIndex == o.paletteIndex && width == o.width && colour == o.colour &&
               style == o.style && useCount == o.useCount;
    }

    int paletteIndex = -1;   // 0-15 for a palette entry
    int width = 0;           // pen width in device pixels (0 draws one pixel wide)
    std::int32_t colour = 0; // 0x00BBGGRR
    int style = 0;           // pen style, 0 solid
    int useCount = 0;        // traces of the chart using this entry
};

// 0x00BBGGRR of red, green, blue.
constexpr std::int32_t MakeColour(int r, int g, int b) {
    return static_cast<std::int32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int ColourRed(std::int32_t c) {
    return c & 0xFF;
}
constexpr int ColourGreen(std::int32_t c) {
    return (c >> 8) & 0xFF;
}
constexpr int ColourBlue(std::int32_t c) {
    return (c >> 16) & 0xFF;
}

using CTraceAttributeArray = std::vector<CTraceAttribute>;

inline constexpr int kPaletteSize = 16;

// The default palette: sixteen entries, width 0, style 0, use count 0.
void InitDefaultTraceAttributes();
const CTraceAttributeArray& GetDefaultPalette();
void CopyDefaultPalette(CTraceAttributeArray& out);
// Copies as many leading entries as the default palette holds.
void SetDefaultPalette(const CTraceAttributeArray& entries);

// A chart's palette operations, on the palette itself.
// The entry with the smallest use count (lowest index among equals) gets one more use and a
// copy of it is returned; an empty palette gives a default attribute.
CTraceAttribute TakePaletteColour(CTraceAttributeArray& palette);
// ReleaseUse on that entry; an index outside the palette is ignored.
void ReleasePaletteColour(CTraceAttributeArray& palette, int index);

// A chart's stored palette: int32 entry count, then each entry's record. Loading copies the
// entries over the palette's first ones; a count above the palette's size (16) or below 0,
// or a damaged entry, throws the archive error and leaves the palette as it was.
void SerializePalette(CArchive& ar, CTraceAttributeArray& palette);
