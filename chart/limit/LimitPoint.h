#pragma once
// One point of a limit line.

class CArchive;

struct LimitPoint {
    static constexpr int kSchema = 1;

    double stimulus = 0.0; // Hz
    double response = 0.0; // in the unit of the line's plot format
    bool connect = true;   // joined to a connected neighbour by a straight bound

    // int32 schema 1, stimulus, response (doubles), connect (one byte). Any other schema
    // throws badSchema; a failed load leaves the point as it was.
    void Serialize(CArchive& ar);

    bool operator==(const LimitPoint&) const = default;
};
