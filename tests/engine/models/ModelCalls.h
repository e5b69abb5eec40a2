#pragma once
// The models called the way the tests state their cases: output arrays the caller holds (a
// model's result replaces their first points, as a driver stores it), one estimate carried
// from call to call, a scripted confirmation, and the holder's lengths in a chosen unit.
// Nothing here computes a number: every value comes from the model functions.

#include "engine/models/FastTransmission.h"
#include "engine/models/LeastSquaresSlope.h"
#include "engine/models/Nrw.h"
#include "engine/models/Precision.h"
#include "engine/models/ReferencePlane.h"
#include "engine/models/ReflectionOnly.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/Stack.h"
#include "engine/models/ThreeLayer.h"
#include "engine/models/TwoPortKernels.h"

#include <algorithm>
#include <deque>
#include <string>

namespace modeltest {

using namespace velloran::engine;

inline constexpr int MM = 3; // length unit codes of the holder: 3 mm, any other metres

// The operator's answers to the estimate prompt, in order; a run with the estimate not yet
// verified takes the next answer (none left: the estimate stands) and marks it verified.
struct ScriptedConfirmation {
    struct Answer {
        double epsReal, epsImag, muReal, muImag;
    };
    std::deque<Answer> answers;
    int asked = 0;

    void AnswerEstimate(double epsReal, double epsImag, double muReal, double muImag) {
        answers.push_back({epsReal, epsImag, muReal, muImag});
    }

    ConfirmEstimate Hook() {
        return [this](InitialEstimate& e) {
            if (e.estimateVerified) {
                return;
            }
            ++asked;
            if (!answers.empty()) {
                const Answer a = answers.front();
                answers.pop_front();
                e.estimateEpsReal = a.epsReal;
                e.estimateEpsImag = a.epsImag;
                e.estimateMuReal = a.muReal;
                e.estimateMuImag = a.muImag;
            }
            e.estimateVerified = true;
        };
    }
};

struct Holder {
    int lengthUnit = MM;
    double holderLength = 0.0;
    double sampleThickness = 0.0;
    double distanceToSample = 0.0;
    double port1Thickness = 0.0, port1EpsReal = 1.0, port1EpsImag = 0.0;
    double port2Thickness = 0.0, port2EpsReal = 1.0, port2EpsImag = 0.0;
    double Metres(double length) const { return lengthUnit == MM ? length * 1e-3 : length; }
};

inline void Overwrite(CData& to, const CData& from) {
    if (to.GetSize() < from.GetSize()) {
        to.SetSize(from.GetSize());
    }
    // One block copy: the benchmarks time the model, not a checked copy point by point.
    std::copy(from.GetData(), from.GetData() + from.GetSize(), to.GetData());
}

struct Models {
    LineConstants constants;
    InitialEstimate estimate;
    Holder holder;
    ScriptedConfirmation* script = nullptr; // lent; the confirmation when verifyEstimate
    bool verifyEstimate = false;
    int numPoints = 0;
    double cutoffWavelength = 0.0; // of the last precision calculation

    void SetNumPoints(int n) { numPoints = n; }
    ConfirmEstimate Confirmation() {
        return verifyEstimate && script ? script->Hook() : ConfirmEstimate{};
    }
    SlabGeometry Geometry(double d, double fc, const CFreqList& f, int count) const {
        return {d, fc, f, count, constants};
    }
    void Store(const Material& m, CData& eps, CData& mu) {
        Overwrite(eps, m.permittivity);
        Overwrite(mu, m.permeability);
    }

    void CalculateNrwModel(const CData& r, const CData& t, CData& eps, CData& mu, double d,
                           double fc, const CFreqList& f, int count) {
        Store(velloran::engine::CalculateNrwModel(r, t, Geometry(d, fc, f, count), estimate,
                                                  Confirmation()),
              eps, mu);
    }
    CComplex EstimateFromTimeDelay(const CFreqList& f, double d, const CData& t, int count) const {
        return velloran::engine::EstimateFromTimeDelay(t, Geometry(d, 0.0, f, count));
    }
    int InitialBranchIndex(double fc, double f0, CComplex eps, CComplex mu, double d) const {
        return velloran::engine::InitialBranchIndex(constants, fc, f0, eps, mu, d);
    }
    void CalculateFastModel(const CData& r, const CData& t, CData& eps, CData& mu, double d,
                            double fc, const CFreqList& f, int count) {
        Store(velloran::engine::CalculateFastModel(r, t, Geometry(d, fc, f, count), estimate,
                                                   Confirmation()),
              eps, mu);
    }
    PortLayers Ports() const {
        return {{holder.Metres(holder.port1Thickness), holder.port1EpsReal, holder.port1EpsImag},
                {holder.Metres(holder.port2Thickness), holder.port2EpsReal, holder.port2EpsImag}};
    }
    void CalculateFastModelDeembedded(const CData& r, const CData& t, CData& eps, CData& mu,
                                      double d, double fc, const CFreqList& f, int count) {
        Store(velloran::engine::CalculateFastModelDeembedded(r, t, Geometry(d, fc, f, count),
                                                             Ports(), estimate, Confirmation()),
              eps, mu);
    }
    CComplex EstimateFastPermittivity(const CData& r, const CData& t, double d, double fc,
                                      const CFreqList& f) const {
        return velloran::engine::EstimateFastPermittivity(r, t, Geometry(d, fc, f, numPoints));
    }
    void CalculatePrecisionModel(const CData& s11, const CData& s21, const CData& s12,
                                 const CData& s22, CData& result, double d, double fc,
                                 const CFreqList& f, int count) {
        const PrecisionHolder h{holder.Metres(holder.holderLength),
                                holder.Metres(holder.distanceToSample)};
        const PrecisionResult r = velloran::engine::CalculatePrecisionModel(
            s11, s21, s12, s22, Geometry(d, fc, f, count), h, estimate, Confirmation());
        cutoffWavelength = r.cutoffWavelength;
        Overwrite(result, r.permittivity);
    }
    // The residual of the holder and of a sample of the holder's sample thickness.
    PrecisionSetup Precision() const {
        return {holder.Metres(holder.sampleThickness), holder.Metres(holder.holderLength),
                cutoffWavelength, constants};
    }
    void CalculateReflectionOnly(const CData& sample, const CData& backing, CData& eps, double d,
                                 double fc, const CFreqList& f, int count) {
        Overwrite(eps, velloran::engine::CalculateReflectionOnly(
                           sample, backing, Geometry(d, fc, f, count), estimate, Confirmation()));
    }
    void InvertSlabSParameters(const CData& s11, const CData& s21, CData& eps, CData& mu, double d,
                               double fc, const CFreqList& f, int count) {
        Store(velloran::engine::InvertSlabSParameters(s11, s21, Geometry(d, fc, f, count), estimate,
                                                      Confirmation()),
              eps, mu);
    }
};

} // namespace modeltest
