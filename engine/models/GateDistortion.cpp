/*
 * Flags the points of a gated trace whose reading the gate itself distorts. GateDistortedPoints
 * first settles the gates that need no reading: a very long one marks nothing, and one that
 * GateNarrowerThanWindow finds too short marks every point. Otherwise it takes the magnitudes,
 * lets LargestWithin find the largest around each point, and marks points close to a band edge or
 * far below their neighbourhood.
 */
#include "engine/models/GateDistortion.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace velloran::engine {
namespace {

bool Monotonic(const CFreqList& f, int n) {
    bool up = true, down = true;
    for (int i = 1; i < n; ++i) {
        up = up && f[i] >= f[i - 1];
        down = down && f[i] <= f[i - 1];
    }
    return up || down;
}

// The largest size within half width of each point's frequency. A monotonic sweep's neighbours
// are one run of indices that moves along with the point: a sliding maximum, linear in n.
std::vector<double> LargestWithin(const std::vector<double>& size, const CFreqList& f, int n,
                                  double half) {
    std::vector<double> largest(static_cast<std::size_t>(n), 0.0);
    const auto near = [&](int j, int i) { return std::abs(f[j] - f[i]) <= half; };
    if (!Monotonic(f, n)) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (near(j, i))
                    largest[static_cast<std::size_t>(i)] = std::max(
                        largest[static_cast<std::size_t>(i)], size[static_cast<std::size_t>(j)]);
        return largest;
    }
    std::deque<int> window; // indices, their sizes falling
    int next = 0;
    for (int i = 0; i < n; ++i) {
        // Taking next up to i puts the point itself in the window before the front is read. An
        // entry drops out at the back only for a later one at least as large, which on a monotonic
        // sweep is no farther from i, so the trimming below stops before the window is empty.
        for (; next < n && (next <= i || near(next, i)); ++next) {
            while (!window.empty() && size[static_cast<std::size_t>(window.back())] <=
                                          size[static_cast<std::size_t>(next)])
                window.pop_back();
            window.push_back(next);
        }
        while (!near(window.front(), i))
            window.pop_front();
        largest[static_cast<std::size_t>(i)] = size[static_cast<std::size_t>(window.front())];
    }
    return largest;
}

} // namespace

bool GateNarrowerThanWindow(const CFreqList& frequencies, int n, double gateSpanNs) {
    n = std::min(n, frequencies.GetSize());
    if (n < 2 || !(gateSpanNs > 0.0))
        return false;
    const double band = std::abs(frequencies[n - 1] - frequencies[0]);
    return gateSpanNs * 1e-9 * band < kMainLobeTimesBand;
}

std::vector<bool> GateDistortedPoints(const CData& r, const CFreqList& frequencies,
                                      double gateSpanNs, double edgeWidthTimesSpan) {
    const int n = std::min(r.GetSize(), frequencies.GetSize());
    std::vector<bool> marked(static_cast<std::size_t>(std::max(n, 0)), false);
    if (n < 2 || !(gateSpanNs > 0.0))
        return marked;
    const double lo = std::min(frequencies[0], frequencies[n - 1]);
    const double hi = std::max(frequencies[0], frequencies[n - 1]);
    const double span = gateSpanNs * 1e-9;
    // The time period is (n - 1) / (hi - lo), so this asks for a span of two periods. With 201
    // points over 10 GHz the period is 20 ns, and a 50 ns gate gives 500 against 400. The test
    // must precede the narrow-gate one: at two or three points a gate can meet both, and passing
    // whole wins.
    if (span * (hi - lo) >= 2.0 * (n - 1))
        return marked;
    if (GateNarrowerThanWindow(frequencies, n, gateSpanNs)) {
        marked.assign(marked.size(), true);
        return marked;
    }
    // A 5 ns gate gives an edge of 240 MHz at the default factor 1.2, and a kernel of 200 MHz.
    const double edge = edgeWidthTimesSpan / span; // Hz
    const double kernel = 1.0 / span;               // Hz, the kernel's half width
    std::vector<double> size(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        size[static_cast<std::size_t>(i)] = CComplex::Abs(r[i]);
    const std::vector<double> around = LargestWithin(size, frequencies, n, kernel);
    for (int i = 0; i < n; ++i) {
        const double f = frequencies[i];
        const auto k = static_cast<std::size_t>(i);
        // The neighbourhood includes the point itself, so where all readings around are zero the
        // strict comparison marks no dip.
        marked[k] = f - lo < edge || hi - f < edge || size[k] < kDipBelowNeighbourhood * around[k];
    }
    return marked;
}

} // namespace velloran::engine
