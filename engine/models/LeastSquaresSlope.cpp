/*
 * Computes a straight-line slope in two passes, first the means and then the sums of products
 * about them.
 */
#include "engine/models/LeastSquaresSlope.h"

#include <limits>

namespace velloran::engine {

double LeastSquaresSlope(const double* x, const double* y, int count) {
    // Returning here also keeps a zero count from dividing the means.
    if (count < 2) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double meanX = 0.0;
    double meanY = 0.0;
    for (int i = 0; i < count; ++i) {
        meanX += x[i];
        meanY += y[i];
    }
    meanX /= count;
    meanY /= count;
    double sxy = 0.0;
    double sxx = 0.0;
    for (int i = 0; i < count; ++i) {
        sxy += (x[i] - meanX) * (y[i] - meanY);
        sxx += (x[i] - meanX) * (x[i] - meanX);
    }
    if (sxx == 0.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Points (0, 1), (1, 3) and (2, 5) give 4 / 2 = 2.
    return sxy / sxx;
}

} // namespace velloran::engine
