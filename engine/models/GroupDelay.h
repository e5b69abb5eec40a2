#pragma once
// The electrical length of a sample from the group delay of its extracted transmission: the
// phase of 1/T (or, for a backed sample, of its round trip) unwrapped along the sweep, whose
// rise from the first to the last frequency fixes the whole turns at the first one. Unlike the
// phase of the measured S21 it carries no ripple of the multiple reflections.

#include "engine/models/LineConstants.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace velloran::engine {

// Unwraps a phase along a sweep by its steps taken within half a turn. A step of more than a
// quarter turn cannot be told from its alias with any confidence: the sweep is then too coarse
// and the rise undefined, as it is for a phase that is not a number.
class PhaseRise {
public:
    void Add(double phase) {
        if (!std::isfinite(phase)) {
            defined_ = false;
        } else if (count_ > 0) {
            // Principal phases step by less than two turns: one correction brings the step
            // within half a turn; any other step stays large and is refused below.
            double step = phase - previous_;
            if (step > std::numbers::pi) {
                step -= 2.0 * std::numbers::pi;
            } else if (step <= -std::numbers::pi) {
                step += 2.0 * std::numbers::pi;
            }
            if (std::fabs(step) > 0.5 * std::numbers::pi) {
                defined_ = false;
            }
            rise_ += step;
        }
        previous_ = phase;
        ++count_;
    }
    bool Defined() const { return defined_ && count_ >= 2; }
    bool Refused() const { return !defined_; } // no later phase can define it again
    double Rise() const { return rise_; }      // radians, last unwrapped phase minus the first

private:
    double previous_ = 0.0;
    double rise_ = 0.0;
    int count_ = 0;
    bool defined_ = true;
};

// eps * mu (real, as the Nicolson-Ross estimate gives it) of the sample whose lossless phase
// beta * d rises by rise radians from firstFrequency to lastFrequency (Hz), for a sample of
// thickness metres in a guide of cutoff fc (Hz): for a TEM line the phase at the first
// frequency is rise * f0 / (f1 - f0). None where no passive sample has that rise (no rise, no
// span, no thickness, or a rise the guide's dispersion cannot give).
std::optional<double> GroupDelayProduct(const LineConstants& constants, double fc,
                                        double firstFrequency, double lastFrequency,
                                        double thickness, double rise);

} // namespace velloran::engine
