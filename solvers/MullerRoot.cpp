#include "solvers/MullerRoot.h"

#include <algorithm>
#include <cmath>

MullerResult mullerRealRoot(const std::function<double(double)>& f, double guess, double relStep,
                            int maxEvaluations) {
    // Points i-2, i-1, i in the notation of the ratio form of the method.
    double x2 = 0.9 * guess, x1 = 1.1 * guess, x0 = guess;
    double f2 = f(x2), f1 = f(x1), f0 = f(x0);
    int evaluations = 3;
    double h = -0.1 * guess; // x0 - x1
    double lambda = -0.5;    // h / (x1 - x2)

    while (evaluations < maxEvaluations) {
        // The step ratio is homogeneous in the function values: scaling them together
        // keeps large determinants from overflowing in the squares below.
        const double scale = std::max({std::fabs(f2), std::fabs(f1), std::fabs(f0)});
        const bool scalable = scale > 0.0 && std::isfinite(scale);
        const double g2 = scalable ? f2 / scale : f2;
        const double g1 = scalable ? f1 / scale : f1;
        const double g0 = scalable ? f0 / scale : f0;

        const double delta = 1.0 + lambda;
        const double g = g2 * lambda * lambda - g1 * delta * delta + g0 * (lambda + delta);
        double disc = g * g - 4.0 * g0 * delta * lambda * (g2 * lambda - g1 * delta + g0);
        if (disc < 0.0)
            disc = 0.0;
        const double root = std::sqrt(disc);
        double den = std::fabs(g + root) >= std::fabs(g - root) ? g + root : g - root;
        if (den == 0.0)
            den = 1.0;
        double lambdaNew = -2.0 * g0 * delta / den;
        double hNew = lambdaNew * h;
        double xNew = x0 + hNew;
        double fNew = f(xNew);
        ++evaluations;
        if (std::fabs(hNew) < relStep * std::fabs(xNew))
            return {xNew, true, evaluations};
        while (std::fabs(fNew) >= 10.0 * std::fabs(f0) && evaluations < maxEvaluations) {
            lambdaNew *= 0.5;
            hNew *= 0.5;
            xNew -= hNew;
            fNew = f(xNew);
            ++evaluations;
            if (std::fabs(hNew) < relStep * std::fabs(xNew))
                return {xNew, true, evaluations};
        }
        x2 = x1;
        f2 = f1;
        x1 = x0;
        f1 = f0;
        x0 = xNew;
        f0 = fNew;
        h = hNew;
        lambda = lambdaNew;
    }
    return {x0, false, evaluations};
}
