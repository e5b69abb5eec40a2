#pragma once
// The rounding that autoscale applies to a data range: both ends expressed in one SI prefix,
// a 1-2-5 step not below the span, a window of that step centred on the middle rounded at
// the coarsest digit whose window still holds the range.

// maximum and minimum are changed in place (in base units). Non-finite input, and a range
// whose rounding would leave the doubles, is left as it is.
void NiceRange(double& maximum, double& minimum);
