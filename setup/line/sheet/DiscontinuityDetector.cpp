/*
 * Locates sample resonances in a sweep and reports them as index ranges. FindOmitRanges drives the
 * steps: FindCandidates picks frequencies where e' strays from its mean, one of the two
 * expected-resonance methods predicts where resonances should lie, and MatchResonances keeps at
 * most one candidate for each prediction. The matches are then widened to ranges and merged. The
 * arrays are fixed after construction and the methods are const, so each step can be called alone
 * and in any order.
 */
#include "setup/line/sheet/DiscontinuityDetector.h"

#include "setup/line/sheet/BandTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

CDiscontinuityDetector::CDiscontinuityDetector(double cutoff, double length, double tolerance,
                                               double threshold, std::vector<double> frequencies,
                                               std::vector<CComplex> permittivity,
                                               std::vector<CComplex> permeability)
    : cutoff_(cutoff), length_(length), tolerance_(tolerance), threshold_(threshold),
      f_(std::move(frequencies)), eps_(std::move(permittivity)), mu_(std::move(permeability)) {
    // One point per frequency: a shorter array limits the points that are looked at.
    const size_t n = std::min({f_.size(), eps_.size(), mu_.size()});
    f_.resize(n);
    eps_.resize(n);
    mu_.resize(n);
}

std::vector<double> CDiscontinuityDetector::FindCandidates() const {
    std::vector<double> candidates;
    const size_t n = f_.size();
    if (n < 3) {
        return candidates;
    }
    double mean = 0.0;
    for (const CComplex& e : eps_) {
        mean += e.re;
    }
    mean /= static_cast<double>(n);
    double deviation = 0.0;
    for (const CComplex& e : eps_) {
        deviation += std::fabs(e.re - mean);
    }
    deviation /= static_cast<double>(n);
    // A perfectly flat sweep has nothing that stands out, and the ratio below would divide by
    // zero.
    if (deviation == 0.0) {
        return candidates;
    }
    // Groups do not overlap, and one or two points left over at the end are not tested as a group,
    // though they count in the mean. Take nine points with e' = 2 except 5 at indices 3 to 5: the
    // mean is 3, the deviation 12/9 = 1.33 and the middle group's 2, a ratio of 1.5. A threshold
    // of 1 makes f_[4] a candidate; a threshold of 3 gives none.
    for (size_t k = 0; k + 2 < n; k += 3) {
        const double group = (std::fabs(eps_[k].re - mean) + std::fabs(eps_[k + 1].re - mean) +
                              std::fabs(eps_[k + 2].re - mean)) /
                             3.0;
        if (group / deviation > threshold_) {
            candidates.push_back(f_[k + 1]);
        }
    }
    return candidates;
}

namespace {
// Resonances n = 1, 2, ... while they stay at or below fMax; a first one that is not a
// positive finite frequency gives none (the list would never end).
template <class Resonance> std::vector<double> Resonances(double fMax, Resonance resonance) {
    std::vector<double> out;
    const double first = resonance(1);
    if (!std::isfinite(first) || !(first > 0.0)) {
        return out;
    }
    for (int n = 1;; ++n) {
        const double f = resonance(n);
        // Written as a negation so that a NaN ends the loop too. Termination also needs a
        // resonance that grows with n, as both callers supply.
        if (!(f <= fMax)) {
            break;
        }
        out.push_back(f);
    }
    return out;
}
} // namespace

std::vector<double> CDiscontinuityDetector::ExpectedResonances(double epsEnd, double muEnd) const {
    if (f_.empty() || !(length_ > 0.0)) {
        return {};
    }
    // For 0.01 m, e' = 4 and u' = 1 this is about 7.49 GHz, so a sweep up to 18 GHz expects 7.49
    // and 14.99. A negative product makes the root NaN and a zero product makes f1 infinite;
    // Resonances returns an empty list for both.
    const double f1 = (kSpeedOfLight * 0.5 / length_) / std::sqrt(epsEnd * muEnd);
    return Resonances(f_.back(), [f1](int n) { return n * f1; });
}

