#pragma once
// Permittivities (e' - j e'') of the calibration's liquid and user-defined standards: water at
// a temperature, and a Debye, Cole-Cole or Cole-Davidson relaxation or a table.

#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

namespace velloran::probe {

// Models of a user standard, as the channel stores them.
inline constexpr int kDebye = 0;
inline constexpr int kColeCole = 1;
inline constexpr int kColeDavidson = 2;
inline constexpr int kTable = 3;

// Water's Debye parameters at a temperature.
struct WaterParameters {
    double epsS;   // static permittivity
    double epsInf; // permittivity at infinite frequency
    double tau;    // relaxation time, seconds
};

WaterParameters WaterRelaxation(double celsius);

// Water at frequency (Hz) and temperature (degrees Celsius): a Debye relaxation with the
// parameters of WaterRelaxation.
CComplex WaterPermittivity(double frequency, double celsius);

// eps_inf + (eps_s - eps_inf) / D at frequency (Hz), with w = j 2 pi f tau (tau in seconds):
// Debye D = 1 + w; Cole-Cole D = 1 + w^(1 - p); Cole-Davidson D = (1 + w)^(1 - p). Any model
// other than Debye and Cole-Davidson (the table included) takes the Cole-Cole formula.
CComplex RelaxationPermittivity(int model, double epsS, double epsInf, double p, double tau,
                                double frequency);

// Index of the row of tableFreqs nearest to frequency (Hz), the first among equals; 0 for an
// empty table.
int NearestTableRow(const CFreqList& tableFreqs, double frequency);

// values[NearestTableRow]; std::out_of_range when values has no such row.
CComplex UserStdTableValue(const CFreqList& tableFreqs, const CData& values, double frequency);

// One user standard: its model and relaxation parameters, and its table (for kTable).
struct UserStandardModel {
    int model = kColeCole;
    double epsS = 1.0;
    double epsInf = 1.0;
    double p = 0.0;                        // alpha (Cole-Cole) or beta (Cole-Davidson)
    double tau = 0.0;                      // seconds
    const CFreqList* tableFreqs = nullptr; // needed for kTable
    const CData* tableValues = nullptr;
};

// The standard's permittivity at frequency (Hz): the table value for kTable (std::out_of_range
// when the table is missing or short), else RelaxationPermittivity.
CComplex UserStdPermittivity(const UserStandardModel& standard, double frequency);

} // namespace velloran::probe
