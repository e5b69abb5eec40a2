#pragma once
// How the chart layout measures its texts. The Qt implementation measures with the chart
// font registry's fonts on the device being drawn; tests give fixed sizes so that the layout
// rectangles can be pinned without a display.

#include <string_view>

struct TextSize {
    int width = 0;
    int height = 0;
    constexpr bool operator==(const TextSize&) const = default;
};

class ITextMetrics {
public:
    virtual ~ITextMetrics() = default;
    // Size of one line of text in the font the registry holds under fontKey ("TitleFont",
    // "GridFont", ...), device pixels.
    virtual TextSize Measure(std::string_view fontKey, std::string_view text) const = 0;
};
