/*
 * Fits n complex node values of eps, and of mu when fitPermeability is set, by trying moves and
 * keeping those that lower the misfit. Both arrays are changed in place and hold the best fit
 * found on return. The loops nest from step size through repeated sweeps and nodes down to
 * directions.
 */
#pragma once
// The fit's pattern search written out plainly from its description, every misfit through
// PolynomialFitError (the start of each sweep evaluated afresh): the reference that
// the engine's faster search must follow step for step.

#include "engine/line/Line.h"
#include "engine/models/PolynomialFit.h"

#include <cmath>
#include <vector>

namespace drivertest {

inline void PlainPatternSearch(const CLine& line, CComplex* eps, CComplex* mu,
                               const double* nodeFreqs, int n) {
    using namespace velloran::engine;
    const SlabGeometry geometry{line.holder.GetSampleThicknessM(),
                                line.holder.GetCutoffFrequencyHz(), line.sweep.frequencyList,
                                line.sweep.numPoints, line.constants};
    auto misfit = [&] {
        return PolynomialFitError(eps, mu, nodeFreqs, line.measured.s11, line.measured.s21,
                                  geometry, n, line.options.fitPermeability);
    };
    ClampNonIncreasingReal(eps, n);
    ClampNonIncreasingReal(mu, n);
    std::vector<CComplex> saved(n);
    // The clamp is handed the whole array and can shift other nodes too, so a rejected move
    // restores all n values. A tie or a NaN misfit counts as rejected.
    auto trial = [&](CComplex* nodes, int j, CComplex move, double& best) {
        saved.assign(nodes, nodes + n);
        nodes[j] = CComplex::Add(nodes[j], move);
        ClampNonIncreasingReal(nodes, n);
        const double e = misfit();
        if (e < best) {
            best = e;
        } else {
            for (int k = 0; k < n; ++k) {
                nodes[k] = saved[k];
            }
        }
    };
    double step = 1.0;
    do {
        double best = misfit();
        int sweeps = 0;
        double start;
        do {
            start = misfit();
            for (int j = 0; j < n; ++j) {
                // Moves start along plus real and advance a quarter turn at a time.
                for (double theta = 0.0; theta < 6.28318530717958; theta += 1.570796326794895) {
                    const CComplex move(step * std::cos(theta), step * std::sin(theta));
                    trial(eps, j, move, best);
                    if (line.options.fitPermeability) {
                        trial(mu, j, move, best);
                    }
                }
            }
            // A sweep that accepts nothing leaves best equal to start, which ends this step size.
            ++sweeps;
        } while (best < start && sweeps < 100);
        step = step / 10.0;
    } while (step >= 0.0001);
}

} // namespace drivertest