std::vector<double> CDiscontinuityDetector::ExpectedWaveguideResonances(double epsEnd,
                                                                        double muEnd) const {
    if (f_.empty() || !(length_ > 0.0)) {
        return {};
    }
    const double c = kSpeedOfLight;
    // The cutoff wavelength; cutoff_ must not be 0 here, which FindOmitRanges ensures by choosing
    // the other method in that case.
    const double lc = c / cutoff_;
    const double fourL2 = 4.0 * length_ * length_;
    return Resonances(f_.back(), [=](int n) {
        const double nlc = n * lc;
        // Equal to sqrt(fc^2 + (n c / 2L)^2) / sqrt(e' u'), with fc the cutoff, so it rises with
        // n. For fc = 6.56 GHz, L = 0.01 m, e' = 4 and u' = 1 the first is about 8.18 GHz.
        return c / std::sqrt(lc * lc * fourL2 * epsEnd * muEnd / (nlc * nlc + fourL2));
    });
}

std::vector<double>
CDiscontinuityDetector::MatchResonances(const std::vector<double>& candidates,
                                        const std::vector<double>& expected) const {
    std::vector<double> matched;
    if (expected.empty()) {
        return matched;
    }
    struct Entry {
        double x;
        double distance;
    };
    // One bucket per expected resonance. Each candidate goes to its nearest one however far away
    // that is, and then each bucket yields its closest candidate: with 7.5 and 15 expected,
    // candidates 7.2, 7.6 and 14 give 7.6 and 14. The result follows the order of expected, which
    // keeps it ascending for the merge in FindOmitRanges.
    std::vector<std::vector<Entry>> buckets(expected.size());
    for (double x : candidates) {
        size_t best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (size_t j = 0; j < expected.size(); ++j) {
            const double d = std::fabs(x - expected[j]);
            if (d < bestDistance) {
                bestDistance = d;
                best = j;
            }
        }
        buckets[best].push_back({x, bestDistance});
    }
    for (const auto& bucket : buckets) {
        if (bucket.empty()) {
            continue;
        }
        // Of equal distances the earlier candidate stays.
        const Entry* best = &bucket.front();
        for (const Entry& e : bucket) {
            if (e.distance < best->distance) {
                best = &e;
            }
        }
        matched.push_back(best->x);
    }
    return matched;
}

void CDiscontinuityDetector::FindOmitRanges(std::vector<IndexRange>& ranges) const {
    ranges.clear();
    const std::vector<double> candidates = FindCandidates();
    if (candidates.empty()) {
        return;
    }
    const size_t n = f_.size();
    // A candidate implies at least three points, so front and back exist in all three arrays.
    const double epsEnd = (eps_.front().re + eps_.back().re) / 2.0;
    const double muEnd = (mu_.front().re + mu_.back().re) / 2.0;
    const std::vector<double> expected = cutoff_ == 0.0
                                             ? ExpectedResonances(epsEnd, muEnd)
                                             : ExpectedWaveguideResonances(epsEnd, muEnd);
    const std::vector<double> matched = MatchResonances(candidates, expected);
    // Half the range's width: a 4 GHz span with tolerance 0.05 gives 0.1 GHz to each side. With
    // points at 8, 9, 10, 11 and 12 GHz, a match at 10 becomes 9.9 to 10.1 and rounds outward to
    // indices 1 to 3.
    const double half = (f_.back() - f_.front()) * tolerance_ * 0.5;
    for (double x : matched) {
        const double lo = std::max(x - half, f_.front());
        const double hi = std::min(x + half, f_.back());
        // The frequencies ascend: the last point at or below lo and the first at or above hi.
        const auto above = std::upper_bound(f_.begin(), f_.end(), lo);
        const int a = above == f_.begin() ? 0 : static_cast<int>(above - f_.begin()) - 1;
        const auto from = std::lower_bound(f_.begin(), f_.end(), hi);
        const int b =
            from == f_.end() ? static_cast<int>(n) - 1 : static_cast<int>(from - f_.begin());
        // Ranges that share an index are joined, adjacent ones are not: {1,3} and {3,5} become
        // {1,5}, while {1,3} and {4,6} stay apart. Comparing with the last range is enough because
        // the matches ascend.
        if (!ranges.empty() && ranges.back().second >= a) {
            ranges.back().second = std::max(ranges.back().second, b);
        } else {
            ranges.emplace_back(a, b);
        }
    }
}
