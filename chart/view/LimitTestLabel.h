#pragma once
// A chart's limit-test indicator for one trace: ">" for the active trace, "Tr %d: " and the
// result "Pass", "Fail" or "NA" in its own colour.

#include "chart/view/Label.h"

#include <array>
#include <string>

class CLimitTestLabel : public CLabel {
public:
    // result 0 pass, 1 fail, 2 not tested (any other value reads as not tested).
    CLimitTestLabel(int traceNumber, bool active, int result, std::int32_t traceColour);

    // Measures "Pass." in the given limit-indicator font, ">" and "Tr 99: " in the
    // registry's "DefaultTraceNameFont"; the three rectangles lie side by side.
    TextSize CalcSize(int width, int height, const QFont& font) override;
    void Draw(QPainter& painter, const QFont& font) override;

    const std::string& GetTraceText() const { return traceText; }
    const std::string& GetResultText() const { return resultText; }
    std::int32_t GetResultColour() const { return resultColour; }
    bool IsActiveTrace() const { return active; }

private:
    bool active;
    std::string markerText = ">";
    std::string traceText;
    std::string resultText;
    std::int32_t resultColour;
    std::array<PixelRect, 3> rects{};
};

// The width the limit-indicator column asks for: one label's width in the font.
int LimitIndicatorColumnWidth(const QFont& limitFont);
