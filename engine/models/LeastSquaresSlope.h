#pragma once

namespace velloran::engine {

// Least-squares slope of y over x for count points (index 0 first); not a number when it is
// undefined (fewer than two points, or all x equal).
double LeastSquaresSlope(const double* x, const double* y, int count);

} // namespace velloran::engine
