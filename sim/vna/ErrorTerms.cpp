#include "sim/vna/ErrorTerms.h"

#include <numbers>

namespace velloran::sim {

SParameters embed(const ErrorTerms& e, const SParameters& a) {
    const cplx ds = a.s11 * a.s22 - a.s21 * a.s12;
    // Forward: source at port 1, port 2 terminated in the load match el21.
    const cplx df = 1.0 - e.es1 * a.s11 - e.el21 * a.s22 + e.es1 * e.el21 * ds;
    const cplx s11 = e.ed1 + e.er1 * (a.s11 - e.el21 * ds) / df;
    const cplx s21 = e.ex21 + e.et21 * a.s21 / df;
    // Reverse: source at port 2, port 1 terminated in el12.
    const cplx dr = 1.0 - e.es2 * a.s22 - e.el12 * a.s11 + e.es2 * e.el12 * ds;
    const cplx s22 = e.ed2 + e.er2 * (a.s22 - e.el12 * ds) / dr;
    const cplx s12 = e.ex12 + e.et12 * a.s12 / dr;
    return {s11, s21, s12, s22};
}

SParameters correctTwoPort(const ErrorTerms& e, const SParameters& m) {
    const cplx a = (m.s11 - e.ed1) / e.er1;
    const cplx b = (m.s21 - e.ex21) / e.et21;
    const cplx c = (m.s12 - e.ex12) / e.et12;
    const cplx d = (m.s22 - e.ed2) / e.er2;
    const cplx den = (1.0 + a * e.es1) * (1.0 + d * e.es2) - b * c * e.el21 * e.el12;
    return {(a * (1.0 + d * e.es2) - e.el21 * b * c) / den, b * (1.0 + d * (e.es2 - e.el21)) / den,
            c * (1.0 + a * (e.es1 - e.el12)) / den, (d * (1.0 + a * e.es1) - e.el12 * b * c) / den};
}

cplx correctOnePort(cplx raw, cplx ed, cplx er, cplx es) {
    const cplx a = (raw - ed) / er;
    return a / (1.0 + a * es);
}

cplx DelayedTerm::at(double frequency) const {
    return value * std::polar(1.0, -2.0 * std::numbers::pi * frequency * delay);
}

ErrorTerms ErrorModel::at(double f) const {
    return {ed1.at(f), es1.at(f), er1.at(f), ex21.at(f), et21.at(f), el21.at(f),
            ed2.at(f), es2.at(f), er2.at(f), ex12.at(f), et12.at(f), el12.at(f)};
}

} // namespace velloran::sim
