/*
 * Judges whether a peak search fits the time a sweep can resolve before its transform repeats. The
 * refusal takes the period from the frequency step, compares it with the search's farther edge,
 * and on a misfit works out the point count to report. A sweep without a usable period is not
 * refused.
 */
#include "methods/arch/channel/GateReach.h"

#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>

namespace velloran::arch {
namespace {

double Span(const CFreqList& f) {
    return f[f.GetSize() - 1] - f[0];
}

} // namespace

std::optional<double> AliasFreeSpanNs(const CFreqList& frequencies) {
    const int n = frequencies.GetSize();
    // The negated comparison also turns away a NaN span, and a zero span never becomes a divisor
    // below.
    if (n < 2 || !(std::abs(Span(frequencies)) > 0.0))
        return std::nullopt;
    const double df = std::abs(Span(frequencies)) / double(n - 1);
    // A logarithmic sweep has no single step; the analyzer transforms linear sweeps only.
    const double first = std::abs(frequencies[1] - frequencies[0]);
    if (std::abs(first - df) > 1e-6 * df)
        return std::nullopt;
    // For example, 201 points over 2 GHz lie 10 MHz apart and give 100 ns.
    return 1e9 / df;
}

int PointsReaching(const CFreqList& frequencies, double searchStopNs) {
    // Over 2 GHz, 150 ns takes 300 steps, so 301 points. The small subtraction keeps rounding
    // noise from adding a point.
    const double steps = std::abs(Span(frequencies)) * searchStopNs * 1e-9;
    return static_cast<int>(std::ceil(steps - 1e-9)) + 1;
}

std::string SearchBeyondSpanRefusal(const CFreqList& frequencies, double searchStartNs,
                                    double searchStopNs) {
    const std::optional<double> span = AliasFreeSpanNs(frequencies);
    // The start may be negative, so the edge farther from zero decides.
    const double reach = std::max(std::abs(searchStartNs), std::abs(searchStopNs));
    if (!span || reach <= *span)
        return {};
    const int n = frequencies.GetSize();
    const double lo = std::min(frequencies[0], frequencies[n - 1]);
    const double hi = std::max(frequencies[0], frequencies[n - 1]);
    const int needed = PointsReaching(frequencies, reach);
    return text::Sprintf(
        "The time-domain search reaches %.4g ns, beyond this sweep's alias-free span of %.3g ns "
        "(%d points from %.6g to %.6g GHz): the analyzer's time domain repeats every %.3g ns, so "
        "the search may find another response's alias and the gate keep one beside the echo. A "
        "search up to %.4g ns needs at least %d points from %.6g to %.6g GHz (points at most "
        "%.4g MHz apart). The calibration is not made over this sweep: set the channel's sweep in "
        "Measure > \"Define Measurement...\" (\"Set Frequency\"), then calibrate again.",
        reach, *span, n, lo * 1e-9, hi * 1e-9, *span, reach, needed, lo * 1e-9, hi * 1e-9,
        1e3 / reach);
}

} // namespace velloran::arch
