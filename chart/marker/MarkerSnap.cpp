/*
 * Moves a position onto a list of measured frequencies, or limits it to their span. The searches
 * are binary, so the list must ascend; an unsorted one gives wrong neighbours without any error.
 */
#include "chart/marker/MarkerSnap.h"

#include <algorithm>
#include <cmath>

double NearestFrequency(const std::vector<double>& f, double position) {
    if (f.empty() || !std::isfinite(position))
        return position;
    const auto above = std::lower_bound(f.begin(), f.end(), position);
    // Both end checks must precede the reads below, which need a neighbour on each side.
    if (above == f.begin())
        return f.front();
    if (above == f.end())
        return f.back();
    const double hi = *above;
    const double lo = *(above - 1);
    // With 100 and 200 around 150 both distances are 50, and <= picks 100.
    return position - lo <= hi - position ? lo : hi;
}

double NextFrequencyAbove(const std::vector<double>& f, double x) {
    if (!std::isfinite(x))
        return x;
    // upper_bound passes over an entry equal to x, so from 2 in {1, 2, 3} the step reaches 3.
    const auto it = std::upper_bound(f.begin(), f.end(), x);
    return it != f.end() ? *it : x;
}

double NextFrequencyBelow(const std::vector<double>& f, double x) {
    if (!std::isfinite(x))
        return x;
    // lower_bound stops at an entry equal to x, so the one before it is strictly lower.
    const auto it = std::lower_bound(f.begin(), f.end(), x);
    return it != f.begin() ? *(it - 1) : x;
}

double SnapByDirection(const std::vector<double>& f, double stimulus, double dx, double current) {
    if (dx > 0)
        return NextFrequencyAbove(f, stimulus);
    if (dx < 0)
        return NextFrequencyBelow(f, stimulus);
    return current;
}

double ClampToFrequencies(const std::vector<double>& f, double x) {
    if (f.empty())
        return x;
    if (x < f.front())
        return f.front();
    if (x > f.back())
        return f.back();
    // Not-a-number fails both comparisons and comes back unchanged.
    return x;
}
