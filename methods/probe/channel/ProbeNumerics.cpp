// The channel's calls of the probe numerics: its fields handed to the functions of
// methods/probe/models, their results stored back.

#include "methods/probe/channel/Probe.h"
#include "methods/probe/models/DielectricStandards.h"
#include "methods/probe/models/ForwardModel.h"
#include "methods/probe/models/InverseSolver.h"

#include <stdexcept>
#include <utility>

namespace probe = velloran::probe;

// Builds a fresh copy of the channel's probe fields on each call, so a changed coefficient, probe
// type or instrument takes effect at the next computation. Nothing has to be invalidated.
probe::ProbeModel CProbe::Model() const {
    probe::ProbeModel model;
    model.coef.a0 = m_dCoefA0;
    model.coef.a = m_adCoef;
    model.d = m_dCoefD;
    model.probeType = m_nProbeType;
    model.seriesOnly = probe::IsImpedanceAnalyzer(InstrumentId());
    return model;
}

void CProbe::LoadProbeCoefficients() {
    m_dCoefScale = 1.0;
    // When there is no built-in set for this probe type and instrument, a0 and a keep their
    // present values; only the scale has been reset.
    if (const auto set = probe::BuiltInCoefficients(m_nProbeType, InstrumentId())) {
        m_dCoefA0 = set->a0;
        m_adCoef = set->a;
    }
}

void CProbe::SetProbeType(int type) {
    // Choosing the same type again must not cost the operator the calibration.
    if (type == m_nProbeType)
        return;
    // The type is stored before the coefficients are loaded, because LoadProbeCoefficients looks
    // them up by m_nProbeType.
    m_nProbeType = type;
    RestartCalibration();
    LoadProbeCoefficients();
}

CComplex CProbe::ProbeAdmittance(double frequency, CComplex eps, CComplex& y) const {
    return probe::ProbeAdmittance(Model(), frequency, eps, y);
}

CComplex CProbe::ReflectionSlope(double frequency, CComplex eps) const {
    return probe::ReflectionSlope(Model(), frequency, eps);
}

// The pointers carry no lengths: each array must hold at least count elements. ComputeResult
// ensures this by sizing its outputs to the sweep and limiting count to the shorter of sweep and
// frequency list.
void CProbe::ComputePermittivity(const double* frequencies, const CComplex* measured,
                                 CComplex* permittivity, double* sensitivity, int count) const {
    probe::ComputePermittivity(Model(), frequencies, measured, permittivity, sensitivity, count);
}

void CProbe::RefineStartValue(double frequency, CComplex y, CComplex& eps) const {
    probe::RefineStartValue(Model(), frequency, y, eps);
}

void CProbe::SolvePermittivityNewton(const double* frequencies, const CComplex* measured,
                                     CComplex* permittivity, double* sensitivity, int count) const {
    probe::SolvePermittivityNewton(Model(), frequencies, measured, permittivity, sensitivity,
                                   count);
}

// Gathers the settings of the three user standards with the calibration type and water
// temperature. The parameters are copies, but the tables are not.
probe::StandardSet CProbe::Standards() const {
    probe::StandardSet set;
    set.calType = m_nCalType;
    set.waterCelsius = m_dWaterTemp;
    for (std::size_t k = 0; k < 3; ++k) {
        probe::UserStandardModel& u = set.user[k];
        u.model = m_nStdModel[k];
        u.epsS = m_dStdEpsS[k];
        u.epsInf = m_dStdEpsInf[k];
        u.p = m_dStdAlpha[k];
        u.tau = m_dStdTau[k];
        // These point into m_userStd, so the set may be used only while the channel lives and its
        // tables stay in place. The callers here use it within a single call.
        u.tableFreqs = &m_userStd[k].m_tableFreqs;
        u.tableValues = &m_userStd[k].m_tableValues;
    }
    return set;
}

