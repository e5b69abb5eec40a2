// The label items: the limit-test indicator's texts and colours, the readout's three
// layouts, and the columns' widths from the real fonts.

#include "chart/view/ChartFonts.h"
#include "chart/view/LimitTestLabel.h"
#include "chart/view/MarkerReadoutLabel.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QFontMetrics>

namespace velloran::chart::test {
namespace {

// Any result other than 0 and 1 tried here, 7 included, reads as NA in grey. The label's own
// colour stays as given, whatever the result.
TEST(LimitTestLabel, ResultsHaveTheirTextsAndColours) {
    struct Case {
        int result;
        const char* text;
        int r, g, b;
    } const cases[] = {{0, "Pass", 0, 153, 0},
                       {1, "Fail", 220, 35, 35},
                       {2, "NA", 192, 192, 192},
                       {7, "NA", 192, 192, 192}};
    for (const Case& c : cases) {
        CLimitTestLabel label(12, true, c.result, 0x123456);
        EXPECT_EQ(label.GetTraceText(), "Tr 12: ");
        EXPECT_EQ(label.GetResultText(), c.text);
        // Colours are packed with red in the lowest byte: the green of Pass, 0, 153, 0, becomes
        // 153 << 8 = 39168.
        EXPECT_EQ(label.GetResultColour(), c.r | (c.g << 8) | (c.b << 16)) << c.result;
        EXPECT_EQ(label.GetColour(), 0x123456);
    }
}

// The width comes from sample texts, not from the label's own: trace 3 is measured as "Tr 99: "
// and the result as "Pass.". Labels of different traces and results thus line up in one column,
// whose width must equal that of a label.
TEST(LimitTestLabel, SizeIsTheMarkerTraceAndResultSamples) {
    // Font metrics need a running Qt application, so this comes before the first ChartFont.
    QtApp();
    const QFont limit = ChartFont("LimitIndicatorFont");
    const QFontMetrics name(ChartFont("DefaultTraceNameFont"));
    const QFontMetrics big(limit);
    CLimitTestLabel label(3, false, 0, 0);
    const TextSize s = label.CalcSize(500, 500, limit);
    EXPECT_EQ(s.width, name.horizontalAdvance(">") + name.horizontalAdvance("Tr 99: ") +
                           big.horizontalAdvance("Pass."));
    EXPECT_EQ(s.height, std::max(name.height(), big.height()));
    EXPECT_EQ(LimitIndicatorColumnWidth(limit), s.width);
}

// Up to w1, the width of the name sample, the label is in mode 1 and takes the width it is given.
// With room for the name and two value samples it uses one row, mode 2; in between it stacks the
// values, mode 3. A fourth text adds one more line in modes 2 and 3.
TEST(MarkerReadoutLabel, LayoutFollowsTheAvailableWidth) {
    QtApp();
    const QFont font = ChartFont("MarkerReadoutFont");
    const QFontMetrics m(font);
    const int w1 = m.horizontalAdvance("DDD:");
    const int w2 = m.horizontalAdvance("DDD.DD DDD");
    const int h = m.height();
    struct Case {
        const char* what;
        int width;
        bool fourth;
        int mode;
        TextSize size;
    } const cases[] = {
        {"narrower than the name", w1 - 1, false, 1, {w1 - 1, h}},
        {"exactly the name", w1, false, 1, {w1, h}},
        {"one row", w1 + 2 * w2 + 10, false, 2, {w1 + 2 * w2 + 10, h}},
        {"one row and a fourth text", w1 + 2 * w2 + 10, true, 2, {w1 + 2 * w2 + 10, 2 * h}},
        {"stacked", w1 + w2, false, 3, {w1 + w2, 2 * h}},
        {"stacked with a fourth text", w1 + w2, true, 3, {w1 + w2, 3 * h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMarkerReadoutLabel label(L"1:", "1.50 GHz", "-3.00 dB", c.fourth ? "2.00 Ohm" : "", 0);
        EXPECT_EQ(label.CalcSize(c.width, 100, font), c.size);
        EXPECT_EQ(label.GetMode(), c.mode);
    }
    // One row: the spare width is shared out between the texts.
    CMarkerReadoutLabel row(L"R:", "1.00 GHz", "0.00 dB", "", 0);
    // Called for its side effect: it lays out the rectangles read below. The 10 spare pixels
    // become two gaps of 5, one before each value.
    row.CalcSize(w1 + 2 * w2 + 10, 100, font);
    EXPECT_EQ(row.GetTextRects()[1].left, w1 + 5);
    EXPECT_EQ(row.GetTextRects()[2].left, w1 + 5 + w2 + 5);
    EXPECT_EQ(MarkerReadoutColumnWidth(font), w1 + 2 * w2);
}

TEST(ChartFonts, RegistryFontsAreRealFontsAtTheirSizes) {
    QtApp();
    // Without fonts every glyph is the same box.
    const QFontMetrics m(ChartFont("GridFont"));
    EXPECT_LT(m.horizontalAdvance("iiii"), m.horizontalAdvance("WWWW"));
    struct Case {
        const char* key;
        int pixels;
    } const cases[] = {{"TitleFont", 32},         {"SubtitleFont", 24}, {"TraceNameFont", 16},
                       {"MarkerReadoutFont", 15}, {"GridFont", 15},     {"LimitIndicatorFont", 32}};
    // QFont reports a pixel size of -1 when it was set in points, so this also holds the fonts to
    // sizes in pixels.
    for (const Case& c : cases)
        EXPECT_EQ(ChartFont(c.key).pixelSize(), c.pixels) << c.key;
    EXPECT_EQ(GetFontMgr().GetTitleFont()->faceName, "Arial");
    // An unknown key gives null and no substitute font, so callers of Get have to check.
    EXPECT_EQ(GetFontMgr().Get("NoSuchFont"), nullptr);
}

} // namespace
} // namespace velloran::chart::test
