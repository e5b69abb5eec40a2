/*
 * Judges solved materials by their gain and picks the phase offset that leaves none. PassiveOffset
 * tries offsets through gainAt, which solves the sweep anew and counts its GainPoints, so the last
 * call decides which solution the caller is left with. ReflectionStartHolds is a separate test on
 * the solved mu.
 */
#include "engine/models/PassiveBranch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran::engine {

int GainPoints(const CData& eps, const CData& mu, int count) {
    const int n = std::min({count, eps.GetSize(), mu.GetSize()});
    int gains = 0;
    for (int i = 0; i < n; ++i) {
        if (!IsUnsolvedMark(eps[i]) && (Gains(eps[i]) || Gains(mu[i]))) {
            ++gains;
        }
    }
    return gains;
}

bool ReflectionStartHolds(const Material& material, int count) {
    const int n =
        std::min({count, material.permittivity.GetSize(), material.permeability.GetSize()});
    for (int i = 0; i < n; ++i) {
        const CComplex mu = material.permeability[i];
        if (!IsUnsolvedMark(mu) && std::isfinite(mu.re) && std::isfinite(mu.im)) {
            // The distance includes the loss: 1.04 with u'' 0.04 is 0.057 away and fails.
            return CComplex::Abs(CComplex::Sub(mu, CComplex(1.0, 0.0))) <= 0.05;
        }
    }
    return true; // nothing solved to bear it out, nothing shown
}

double PassiveOffset(double unit, int reach, bool unique,
                     const std::function<int(double)>& gainAt) {
    if (gainAt(0.0) == 0) {
        if (unique && (gainAt(-unit) == 0 || gainAt(unit) == 0)) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        // With unique, the sweep was last solved at a neighbour, so it is solved again at 0.
        gainAt(0.0);
        return 0.0;
    }
    double passive = 0.0;
    int found = 0;
    for (int k = 1; k <= reach; ++k) {
        for (const double offset : {-k * unit, k * unit}) {
            if (gainAt(offset) == 0) {
                passive = offset;
                ++found;
            }
        }
    }
    if (found > 1) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The loop ends on +reach * unit, whichever offset was passive; with none found this returns
    // the sweep to 0.
    gainAt(passive);
    return passive;
}

} // namespace velloran::engine
