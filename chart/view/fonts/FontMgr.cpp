/*
 * Keeps the chart fonts as records in a map under text keys and hands out pointers to them. The
 * constructor fills in the starting entries through SetFont, which also replaces records later,
 * and Get looks a key up. Callers of GetFontMgr share one registry, so a record changed through a
 * returned pointer is changed for later lookups too.
 */
#include "chart/view/fonts/FontMgr.h"

CFontMgr::CFontMgr() {
    const struct {
        const char* key;
        int height;
    } defaults[] = {{"TitleFont", 240},          {"DefaultTitleFont", 240},
                    {"SubtitleFont", 180},       {"DefaultSubtitleFont", 180},
                    {"TraceNameFont", 120},      {"DefaultTraceNameFont", 120},
                    {"MarkerReadoutFont", 110},  {"DefaultMarkerReadoutFont", 110},
                    {"GridFont", 110},           {"DefaultGridFont", 110},
                    {"LimitIndicatorFont", 240}, {"DefaultLimitIndicatorFont", 240}};
    for (const auto& d : defaults)
        SetFont(d.key, d.height, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 32, "Arial");
}

void CFontMgr::SetFont(const std::string& key, int height, int width, int escapement,
                       int orientation, int weight, bool italic, bool underline, bool strikeOut,
                       int charSet, int outPrecision, int clipPrecision, int quality,
                       int pitchAndFamily, const std::string& faceName) {
    ChartFontRecord r;
    r.height = height;
    r.width = width;
    r.escapement = escapement;
    r.orientation = orientation;
    r.weight = weight;
    r.italic = italic;
    r.underline = underline;
    r.strikeOut = strikeOut;
    r.charSet = charSet;
    r.outPrecision = outPrecision;
    r.clipPrecision = clipPrecision;
    r.quality = quality;
    r.pitchAndFamily = pitchAndFamily;
    // A face name field holds 31 characters and its terminator.
    r.faceName = faceName.substr(0, 31);
    // Overwrites an existing record in place. A map does not move its entries, so pointers handed
    // out earlier stay valid and show the new values.
    m_fonts[key] = r;
}

ChartFontRecord* CFontMgr::Get(const std::string& key) {
    // Uses find because the index operator would add an empty record for an unknown key.
    auto it = m_fonts.find(key);
    return it == m_fonts.end() ? nullptr : &it->second;
}

const ChartFontRecord* CFontMgr::Get(const std::string& key) const {
    auto it = m_fonts.find(key);
    return it == m_fonts.end() ? nullptr : &it->second;
}

CFontMgr& GetFontMgr() {
    static CFontMgr registry;
    return registry;
}
