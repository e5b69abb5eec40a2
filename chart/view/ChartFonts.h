#pragma once
// Qt fonts from the chart font registry's records, and the layout's text metrics measured
// with them. Heights in tenths of a point become pixels at 96 dots per inch, the resolution
// the charts are laid out for on screen and in their 1366 x 768 images.

#include "chart/view/fonts/FontMgr.h"
#include "chart/view/geometry/TextMetrics.h"

#include <QColor>
#include <QFont>
#include <cstdint>
#include <string_view>

inline constexpr int kChartDpi = 96;

QFont MakeChartFont(const ChartFontRecord& record);
// The registry's font for the key; Arial 11 points when the key is missing.
QFont ChartFont(std::string_view key);
// Arial of a height in pixels, weight 400 (marker glyph labels, polar and Smith headers).
QFont ArialOfPixelHeight(int pixels);

// 0x00BBGGRR colour references of the chart model.
inline QColor ToQColor(std::int32_t ref) {
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

class CQtTextMetrics : public ITextMetrics {
public:
    TextSize Measure(std::string_view fontKey, std::string_view text) const override;
};
