#pragma once
// The branch of the transmission term's phase along a sweep. Each point's phase goes to the
// whole turn nearest the previous point's, up or down alike: a backward wave, a resonance and a
// descending sweep all turn it down. A step that comes out near half a turn, or one that the
// sample's estimate puts there, may as well be its alias a turn away: from such a step on no
// branch is decided.

#include "model/data/Complex.h"

#include <cmath>
#include <numbers>

namespace velloran::engine {

class PhaseBranch {
public:
    // Largest step, radians, that is taken as it comes.
    static constexpr double kDecidedStep = 0.75 * std::numbers::pi;

    // turns: the whole turns added to the first point's principal phase.
    explicit PhaseBranch(double turns) : turns_(turns) {}

    // The phase of the next point from its principal phase (radians, within a turn of zero);
    // expectedStep is the step the estimate gives from the previous point (0 without one).
    // A phase that is not a number comes back as it is and leaves the branch alone.
    double Next(double principal, double expectedStep) {
        double phase = principal + kTurn * turns_;
        if (!std::isfinite(phase)) {
            return phase;
        }
        if (started_) {
            const double whole = std::round((phase - previous_) / kTurn);
            phase -= whole * kTurn;
            turns_ -= whole;
            if (!(std::fabs(phase - previous_) <= kDecidedStep) ||
                !(std::fabs(expectedStep) <= kDecidedStep)) {
                lost_ = true;
            }
        }
        started_ = true;
        previous_ = phase;
        return phase;
    }

    bool Lost() const { return lost_; } // this point and every later one are undecided
    double Turns() const { return turns_; }

private:
    static constexpr double kTurn = CComplex::kTwoPi;
    double turns_;
    double previous_ = 0.0;
    bool started_ = false;
    bool lost_ = false;
};

} // namespace velloran::engine
