#include "solvers/BrentRoot.h"

#include "solvers/SolverError.h"

#include <algorithm>
#include <cmath>
#include <limits>

double brentRoot(const std::function<double(double)>& f, double xa, double xb, double fa, double fb,
                 double relTol, int maxEvaluations) {
    constexpr double macheps = std::numeric_limits<double>::epsilon();
    double a = xa, b = xb, c = xb;
    double fc = fb;
    double d = b - a, e = d;
    int evaluations = 0;
    for (;;) {
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol =
            2.0 * macheps * std::fabs(b) + 0.5 * relTol * std::max(std::fabs(b), 0.1);
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol || fb == 0.0)
            return b;
        if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
            d = e = m; // bisection
        } else {
            double p, q;
            double s = fb / fa;
            if (a == c) { // secant
                p = 2.0 * m * s;
                q = 1.0 - s;
            } else { // inverse quadratic interpolation
                const double qa = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * m * qa * (qa - r) - (b - a) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
            if (2.0 * p < 3.0 * m * q - std::fabs(tol * q) && p < std::fabs(0.5 * e * q)) {
                e = d;
                d = p / q;
            } else {
                d = e = m;
            }
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0.0 ? tol : -tol);
        if (++evaluations > maxEvaluations)
            throw SolverError("root refinement did not converge within " +
                              std::to_string(maxEvaluations) + " evaluations");
        fb = f(b);
    }
}
