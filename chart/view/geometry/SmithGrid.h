#pragma once
// The lines of a Smith chart's grid in chart units (reflection coefficient plane), for the
// scale's x maximum s. Three regimes: below 0.01 a mesh of chords; 0.01 to 1 the
// constant-resistance and constant-reactance circles seen through a zoomed window; above 1
// the circles of a zoomed-out chart. The outer circle of radius s comes last and is drawn
// without the circle clip.

#include <vector>

struct SmithPrimitive {
    enum Kind { Circle, Line } kind = Circle;
    // Circle: centre (x1, y1) and radius r. Line: (x1, y1) to (x2, y2).
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = 0;
    bool unclipped = false;
};

std::vector<SmithPrimitive> SmithGridLines(double s);
