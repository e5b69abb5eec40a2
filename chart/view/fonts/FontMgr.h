#pragma once
// The registry of the chart fonts: named font descriptions, each with a current and a
// "Default..." entry. Heights are in tenths of a point; every start begins with Arial at
// the sizes below. Not stored. UI thread only.

#include <map>
#include <string>

// The fields of a logical font record the charts use.
struct ChartFontRecord {
    int height = 0; // tenths of a point
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 32;
    std::string faceName; // at most 31 characters are kept
};

class CFontMgr {
public:
    // The twelve entries: TitleFont 240, SubtitleFont 180, TraceNameFont 120,
    // MarkerReadoutFont 110, GridFont 110, LimitIndicatorFont 240, each also as "Default...".
    CFontMgr();

    // The key's record, created when absent, cleared and filled.
    void SetFont(const std::string& key, int height, int width, int escapement, int orientation,
                 int weight, bool italic, bool underline, bool strikeOut, int charSet,
                 int outPrecision, int clipPrecision, int quality, int pitchAndFamily,
                 const std::string& faceName);
    // The key's record; null for a key the registry does not hold.
    ChartFontRecord* Get(const std::string& key);
    const ChartFontRecord* Get(const std::string& key) const;

    ChartFontRecord* GetTitleFont() { return Get("TitleFont"); }
    ChartFontRecord* GetDefaultTitleFont() { return Get("DefaultTitleFont"); }
    ChartFontRecord* GetSubtitleFont() { return Get("SubtitleFont"); }
    ChartFontRecord* GetDefaultSubtitleFont() { return Get("DefaultSubtitleFont"); }
    ChartFontRecord* GetTraceNameFont() { return Get("TraceNameFont"); }
    ChartFontRecord* GetDefaultTraceNameFont() { return Get("DefaultTraceNameFont"); }
    ChartFontRecord* GetMarkerReadoutFont() { return Get("MarkerReadoutFont"); }
    ChartFontRecord* GetDefaultMarkerReadoutFont() { return Get("DefaultMarkerReadoutFont"); }
    ChartFontRecord* GetGridFont() { return Get("GridFont"); }
    ChartFontRecord* GetDefaultGridFont() { return Get("DefaultGridFont"); }
    ChartFontRecord* GetLimitIndicatorFont() { return Get("LimitIndicatorFont"); }

private:
    std::map<std::string, ChartFontRecord> m_fonts;
};

// The process's registry, created on first use.
CFontMgr& GetFontMgr();
