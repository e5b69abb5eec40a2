#pragma once
// The texts a rectangular chart writes around its grid for the active trace: the y labels
// in one SI-prefixed unit (the larger of the units the two limits would choose), the x
// limits and step, and the top-left header with the format name and the y step per division.

#include <string>
#include <vector>

class CDisplayFormat;

struct AxisTexts {
    std::string yUnit;                // the prefixed unit every y label is written in
    std::vector<std::string> yLabels; // from the bottom division up; log axes: ends only
    std::string xMin, xMax, xStep;    // xStep empty on a logarithmic x axis
    std::wstring topLeft;
};

// formatName: the header's name of the format; the framework's long name when left out.
AxisTexts BuildAxisTexts(int plotFormat, const CDisplayFormat& format, int yDivisions);
AxisTexts BuildAxisTexts(const std::wstring& formatName, const CDisplayFormat& format,
                         int yDivisions);
// Polar and Smith charts: the format name and the y maximum per division.
std::string CircleHeaderText(int plotFormat, const CDisplayFormat& format);
std::wstring CircleHeaderText(const std::wstring& formatName, const CDisplayFormat& format);
