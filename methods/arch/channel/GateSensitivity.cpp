/*
 * Decides which gated readings belong to the gate rather than to the sample. One path picks a
 * wider comparison gate, marks the points where the two gated traces disagree, and words a note
 * from the counts; the other marks readings too close to the floor under the band's strongest. The
 * functions share no state: the caller carries spans, marks and counts between them.
 */
#include "methods/arch/channel/GateSensitivity.h"

#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>

namespace velloran::arch {

double ComparisonGateSpanNs(double centreNs, double gateSpanNs, double searchStartNs,
                            double searchStopNs, double aliasFreeSpanNs) {
    if (!(gateSpanNs > 0.0))
        return 0.0;
    // Twice the distance to the nearer window edge; a centre outside the window makes it negative,
    // and the doubled gate then wins. Centre 10, gate 2 and window 5 to 20 give 10 ns; an
    // alias-free span of 8 cuts that to 7.2.
    const double inWindow = 2.0 * std::min(centreNs - searchStartNs, searchStopNs - centreNs);
    double span = std::max(inWindow, 2.0 * gateSpanNs);
    // A gate as wide as the time domain's period would keep another response's alias.
    if (aliasFreeSpanNs > 0.0)
        span = std::min(span, 0.9 * aliasFreeSpanNs);
    // With a gate of 2 ns and an alias-free span of 2.5, the capped 2.25 is under the required
    // 2.5, so the result is 0: no comparison.
    return span >= 1.25 * gateSpanNs ? span : 0.0;
}

std::vector<bool> GateSensitivePoints(const CData& narrow, const CData& wide,
                                      const CFreqList& frequencies, double gateSpanNs) {
    const int n = std::min({narrow.GetSize(), wide.GetSize(), frequencies.GetSize()});
    std::vector<bool> marked(static_cast<std::size_t>(std::max(n, 0)), false);
    if (n < 1 || !(gateSpanNs > 0.0))
        return marked;
    std::vector<double> moved(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // Magnitudes of 0.99 and 1.0 differ by 0.087 dB, just over the limit. Two zeros agree; the
        // ratio is taken only when both are positive.
        const double a = CComplex::Abs(narrow[i]), b = CComplex::Abs(wide[i]);
        // A reading one gate finds and the other does not is moved as far as can be.
        moved[static_cast<std::size_t>(i)] =
            a > 0.0 && b > 0.0 ? std::abs(20.0 * std::log10(a / b)) : (a == b ? 0.0 : 1e9);
    }
    // A gate of 2 ns reaches 250 MHz to either side of a point.
    const double reach = kSensitivityReachTimesKernel / (gateSpanNs * 1e-9); // Hz
    for (int i = 0; i < n; ++i) {
        bool distorted = false;
        // One moved neighbour within reach marks the point, even if its own difference is small.
        // Distances are compared in hertz, so the points need not be evenly spaced.
        for (int j = 0; j < n && !distorted; ++j)
            distorted = std::abs(frequencies[j] - frequencies[i]) <= reach &&
                        moved[static_cast<std::size_t>(j)] > kGateSensitivityDb;
        marked[static_cast<std::size_t>(i)] = distorted;
    }
    return marked;
}

std::vector<bool> BelowGateFloorPoints(const CData& r, int n) {
    const int m = std::max(0, std::min(n, r.GetSize()));
    std::vector<bool> marked(static_cast<std::size_t>(m), false);
    double strongest = 0.0;
    for (int i = 0; i < m; ++i)
        strongest = std::max(strongest, CComplex::Abs(r[i]));
    // A reading above the plate must not raise the threshold and mark good points with it.
    strongest = std::min(strongest, 1.0);
    // The two constants sum to -50 dB, a factor of 0.00316: a strongest reading of 0.5 marks those
    // below 0.00158.
    const double lowest = strongest * std::pow(10.0, (kGateFloorDb + kReadingAboveFloorDb) / 20.0);
    for (int i = 0; i < m; ++i) {
        const double a = CComplex::Abs(r[i]);
        marked[static_cast<std::size_t>(i)] = a > 0.0 && a < lowest;
    }
    return marked;
}

std::string NarrowGateNote(const std::vector<MovedReadings>& positions, double gateSpanNs) {
    std::string counts;
    for (const MovedReadings& p : positions) {
        if (p.moved == 0)
            continue;
        counts += (counts.empty() ? "" : "; ") +
                  text::Sprintf("%d of %d %s readings against a gate of %.4g ns", p.moved, p.judged,
                                p.position, p.comparisonSpanNs);
    }
    if (counts.empty())
        return {};
    return text::Sprintf(
        "The time-domain gate of %.4g ns is narrower than the sample's response: the same sweep "
        "gated through a wider gate about the same centre reads more than %.2f dB apart at %s. "
        "Those readings are the gate's, not the sample's, and are marked (9999) instead of "
        "shown. A wider gate keeps more of the response: set its span on the time-domain page "
        "of \"Dera Calibration...\" and calibrate again.",
        gateSpanNs, kGateSensitivityDb, counts);
}

} // namespace velloran::arch
