#pragma once

#include "sim/vna/Slab.h"

#include <array>

namespace velloran::sim {

// The twelve error terms of a two-port analyzer at one frequency, named as the analyzer's
// commands name them: directivity ED, source match ES, reflection tracking ER (port 1 and
// port 2), and per direction isolation EX, transmission tracking ET, load match EL.
// Forward direction (source port 1): ed1, es1, er1, ex21, et21, el21; reverse: ed2, es2, er2,
// ex12, et12, el12.
struct ErrorTerms {
    cplx ed1{0}, es1{0}, er1{1}, ex21{0}, et21{1}, el21{0};
    cplx ed2{0}, es2{0}, er2{1}, ex12{0}, et12{1}, el12{0};
};

// What an uncorrected analyzer reads from a two-port `actual` through the terms.
SParameters embed(const ErrorTerms& e, const SParameters& actual);
// Full two-port correction of raw readings: the inverse of embed.
SParameters correctTwoPort(const ErrorTerms& e, const SParameters& raw);
// One-port correction of a raw reflection with the terms of one port.
cplx correctOnePort(cplx raw, cplx ed, cplx er, cplx es);

// A frequency-dependent term: value * exp(-j 2 pi f delay).
struct DelayedTerm {
    cplx value{0};
    double delay = 0.0; // s
    cplx at(double frequency) const;
};

// The analyzer's raw error terms as configured for the simulator.
struct ErrorModel {
    DelayedTerm ed1{}, es1{}, er1{1.0}, ex21{}, et21{1.0}, el21{};
    DelayedTerm ed2{}, es2{}, er2{1.0}, ex12{}, et12{1.0}, el12{};
    ErrorTerms at(double frequency) const;
};

} // namespace velloran::sim
