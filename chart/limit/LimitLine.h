#pragma once
// An upper ("MAX") or lower ("MIN") bound over stimulus for one plot format.

#include "chart/limit/LimitPoint.h"

#include <string>
#include <vector>

class CArchive;

struct LimitLine {
    static constexpr int kSchema = 1;

    std::string type = "MAX";
    int format = 0;                 // plot format code the line applies to
    std::vector<LimitPoint> points; // in the order entered, ascending stimulus expected

    // A type text containing "MIN" anywhere is a lower bound; anything else an upper one.
    bool IsLower() const { return type.find("MIN") != std::string::npos; }

    // int32 schema 1, type (archive string), int32 format, int32 point count, the points.
    // Any other schema, or a count that is negative or beyond the stream, throws the archive
    // error; a failed load leaves the line as it was.
    void Serialize(CArchive& ar);

    bool operator==(const LimitLine&) const = default;
};

// "MAX", "MIN"; the first is the type of a new line.
const std::vector<std::string>& BuildLimitLineTypeNames();
// The 14 format names a line can be given: "e'", "e''", "e''/e'", "u'", "u''", "u''/u'",
// "LogM", "LinM", "Phase", "PhaseU", "Delay", "SWR", "Real", "Imag".
const std::vector<std::string>& BuildLimitLineFormatNames();
// The display formats of those names, in the same order.
const std::vector<int>& BuildLimitLineFormats();
