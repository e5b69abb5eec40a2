/*
 * Solves the gated reflect-line corrections point by point and fills the gaps across the sweep.
 * SolveGrlPoint finds one port's source match from a quadratic, derives the other port's from it,
 * and then both scales. SolveGrl runs it over the points all arrays share, uses IsFinite to reject
 * failures, and puts a finite neighbour's solution in their place.
 */
#include "engine/models/GrlPoint.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {

namespace {
using C = CComplex;

bool Finite(CComplex z) {
    return std::isfinite(z.re) && std::isfinite(z.im);
}
} // namespace

GrlPoint SolveGrlPoint(CComplex e11, CComplex e22, CComplex p11, CComplex p22, CComplex ph) {
    const C ph2 = C::Mul(ph, ph);
    const C a = C::Mul(C::Mul(p22, ph2), C::Sub(p11, e11));
    const C b = C::Add(C::Sub(C::Mul(C::Mul(p11, p22), ph2), C::Mul(C::Mul(e11, p22), ph)),
                       C::Mul(C::Mul(e22, p11), ph));
    const C c = C::Mul(C::Mul(e22, p11), ph);
    const C root = C::Sqrt(C::Sub(C::Mul(b, b), C::Mul(C::Mul(C(4.0, 0.0), a), c)));
    const C twoA = C::Mul(C(2.0, 0.0), a);
    const C minusB(-b.re, -b.im);
    const C r1 = C::Div(C::Sub(minusB, root), twoA);
    const C r2 = C::Div(C::Add(minusB, root), twoA);
    // When either magnitude is NaN the comparison is false and r1 is taken, leaving it to IsFinite
    // to judge the point.
    const C x = C::Abs(r2) < C::Abs(r1) ? r2 : r1;
    const C one(1.0, 0.0);
    // The second source match depends on the root chosen for x, so a change of root changes all
    // four results.
    const C y = C::Div(C(-e11.re, -e11.im), C::Mul(ph, C::Add(C::Mul(x, C::Sub(p11, e11)), p11)));
    GrlPoint point;
    point.sourceMatch1 = x;
    point.sourceMatch2 = y;
    point.scale1 = C::Mul(C(-p11.re, -p11.im), C::Add(one, x));
    point.scale2 = C::Mul(C(-p22.re, -p22.im), C::Add(one, y));
    return point;
}

bool IsFinite(const GrlPoint& point) {
    return Finite(point.sourceMatch1) && Finite(point.sourceMatch2) && Finite(point.scale1) &&
           Finite(point.scale2);
}

GrlSolution SolveGrl(const CData& e11, const CData& e22, const CData& p11, const CData& p22,
                     const CData& phasor, int count) {
    // The outer maximum turns a negative count into an empty solution.
    const int n = std::max(0, std::min({count, e11.GetSize(), e22.GetSize(), p11.GetSize(),
                                        p22.GetSize(), phasor.GetSize()}));
    GrlSolution s;
    for (CData* a : {&s.sourceMatch1, &s.sourceMatch2, &s.scale1, &s.scale2}) {
        a->SetSize(n);
    }
    int firstFinite = -1;
    GrlPoint previous{};
    for (int i = 0; i < n; ++i) {
        GrlPoint point = SolveGrlPoint(e11[i], e22[i], p11[i], p22[i], phasor[i]);
        if (IsFinite(point)) {
            if (firstFinite < 0) {
                firstFinite = i;
            }
            previous = point;
        } else {
            ++s.unsolved;
            point = previous; // before the first finite point: filled in below
        }
        s.sourceMatch1[i] = point.sourceMatch1;
        s.sourceMatch2[i] = point.sourceMatch2;
        s.scale1[i] = point.scale1;
        s.scale2[i] = point.scale2;
    }
    s.solved = firstFinite >= 0;
    // If points 0 to 2 fail and point 3 is finite, all three copy point 3, and unsolved still
    // counts them. With no finite point the arrays keep the default placeholder, so solved must be
    // checked before they are used.
    for (int i = 0; s.solved && i < firstFinite; ++i) {
        s.sourceMatch1[i] = s.sourceMatch1[firstFinite];
        s.sourceMatch2[i] = s.sourceMatch2[firstFinite];
        s.scale1[i] = s.scale1[firstFinite];
        s.scale2[i] = s.scale2[firstFinite];
    }
    return s;
}

} // namespace velloran::engine
