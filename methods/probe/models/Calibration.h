#pragma once
// The probe's three-standard one-port calibration. Error model per frequency: a standard of
// true reflection G is measured as m = Ed + Er G / (1 - Es G), with directivity Ed, source
// match Es and reflection tracking Er.

#include "methods/probe/models/DielectricStandards.h"
#include "methods/probe/models/ProbeCoefficients.h"
#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <array>

namespace velloran::probe {

// Calibration types and refresh standards, as the channel stores them.
inline constexpr int kLoadAirShort = 0;
inline constexpr int kAirShortWater = 1;
inline constexpr int kUserDefined = 2;

inline constexpr int kRefreshAir = 0;
inline constexpr int kRefreshShort = 1;
inline constexpr int kRefreshWater = 2;
inline constexpr int kRefreshModule = 3;

struct ErrorTerms {
    CComplex ed;
    CComplex es;
    CComplex er;
};

// Per-point error terms of a sweep.
struct ErrorTermArrays {
    CData ed;
    CData es;
    CData er;
};

// The standards a calibration type knows.
struct StandardSet {
    int calType = kAirShortWater;
    double waterCelsius = 25.0;
    std::array<UserStandardModel, 3> user{};
};

// Known reflection of standard k (1 .. 3) at frequency (Hz): type 0 load 0, air, short -1;
// type 1 air, short -1, water; type 2 the three user standards; any other type 0 + 0j.
CComplex StandardReflection(const ProbeModel& model, const StandardSet& standards, int k,
                            double frequency);

// The terms from the known reflections g1 .. g3 and their measurements m1 .. m3, solved as the
// linear system m = Ed + G (Er - Ed Es) + (G m) Es. Standards that do not tell the terms
// apart (a singular system) give all three terms 0 + 0j.
ErrorTerms SolveErrorTerms(CComplex g1, CComplex g2, CComplex g3, CComplex m1, CComplex m2,
                           CComplex m3);

// SolveErrorTerms at every frequency with the standards' known reflections. std::out_of_range,
// before anything is computed, when a measurement holds fewer points than frequencies.
ErrorTermArrays ComputeErrorTerms(const ProbeModel& model, const StandardSet& standards,
                                  const CFreqList& frequencies, const CData& m1, const CData& m2,
                                  const CData& m3);

// SolveErrorTerms at every point of frequencies with the module's open, short and load
// (measured through the calibration just after it) as the known reflections of the three
// re-measured states m1 .. m3. std::out_of_range, before anything is computed, for an array
// shorter than frequencies.
ErrorTermArrays ComputeModuleErrorTerms(const CFreqList& frequencies, const CData& moduleOpen,
                                        const CData& moduleShort, const CData& moduleLoad,
                                        const CData& m1, const CData& m2, const CData& m3);

// Known reflection of the single refresh standard at frequency (Hz): air, short -1, water.
// False for another refresh standard (the module's refresh is ComputeModuleErrorTerms).
bool RefreshReflection(const ProbeModel& model, int refreshStd, double frequency,
                       double waterCelsius, CComplex& known);

// Scales es and er at each point u of refreshMeasured by refreshMeasured[u] / known(f[u]); ed
// does not change. False, with nothing changed, for a refresh standard other than air, short
// and water; std::out_of_range, with nothing changed, when frequencies, es or er hold fewer
// points than refreshMeasured.
bool ApplyRefreshStandard(const ProbeModel& model, int refreshStd, double waterCelsius,
                          const CFreqList& frequencies, const CData& refreshMeasured, CData& es,
                          CData& er);

// The reflection at the calibration plane of a raw reading m: (m - Ed) / (Er + Es (m - Ed)).
inline CComplex CorrectReflection(CComplex m, const ErrorTerms& t) {
    const CComplex d = CComplex::Sub(m, t.ed);
    return CComplex::Div(d, CComplex::Add(t.er, CComplex::Mul(t.es, d)));
}

} // namespace velloran::probe
