#pragma once
// How far in time a sweep's time domain reaches before it repeats: an analyzer's transform of
// a linear sweep with points df apart is periodic in 1/df, so a response later than that
// shows at its alias, and a peak search reaching beyond it may find another response's alias.

#include "model/data/FreqList.h"

#include <optional>
#include <string>

namespace velloran::arch {

// 1/df in nanoseconds for a linear sweep of at least two distinct points; none otherwise.
std::optional<double> AliasFreeSpanNs(const CFreqList& frequencies);

// The fewest points over the same span whose time domain reaches searchStopNs unrepeated.
int PointsReaching(const CFreqList& frequencies, double searchStopNs);

// Why no calibration is made when the search window reaches past the sweep's alias-free span:
// what the sweep gives, what the search needs and where the sweep is set. Empty when the
// search fits. Such a gate may hold another response's alias beside the echo, which no
// reading shows, so it cannot be decided and no calibration is made through it.
std::string SearchBeyondSpanRefusal(const CFreqList& frequencies, double searchStartNs,
                                    double searchStopNs);

} // namespace velloran::arch
