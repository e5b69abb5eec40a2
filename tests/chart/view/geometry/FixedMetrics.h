#pragma once
// Text sizes without fonts: every character is 7 pixels wide; each font key has one height.

#include "chart/view/geometry/TextMetrics.h"

#include <map>
#include <string>

class CFixedMetrics : public ITextMetrics {
public:
    int charWidth = 7;
    std::map<std::string, int, std::less<>> heights{
        {"TitleFont", 30}, {"SubtitleFont", 20}, {"GridFont", 14}};

    TextSize Measure(std::string_view key, std::string_view text) const override {
        auto it = heights.find(key);
        return {charWidth * static_cast<int>(text.size()), it == heights.end() ? 10 : it->second};
    }
};
