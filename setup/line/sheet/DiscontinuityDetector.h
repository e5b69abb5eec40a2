#pragma once
// Finds the half-wavelength resonances of the Nicolson-Ross model in a channel's results and
// turns each into a range of point indices that the charts can mark or leave out.
//
// A candidate is the middle point of a group of three points whose mean absolute deviation
// of e' from the sweep's mean exceeds threshold times the sweep's mean absolute deviation.
// Candidates are matched to the resonances expected for a sample of length L with the
// e' and u' of the sweep's ends; each matched frequency gives a range of tolerance x span.

#include "model/data/Complex.h"

#include <utility>
#include <vector>

using IndexRange = std::pair<int, int>; // {first index, last index}, inclusive

class CDiscontinuityDetector {
public:
    // cutoff in Hz (0 without waveguide dispersion), length in metres, tolerance as a
    // fraction of the span (0-1); the three arrays one point per frequency, ascending.
    CDiscontinuityDetector(double cutoff, double length, double tolerance, double threshold,
                           std::vector<double> frequencies, std::vector<CComplex> permittivity,
                           std::vector<CComplex> permeability);

    // The ranges, ascending; empty when nothing is found.
    void FindOmitRanges(std::vector<IndexRange>& ranges) const;

    // The steps, exposed for their own tests.
    std::vector<double> FindCandidates() const;
    // The expected resonances up to the last frequency; empty without a positive length or
    // when the first one is not a positive finite frequency (no positive e' u' at the ends).
    std::vector<double> ExpectedResonances(double epsEnd, double muEnd) const;
    std::vector<double> ExpectedWaveguideResonances(double epsEnd, double muEnd) const;
    std::vector<double> MatchResonances(const std::vector<double>& candidates,
                                        const std::vector<double>& expected) const;

private:
    double cutoff_;
    double length_;
    double tolerance_;
    double threshold_;
    std::vector<double> f_;
    std::vector<CComplex> eps_;
    std::vector<CComplex> mu_;
};
