/*
 * Computes complex permittivities of reference materials from relaxation formulas or a stored
 * table. Water first gets its parameters from the temperature, then goes through its own Debye
 * expression. A user standard is dispatched on its model, either to the nearest table row or to
 * the shared relaxation formula. Nothing is kept between calls.
 */
#include "methods/probe/models/DielectricStandards.h"

#include "methods/probe/models/Power.h"

#include <cmath>
#include <stdexcept>

namespace velloran::probe {

namespace {

CComplex Real(double x) {
    return CComplex(x, 0.0);
}

} // namespace

WaterParameters WaterRelaxation(double celsius) {
    const double kelvin = celsius + 273.15;
    const double t = kelvin - 273.15;
    // Zero at 27.5 degrees Celsius, where the quadratic correction to tau vanishes. At 25 degrees
    // the results are about epsS 78.4, epsInf 5.09 and tau 8.27e-12 s.
    const double shift = kelvin - 300.65;
    WaterParameters w{};
    w.epsInf = 5.77 - 0.0274 * t;
    w.tau = 3.745e-15 * (1.0 + 7e-5 * shift * shift) * std::exp(2295.7 / kelvin);
    w.epsS = std::pow(10.0, 1.94404 - 0.001991 * t);
    return w;
}

CComplex WaterPermittivity(double frequency, double celsius) {
    const WaterParameters w = WaterRelaxation(celsius);
    // The positive imaginary part here is what makes the loss come out negative, as e' - j e''
    // requires.
    const CComplex denominator =
        CComplex::Add(Real(1.0), CComplex(0.0, CComplex::kTwoPi * frequency * w.tau));
    return CComplex::Add(Real(w.epsInf), CComplex::Div(Real(w.epsS - w.epsInf), denominator));
}

CComplex RelaxationPermittivity(int model, double epsS, double epsInf, double p, double tau,
                                double frequency) {
    const CComplex w =
        CComplex::Mul(CComplex(0.0, 1.0), Real(frequency * tau * 2.0 * CComplex::kPi));
    CComplex denominator;
    // With p = 0 the three formulas agree. For epsS 80, epsInf 5 and 2 pi f tau = 1 they give 42.5
    // - j 37.5.
    switch (model) {
    case kDebye:
        denominator = CComplex::Add(Real(1.0), Power(w, 1.0));
        break;
    case kColeDavidson:
        denominator = Power(CComplex::Add(Real(1.0), w), 1.0 - p);
        break;
    default:
        denominator = CComplex::Add(Real(1.0), Power(w, 1.0 - p));
        break;
    }
    return CComplex::Add(Real(epsInf), CComplex::Div(Real(epsS - epsInf), denominator));
}

int NearestTableRow(const CFreqList& tableFreqs, double frequency) {
    int best = 0;
    double nearest = 9.9e100;
    // Scans the whole table, so the rows need no order. The strict comparison keeps the earlier
    // row on a tie: 1.5 GHz between rows at 1 and 2 GHz takes the 1 GHz row.
    for (int i = 0; i < tableFreqs.GetSize(); ++i) {
        const double distance = std::fabs(frequency - tableFreqs[i]);
        if (distance < nearest) {
            best = i;
            nearest = distance;
        }
    }
    return best;
}

CComplex UserStdTableValue(const CFreqList& tableFreqs, const CData& values, double frequency) {
    // Takes the row as it is, without interpolation, so the result jumps midway between table
    // frequencies.
    return values[NearestTableRow(tableFreqs, frequency)];
}

CComplex UserStdPermittivity(const UserStandardModel& standard, double frequency) {
    if (standard.model == kTable) {
        if (standard.tableFreqs == nullptr || standard.tableValues == nullptr)
            throw std::out_of_range("user standard without a table");
        return UserStdTableValue(*standard.tableFreqs, *standard.tableValues, frequency);
    }
    return RelaxationPermittivity(standard.model, standard.epsS, standard.epsInf, standard.p,
                                  standard.tau, frequency);
}

} // namespace velloran::probe