CComplex CProbe::UserStdPermittivity(int k, double frequency) const {
    // Standards are numbered from 1 while the arrays start at 0: k = 3 reads index 2, and 0 or 4
    // throws instead of reading outside the array.
    if (k < 1 || k > 3)
        throw std::out_of_range("user standard " + std::to_string(k));
    return probe::UserStdPermittivity(Standards().user[static_cast<std::size_t>(k - 1)], frequency);
}

CComplex CProbe::UserStdTableValue(int k, double frequency) const {
    if (k < 1 || k > 3)
        throw std::out_of_range("user standard " + std::to_string(k));
    // Reads the table directly, whichever model the standard is set to, whereas
    // UserStdPermittivity passes the model along with the table.
    const CUserStandard& s = m_userStd[static_cast<std::size_t>(k - 1)];
    return probe::UserStdTableValue(s.m_tableFreqs, s.m_tableValues, frequency);
}

CComplex CProbe::WaterPermittivity(double frequency, double celsius) {
    return probe::WaterPermittivity(frequency, celsius);
}

CComplex CProbe::StandardReflection(int k, double frequency) const {
    return probe::StandardReflection(Model(), Standards(), k, frequency);
}

// Compares the computed reflections of standards 1 to 3 with their measurements at one frequency.
// The pairing is by position, so m1, m2 and m3 must be the measurements of standards 1, 2 and 3 in
// that order.
void CProbe::SolveErrorTermsAtFrequency(double frequency, CComplex m1, CComplex m2, CComplex m3,
                                        CComplex& ed, CComplex& es, CComplex& er) const {
    // Built once and shared by the three reflections below, so they all rest on the same settings.
    const probe::ProbeModel model = Model();
    const probe::StandardSet standards = Standards();
    const probe::ErrorTerms t = probe::SolveErrorTerms(
        probe::StandardReflection(model, standards, 1, frequency),
        probe::StandardReflection(model, standards, 2, frequency),
        probe::StandardReflection(model, standards, 3, frequency), m1, m2, m3);
    ed = t.ed;
    es = t.es;
    er = t.er;
}

// Uses the module's stored reflections at point i in place of computed ones. The measurements must
// therefore come in the order open, short, load, and i must lie inside all three module arrays, as
// it is not checked here.
void CProbe::SolveErrorTermsAtPoint(int i, CComplex m1, CComplex m2, CComplex m3, CComplex& ed,
                                    CComplex& es, CComplex& er) const {
    const probe::ErrorTerms t =
        probe::SolveErrorTerms(m_moduleOpen[i], m_moduleShort[i], m_moduleLoad[i], m1, m2, m3);
    ed = t.ed;
    es = t.es;
    er = t.er;
}

void CProbe::ComputeErrorTerms() {
    probe::ErrorTermArrays terms =
        probe::ComputeErrorTerms(Model(), Standards(), m_freqs, m_std1Meas, m_std2Meas, m_std3Meas);
    // All three arrays are replaced together, so terms from different calibrations are never
    // mixed.
    m_ed = std::move(terms.ed);
    m_es = std::move(terms.es);
    m_er = std::move(terms.er);
}

void CProbe::ComputeModuleErrorTerms() {
    // No probe model is passed: the known reflections are the module's stored open, short and
    // load, which do not depend on the probe's coefficients. The standard measurements must have
    // been taken in that same order.
    probe::ErrorTermArrays terms = probe::ComputeModuleErrorTerms(
        m_freqs, m_moduleOpen, m_moduleShort, m_moduleLoad, m_std1Meas, m_std2Meas, m_std3Meas);
    m_ed = std::move(terms.ed);
    m_es = std::move(terms.es);
    m_er = std::move(terms.er);
}

// Works on the m_es and m_er already stored, so error terms must exist beforehand. m_ed is not
// handed over and stays as the calibration left it.
void CProbe::ApplyRefreshStandard() {
    probe::ApplyRefreshStandard(Model(), m_nRefreshStd, m_dWaterTemp, m_freqs, m_refreshMeas, m_es,
                                m_er);
}
