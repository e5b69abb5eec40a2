#pragma once
// One marker readout: four texts (marker name, stimulus, value, second value) in one row
// when the column is wide enough, in a two- or three-row block when it is not, and only the
// marker name when even that does not fit.

#include "chart/view/Label.h"

#include <array>
#include <string>

class CMarkerReadoutLabel : public CLabel {
public:
    // The program-wide sample texts of the readout column.
    static constexpr const char* kNameSample = "DDD:";
    static constexpr const char* kValueSample = "DDD.DD DDD";

    CMarkerReadoutLabel(std::wstring text1, std::string text2, std::string text3, std::string text4,
                        std::int32_t colour);

    TextSize CalcSize(int width, int height, const QFont& font) override;
    void Draw(QPainter& painter, const QFont& font) override;

    int GetMode() const { return mode; }
    const std::wstring& GetText1() const { return text1; }
    const std::string& GetText2() const { return text2; }
    const std::string& GetText3() const { return text3; }
    const std::string& GetText4() const { return text4; }
    // The text rectangles relative to the label's top-left corner.
    const std::array<PixelRect, 4>& GetTextRects() const { return rects; }

private:
    std::wstring text1;
    std::string text2, text3, text4;
    int mode = 1;
    std::array<PixelRect, 4> rects{};
};

// The readout column's width: "DDD:" and twice "DDD.DD DDD" in the font.
int MarkerReadoutColumnWidth(const QFont& font);
