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

// The operator's question when the search window reaches past the sweep's alias-free span:
// what the sweep gives, what the search needs. Empty when the search fits.
std::string SearchBeyondSpanQuestion(const CFreqList& frequencies, double searchStartNs,
                                     double searchStopNs);

} // namespace velloran::arch
