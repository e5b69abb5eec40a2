#pragma once
// The project's mark of a point that has no value: a model that could not solve it, a reading
// the gate distorted. Its real (and imaginary) part carry this instead of data, so whatever
// shows or scales values leaves it out.

namespace velloran {

inline constexpr double kUnsolvedMarkValue = 9999.0;

inline bool IsUnsolvedMarkValue(double v) {
    return v == kUnsolvedMarkValue;
}

} // namespace velloran
