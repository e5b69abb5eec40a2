/*
 * Refuses a calibration whose gated plate cannot be told from the gated empty fixture. Both the
 * plate-to-empty difference and the empty fixture's level are reduced to an rms over the same
 * leading points, then compared; the message gives the two in dB.
 */
#include "methods/arch/channel/PlateContrast.h"

#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>

namespace velloran::arch {
namespace {

double Db(double level) {
    // A level of zero has no logarithm, so it reads -200 dB.
    return level > 0.0 ? 20.0 * std::log10(level) : -200.0;
}

} // namespace

double RmsDifference(const CData& a, const CData& b, int n) {
    const int m = std::min({n, a.GetSize(), b.GetSize()});
    if (m <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < m; ++i) {
        // The subtraction is complex, so equal magnitudes with different phases still count as a
        // difference.
        const double d = CComplex::Abs(CComplex::Sub(a[i], b[i]));
        sum += d * d;
    }
    return std::sqrt(sum / m);
}

double Rms(const CData& a, int n) {
    CData zeros;
    zeros.SetSize(std::min(n, a.GetSize()));
    return RmsDifference(a, zeros, n);
}

std::string PlateContrastRefusal(const CData& plate, const CData& empty, int n,
                                 std::string_view parameter, std::string_view position,
                                 double gateCentreS) {
    const double difference = RmsDifference(plate, empty, n);
    const double emptyLevel = Rms(empty, n);
    // Both limits must be exceeded: with an empty level of 0.1, a difference of 0.3 passes and
    // 0.15 is refused. A NaN difference fails the comparisons and is refused too.
    if (difference > kNothingReflected && difference > kPlateOverEmpty * emptyLevel)
        return {};
    return text::Sprintf(
        "The metal plate's gated reflection (%s, %s position) does not stand out from the "
        "empty fixture's: the plate differs from it by %.1f dB, the empty fixture reads "
        "%.1f dB. The gate at %.4g ns did not find the plate's echo: check that the plate lay "
        "in the arch and that the time-domain search window holds its echo for this sweep. The "
        "previous calibration is kept.",
        std::string(parameter), std::string(position), Db(difference), Db(emptyLevel),
        gateCentreS * 1e9);
}

} // namespace velloran::arch
