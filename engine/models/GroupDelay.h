#pragma once
// The electrical length of a sample from the phase of its extracted transmission: the phase of
// 1/T unwrapped over the sweep's first points, whose rise, with the first point's phase and
// attenuation, fixes the whole turns at the first one. Unlike the phase of the measured S21 it
// carries no ripple of the multiple reflections.

#include "engine/models/LineConstants.h"
#include "model/data/Complex.h"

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

// The start of a sweep from the first points of the transmission term: each whole-turn count
// on the first point's phase stands for a material (that phase and that attenuation at the
// first frequency, held constant), whose propagation through the guide implies how the phase
// rises over the following points; the count whose rise agrees with the measured one is the
// sample's. That holds where the sample's phase index and group index differ, and in a guide
// near its cutoff, whose own dispersion the implied rise carries.
struct StartingProduct {
    double product; // eps * mu of the lossless material of that phase at the first frequency;
                    // NaN where no count agrees
    bool backward;  // the agreeing phase is negative: a double-negative sample
    // The count came from the causal lead of a dispersive sample's attenuation: it may lie a
    // turn from the sample's, which the material over the sweep tells (PassiveOffset).
    bool dispersive = false;
};

// Frequencies (Hz) of the first points of the sweep that the start reads: up to the first that
// lies a twentieth of the first frequency away, or all count.
int StartingWindow(const double* f, int count);

// From count >= 2 points of the window: f (Hz), firstLog = ln(1/T) at f[0] on the principal
// branch and rises[i] = the unwrapped phase of 1/T at f[i] less that at f[0] (rises[0] = 0),
// with losses[i] = ln|1/T| at lossFrequencies[i] (Hz) for lossCount points spread over the
// sweep, for a sample of thickness metres in a guide of cutoff fc (Hz).
// None where the rise fits no material held constant (the caller then starts otherwise), or
// where a window of two points steps by more than an eighth of a turn;
// product NaN where one fits but no count agrees closely enough, or two do. Where the
// attenuation departs from the constant material's, the sample disperses and the count is the
// one nearest the phase that causality puts ahead of the group delay's (2/pi radians per neper
// of attenuation at f[0]), NaN where none lies near it. Without signKnown, T's sign is not
// known and the counts are of half turns.
std::optional<StartingProduct> WindowStartingProduct(const LineConstants& constants, double fc,
                                                     double thickness, const double* f,
                                                     CComplex firstLog, const double* rises,
                                                     int count, const double* lossFrequencies,
                                                     const double* losses, int lossCount,
                                                     bool signKnown = true);

} // namespace velloran::engine
