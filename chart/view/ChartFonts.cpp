/*
 * Turns font records into Qt fonts and measures text with them, so that layout and drawing can use
 * the same fonts.
 */
#include "chart/view/ChartFonts.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>

QFont MakeChartFont(const ChartFontRecord& r) {
    QFont f(QString::fromStdString(r.faceName));
    const int tenths = std::abs(r.height);
    // Tenths of a point to pixels, 720 tenths being an inch: 110 becomes 110 * 96 / 720 = 14.67,
    // rounded to 15. The minimum of 1 is there because Qt rejects a pixel size of 0.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(tenths * kChartDpi / 720.0))));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(r.weight / 1, 100, 900)));
    f.setItalic(r.italic);
    f.setUnderline(r.underline);
    f.setStrikeOut(r.strikeOut);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont ChartFont(std::string_view key) {
    if (const ChartFontRecord* r = GetFontMgr().Get(std::string(key)))
        return MakeChartFont(*r);
    ChartFontRecord fallback;
    fallback.height = 110;
    fallback.faceName = "Arial";
    return MakeChartFont(fallback);
}

QFont ArialOfPixelHeight(int pixels) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, pixels));
    f.setWeight(QFont::Normal);
    return f;
}

TextSize CQtTextMetrics::Measure(std::string_view fontKey, std::string_view text) const {
    const QFontMetrics m(ChartFont(fontKey));
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The height is the font's line height, the same for any text, even an empty one.
    return {m.horizontalAdvance(s), m.height()};
}
