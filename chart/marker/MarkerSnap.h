#pragma once
// Where a discrete marker may stand: on a measured frequency. Lists ascend (Hz). An empty
// list, or a non-finite position, gives the position back unchanged.

#include <vector>

// The nearest measured frequency; exactly halfway between two, the lower one.
double NearestFrequency(const std::vector<double>& frequencies, double position);
// The first measured frequency above x, or x when there is none.
double NextFrequencyAbove(const std::vector<double>& frequencies, double x);
// The last measured frequency below x, or x when there is none.
double NextFrequencyBelow(const std::vector<double>& frequencies, double x);
// A drag step of a discrete marker: moving right (dx > 0) the first frequency above the
// stimulus under the pointer, moving left the last one below it, not moving the marker's
// current position.
double SnapByDirection(const std::vector<double>& frequencies, double stimulus, double dx,
                       double current);
// Clamps into the first to the last frequency; an empty list leaves x.
double ClampToFrequencies(const std::vector<double>& frequencies, double x);
