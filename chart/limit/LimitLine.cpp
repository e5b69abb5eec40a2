/*
 * Stores and loads one limit line and supplies the fixed lists of type names, format names and
 * format codes. Serialize works in both directions, so the reads must keep the order of the
 * writes: schema, type, format, point count, points.
 */
#include "chart/limit/LimitLine.h"

#include "model/archive/Archive.h"

#include <string>

namespace {
// Schema, stimulus, response and connect byte.
constexpr std::uint64_t kPointBytes = 4 + 8 + 8 + 1;
} // namespace

void LimitLine::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteString(type);
        ar.WriteInt32(format);
        ar.WriteInt32(static_cast<std::int32_t>(points.size()));
        for (LimitPoint& p : points)
            p.Serialize(ar);
        return;
    }
    ar.ReadSchema({kSchema});
    // Loading fills a local line, so an exception part way leaves this object as it was.
    LimitLine in;
    in.type = ar.ReadString();
    in.format = ar.ReadInt32();
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                "limit point count " + std::to_string(count));
    // Checked before the resize, so a damaged count can't force a huge allocation. Three points
    // need 3 * 21 = 63 bytes; the 64-bit cast keeps large counts from overflowing.
    ar.RequireBytes(static_cast<std::uint64_t>(count) * kPointBytes);
    in.points.resize(static_cast<std::size_t>(count));
    for (LimitPoint& p : in.points)
        p.Serialize(ar);
    *this = std::move(in);
}

const std::vector<std::string>& BuildLimitLineTypeNames() {
    static const std::vector<std::string> names{"MAX", "MIN"};
    return names;
}

const std::vector<std::string>& BuildLimitLineFormatNames() {
    static const std::vector<std::string> names{"e'",     "e''",  "e''/e'", "u'",    "u''",
                                                "u''/u'", "LogM", "LinM",   "Phase", "PhaseU",
                                                "Delay",  "SWR",  "Real",   "Imag"};
    return names;
}

// Codes 0, 4, 8, 13 and 14 are left out.
const std::vector<int>& BuildLimitLineFormats() {
    static const std::vector<int> formats{1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 15, 16, 17, 18};
    return formats;
}
