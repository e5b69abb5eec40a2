#pragma once
// What the time-domain gate does to a reading, judged from the readings themselves. A gate
// narrower than the sample's response cuts its later reflections, and every gate smears the
// band along the frequencies by its kernel; neither shows in one gated trace. The same sweep
// gated again, about the same centre, through a gate at least twice as wide keeps more of the
// response and smears less: where the two readings differ, the operator's gate moves the
// reading, and the reading is marked. What no gate removes, the floor that the analyzer's
// transform window and the gate leave across the band (their side lobes, some -85 dB of the
// band's strongest response), is judged against the band's strongest reading.

#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <string>
#include <vector>

namespace velloran::arch {

// Two readings through the gates that differ by more than this (dB) are the gate's, not the
// sample's. Half of the 0.15 dB a reading may be off, the rest left to what the wider gate
// itself cuts.
inline constexpr double kGateSensitivityDb = 0.08;
// The difference is taken as its largest within this many gate kernels (1/span) of a point:
// near the band's edges it swings through zero between points the gate moves by tenths of a
// dB.
inline constexpr double kSensitivityReachTimesKernel = 0.5;
// The floor, relative to the band's strongest reading (dB), and how far a reading must stand
// above it to be off by no more than 0.15 dB (1.7 %, -35 dB): a reading more than 50 dB below
// the band's strongest is marked.
inline constexpr double kGateFloorDb = -85.0;
inline constexpr double kReadingAboveFloorDb = 35.0;

// The comparison gate's span (ns) for a gate of gateSpanNs centred at centreNs: the search
// window's widest gate about the centre, at least twice the operator's, within the sweep's
// alias-free span (aliasFreeSpanNs, 0 when unknown). 0 when no gate a quarter wider fits: a
// gate that already spans most of the time domain's period cuts little a wider one could keep,
// and its readings are not compared.
double ComparisonGateSpanNs(double centreNs, double gateSpanNs, double searchStartNs,
                            double searchStopNs, double aliasFreeSpanNs);

// The points whose normalised coefficient through the operator's gate (narrow) and through
// the comparison gate (wide) differ by more than kGateSensitivityDb within the reach above.
std::vector<bool> GateSensitivePoints(const CData& narrow, const CData& wide,
                                      const CFreqList& frequencies, double gateSpanNs);

// The first n points whose reading the floor moves: lower than the band's strongest (taken
// as at most the plate's 0 dB) by more than -kGateFloorDb - kReadingAboveFloorDb. No
// reflection at all (0) is not a reading and is not marked.
std::vector<bool> BelowGateFloorPoints(const CData& r, int n);

// How many readings of a position the comparison moved, of how many it judged, and the
// comparison gate's span (ns).
struct MovedReadings {
    const char* position = ""; // "TE", "TM"
    int moved = 0;
    int judged = 0;
    double comparisonSpanNs = 0.0;
};

// What the measurement says when the comparison moved readings: how many of how many in each
// position, the gates, and how to keep more of the response. Empty when none moved.
std::string NarrowGateNote(const std::vector<MovedReadings>& positions, double gateSpanNs);

} // namespace velloran::arch
