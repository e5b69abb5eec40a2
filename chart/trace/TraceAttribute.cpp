/*
 * Keeps one default palette for the whole program, hands out the colours of a chart's palette by
 * use count, and moves palettes to and from an archive. The default palette is a function-local
 * static that GetDefaultPalette fills on first request, so its callers need no earlier call to
 * InitDefaultTraceAttributes. TakePaletteColour and ReleasePaletteColour work as a pair on the
 * palette passed in: the first raises a use count, the second lowers it.
 */
#include "chart/trace/TraceAttribute.h"

#include "model/archive/Archive.h"

#include <algorithm>
#include <string>

void CTraceAttribute::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(paletteIndex);
        ar.WriteInt32(width);
        ar.WriteInt32(colour);
        ar.WriteInt32(style);
        ar.WriteInt32(useCount);
        return;
    }
    ar.ReadSchema({kSchema});
    // Reads into a local, in the order of the writes above, and assigns only at the end, so an
    // exception part way leaves this object unchanged.
    CTraceAttribute in;
    in.paletteIndex = ar.ReadInt32();
    in.width = ar.ReadInt32();
    in.colour = ar.ReadInt32();
    in.style = ar.ReadInt32();
    in.useCount = ar.ReadInt32();
    *this = in;
}

namespace {

CTraceAttributeArray& DefaultPalette() {
    static CTraceAttributeArray palette;
    return palette;
}

} // namespace

void InitDefaultTraceAttributes() {
    static constexpr int kRgb[kPaletteSize][3] = {
        {128, 0, 0},     {255, 128, 0}, {0, 128, 0},   {0, 0, 255},    {0, 128, 255}, {128, 8, 128},
        {128, 0, 255},   {64, 0, 0},    {128, 64, 0},  {0, 64, 0},     {0, 0, 128},   {128, 128, 0},
        {128, 128, 128}, {0, 255, 0},   {0, 128, 128}, {128, 128, 255}};
    CTraceAttributeArray& palette = DefaultPalette();
    palette.resize(kPaletteSize);
    for (int i = 0; i < kPaletteSize; ++i)
        palette[static_cast<std::size_t>(i)] =
            CTraceAttribute(i, 0, MakeColour(kRgb[i][0], kRgb[i][1], kRgb[i][2]), 0);
}

const CTraceAttributeArray& GetDefaultPalette() {
    if (DefaultPalette().empty())
        InitDefaultTraceAttributes();
    return DefaultPalette();
}

void CopyDefaultPalette(CTraceAttributeArray& out) {
    out = GetDefaultPalette();
}

void SetDefaultPalette(const CTraceAttributeArray& entries) {
    // Called for its side effect: it fills an empty palette, without which n below would be 0 and
    // nothing would be copied.
    GetDefaultPalette();
    CTraceAttributeArray& palette = DefaultPalette();
    // Given 3 entries, entries 3 to 15 keep their values; given 20, the last four are ignored.
    const std::size_t n = std::min(palette.size(), entries.size());
    std::copy_n(entries.begin(), n, palette.begin());
}

CTraceAttribute TakePaletteColour(CTraceAttributeArray& palette) {
    int best = -1;
    int fewest = 1000000;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The strict comparison keeps the lowest index among equals: counts 2, 1, 1 pick index 1.
        if (palette[i].useCount < fewest) {
            fewest = palette[i].useCount;
            best = static_cast<int>(i);
        }
    }
    if (best < 0)
        return {};
    CTraceAttribute& entry = palette[static_cast<std::size_t>(best)];
    // Counted before the copy is made, so the returned attribute carries the raised count too.
    entry.AddUse();
    return entry;
}

void ReleasePaletteColour(CTraceAttributeArray& palette, int index) {
    if (index >= 0 && index < static_cast<int>(palette.size()))
        palette[static_cast<std::size_t>(index)].ReleaseUse();
}

void SerializePalette(CArchive& ar, CTraceAttributeArray& palette) {
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(palette.size()));
        for (CTraceAttribute& entry : palette)
            entry.Serialize(ar);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    if (count < 0 || count > static_cast<std::int32_t>(palette.size()))
        throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                "palette of " + std::to_string(count) + " entries");
    // Loads everything aside first, so a damaged entry throws before the palette is touched. A
    // count of 4 then replaces entries 0 to 3 and leaves the others.
    CTraceAttributeArray loaded(static_cast<std::size_t>(count));
    for (CTraceAttribute& entry : loaded)
        entry.Serialize(ar);
    std::copy(loaded.begin(), loaded.end(), palette.begin());
}
