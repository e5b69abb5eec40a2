/*
 * Turns complex points into plot coordinates in two passes. The first handles each point by
 * itself; the second runs only for unwrapped phase and group delay, which need neighbouring
 * angles, and overwrites the y values of the first. A count of zero or below yields empty outputs.
 */
#include "model/format/PlotValues.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr double kPi = std::numbers::pi;

double Phase(const CComplex& z) {
    return std::atan2(z.im, z.re);
}

} // namespace

void ComputePlotValues(int format, const double* f, const CComplex* v, int n,
                       std::vector<double>& x, std::vector<double>& y) {
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    x.assign(count, 0.0);
    y.assign(count, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        const CComplex z = v[i];
        x[i] = f[i];
        switch (format) {
        case 2:
        case 6:
        case 18:
            y[i] = z.im;
            break;
        case 3:
        case 7:
            y[i] = z.re == 0.0 ? 1000000.0 : z.im / z.re;
            break;
        case 4:
        case 8:
        case 13:
        case 14:
            x[i] = z.re;
            y[i] = z.im;
            break;
        case 9:
            // The floor keeps the logarithm finite: a zero magnitude gives -320 dB.
            y[i] = 20.0 * std::log10(std::max(z.Magnitude(), 1e-16));
            break;
        case 10:
            y[i] = z.Magnitude();
            break;
        case 11:
            y[i] = Phase(z) * kDegrees;
            break;
        case 16: {
            const double m = z.Magnitude();
            // Magnitude 0.5 gives 3; exactly 1 would divide by zero, so it gives infinity, and
            // above 1 the result turns negative.
            y[i] = m == 1.0 ? HUGE_VAL : (1.0 + m) / (1.0 - m);
            break;
        }
        default: // 1, 5, 17 and formats outside 1 to 18
            y[i] = z.re;
            break;
        }
    }
    if (format != 12 && format != 15)
        return;
    // Each point's angle once; both formats difference neighbouring angles.
    std::vector<double> phase(count);
    for (std::size_t i = 0; i < count; ++i)
        phase[i] = Phase(v[i]);
    if (format == 12) {
        // Full turns added so far, carried on to later points: 170 then -170 degrees is a jump of
        // -340, so 360 is added and the second point becomes 190.
        double offset = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) {
                const double d = phase[i] - phase[i - 1];
                if (d > kPi)
                    offset -= 2.0 * kPi;
                else if (d < -kPi)
                    offset += 2.0 * kPi;
            }
            y[i] = (phase[i] + offset) * kDegrees;
        }
        return;
    }
    // Delay is the negative phase slope: a change of -36 degrees over 1 MHz gives 1e-7 s. A jump
    // beyond half a turn is taken as a wrap.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        double d = phase[i + 1] - phase[i];
        if (d > kPi)
            d -= 2.0 * kPi;
        else if (d < -kPi)
            d += 2.0 * kPi;
        y[i] = -d / (2.0 * kPi * (f[i + 1] - f[i]));
    }
    if (count >= 2)
        y[count - 1] = y[count - 2];
    else if (count == 1)
        y[0] = 0.0;
}
