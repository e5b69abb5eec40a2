/*
 * Computes the suggested sample lengths over a frequency range and places markers on the resulting
 * curves. Calculate() checks the inputs in order, builds the frequency list and calls Wavelength()
 * for each entry, so the four output vectors have equal length and matching indices.
 * MarkerPosition() works on that ascending list.
 */
#include "setup/line/sheet/SampleLengthCalc.h"

#include "platform/operator/Operator.h"
#include "setup/line/sheet/BandTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace samplelength {
namespace {
SheetMessage Error(const char* text) {
    return {text, "Error", velloran::op::kOk | velloran::op::kIconStop};
}
} // namespace

double UnitFactor(const std::string& unit) {
    if (unit == "GHz") {
        return 1e9;
    }
    if (unit == "MHz") {
        return 1e6;
    }
    if (unit == "kHz") {
        return 1e3;
    }
    return 1.0;
}

int CorrectedPoints(int points) {
    return points <= 2 ? 3 : points;
}

double Wavelength(double f, double epsR, double muR, double widthM) {
    const double c = kSpeedOfLight;
    if (widthM <= 0.0) {
        return c / (std::sqrt(epsR * muR) * f);
    }
    // The ratio is the empty guide's cutoff frequency over f. For a 22.86 mm guide at 10 GHz with
    // er = ur = 1 it is 0.656, root is 0.570 and the wavelength about 39.7 mm.
    const double ratio = c / (2.0 * widthM * f);
    const double root = epsR * muR - ratio * ratio;
    if (!(root > 0.0)) {
        return std::numeric_limits<double>::quiet_NaN(); // below the filled guide's cutoff
    }
    return c / (f * std::sqrt(root));
}

std::optional<SheetMessage> Calculate(const SampleLengthInput& in, SampleLengthCurves& out) {
    // Cleared first, so a refused input leaves no curves from an earlier call.
    out = {};
    // Written as a negated compare, here and below, so that NaN is refused too.
    if (!(in.epsR > 0.0)) {
        return Error("εr estimation must be greater than zero!");
    }
    if (!(in.muR > 0.0)) {
        return Error("μr estimation must be greater than zero!");
    }
    if (!(in.start > 0.0)) {
        return Error("The start frequency must be greater than zero!");
    }
    if (!(in.stop > in.start)) {
        return Error("The start frequency must be less than the stop frequency!");
    }
    double widthM = 0.0;
    if (in.waveguide) {
        widthM = in.widthMm / 1000.0;
        if (!(widthM > 0.0)) {
            return Error("Waveguide width must be greater than zero!");
        }
    }
    // The field corrects fewer than three points before a calculation starts.
    const int n = CorrectedPoints(in.points);
    const double step = (in.stop - in.start) / n;
    for (int i = 0; i < n; ++i) {
        out.frequencies.push_back(in.start + i * step);
    }
    out.frequencies.back() = in.stop;
    for (double f : out.frequencies) {
        const double lambda = Wavelength(f, in.epsR, in.muR, widthM);
        out.half.push_back(lambda / 2.0);
        out.quarter.push_back(lambda / 4.0);
        out.twentyDegree.push_back(lambda / 18.0);
    }
    return std::nullopt;
}

double MarkerPosition(const std::vector<double>& f, double x, bool discrete) {
    if (f.empty()) {
        return x;
    }
    double p = x;
    if (discrete) {
        // Needs ascending frequencies. With 1, 2, 4 and x = 3 the neighbours are 2 and 4, and the
        // tie gives 2. Beyond either end both neighbours are the end value.
        const auto above = std::lower_bound(f.begin(), f.end(), x);
        const double upper = above == f.end() ? f.back() : *above;
        const auto atOrBelow = std::upper_bound(f.begin(), f.end(), x);
        const double lower = atOrBelow == f.begin() ? upper : *(atOrBelow - 1);
        p = (x - lower) <= (upper - x) ? lower : upper;
    }
    return std::clamp(p, f.front(), f.back());
}

} // namespace samplelength
