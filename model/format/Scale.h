#pragma once
// Axis limits of one display format. A minimum above its maximum means "not set".
// The chart framework shares this record; it lives here because display formats own it.

class CArchive;

class CScale {
public:
    static constexpr int kSchema = 1;

    double xMin = 1.0;
    double xMax = -1.0;
    double yMin = 1.0;
    double yMax = -1.0;

    CScale() = default;
    CScale(const CScale&) = default;
    CScale& operator=(const CScale&) = default;

    // Equal ends become minimum - 1 and maximum + 1.
    void SetXRange(double minimum, double maximum);
    void SetYRange(double minimum, double maximum);

    // int32 schema 1, then x min, x max, y min, y max as doubles. Any other schema throws
    // badSchema; on any error the limits stay as they were.
    void Serialize(CArchive& ar);
};
