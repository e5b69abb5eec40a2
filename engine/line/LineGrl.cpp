// The gated reflect-line (GRL) calibration of a free-space fixture: the analyzer's own
// correction, time-domain transform and gate process the standards written back into its data
// trace, and twelve new error terms at the sample faces are downloaded in stages.
//
// Every analyzer answer is checked. A refusal ends the sequence: the status window closes, the
// channel keeps its previous calibration, the analyzer gets back the terms it had, and the
// operator is told.

#include "engine/line/Line.h"
#include "engine/models/GrlPoint.h"
#include "engine/models/ReferencePlane.h"
#include "engine/models/TwoPortKernels.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace {
namespace models = velloran::engine;
namespace op = velloran::op;

constexpr const char* kCaption = "Lumex";
constexpr const char* kNotSupported = "This menu item is not supported by your analyzer/card.";
constexpr const char* kStatusText = "Calculating calibration coefficients...";
constexpr const char* kStatusCaption = "Free-space calibration";
constexpr const char* kRefused = "The free-space calibration was not completed: the analyzer did "
                                 "not carry out a request. The previous calibration is kept.";
constexpr const char* kUnsolved = "The free-space calibration was not completed: the standards "
                                  "give no solution at any frequency. The previous calibration "
                                  "is kept.";
// A gate about the plate's echo passes nearly all of the plate's reflection: the echo of a
// metal plate outweighs every other reflection of the fixture. One passing less than this share
// of its energy stands about something else.
constexpr double kPlateEchoShare = 0.5;
constexpr int kDefaultPoints = 1601;
constexpr int kCalSetKindFixture = 100;
constexpr int kCalSetKindCopy = 243;

enum Term { ED11, ER11, ES11, EX21, ET21, EL21, EX12, ET12, EL12, ED22, ER22, ES22 };

using Select = int (IMeas::*)();
using Terms = std::array<CData, 12>;

// Ends a sequence when the analyzer refuses; carries the operator's message.
struct SequenceFailed {
    std::string message;
};

void Check(int result) {
    if (result != 0) {
        throw SequenceFailed{kRefused};
    }
}

void Check(bool ok) {
    if (!ok) {
        throw SequenceFailed{kRefused};
    }
}

CData Sized(int n) {
    CData a;
    a.SetSize(n);
    return a;
}

CComplex At(const CData& a, int i) {
    return i < a.GetSize() ? a[i] : CComplex(0.0, 0.0);
}

// Port error box (ED, ER, 1, ES) followed by b, written back as ED = C11, ER = C21 C12,
// ES = C22.
void FoldIntoPort(CData& ed, CData& er, CData& es, int i, CComplex b11, CComplex b21, CComplex b12,
                  CComplex b22) {
    CComplex c11, c21, c12, c22;
    models::CascadeTwoPorts(ed[i], er[i], CComplex(1.0, 0.0), es[i], b11, b21, b12, b22, c11, c21,
                            c12, c22);
    ed[i] = c11;
    er[i] = CComplex::Mul(c21, c12);
    es[i] = c22;
}

// One direction's transmission terms when the gated reflections gs (source port) and gl (load
// port) are folded into the ports: the load match and the tracking seen through the same
// boxes as the reflection terms, so that the terms stay one error model. The leakage past
// the plate, read through the ports' calibration, joins that calibration's isolation.
void FoldTransmission(CComplex& et, CComplex& el, CComplex& ex, CComplex es, CComplex gs,
                      CComplex gl, CComplex leakage) {
    using C = CComplex;
    const C one(1.0, 0.0);
    const C source = C::Sub(one, C::Mul(es, gs));
    const C load = C::Sub(one, C::Mul(el, gl));
    ex = C::Add(ex, C::Mul(et, leakage));
    et = C::Div(et, C::Mul(source, load));
    el = C::Div(el, load);
}

bool RunStep(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const SequenceFailed&) {
        return false;
    }
}

// The steps of the calibration on one channel and its analyzer; each throws SequenceFailed
// when the analyzer refuses.
class Steps {
public:
    explicit Steps(CLine& line) : line_(line), m_(*line.instrument), c_(line.calibration) {}

    // The analyzer's point count, with its linear sweep as frequencies.
    int ReadSweep(CFreqList& frequencies) {
        int n = 0;
        double start = 0.0;
        double stop = 0.0;
        Check(m_.ReadNumPoints(&n));
        Check(m_.ReadStartFrequency(&start));
        Check(m_.ReadStopFrequency(&stop));
        if (n < 1) {
            throw SequenceFailed{kRefused};
        }
        frequencies.SetSize(0);
        for (int i = 0; i < n; ++i) {
            frequencies.Add(n > 1 ? start + (stop - start) * i / (n - 1) : start);
        }
        return n;
    }

    void DownloadTerms() {
        CData* t = c_.errorTerms;
        Check(m_.DownloadTwoPortCal(&t[ED11], &t[ER11], &t[ES11], &t[EX21], &t[ET21], &t[EL21],
                                    &t[EX12], &t[ET12], &t[EL12], &t[ED22], &t[ER22], &t[ES22]));
        Check(m_.CorrectionOn());
    }

    // The gated empty reflections folded into the analyzer's terms, the isolation set. The
    // terms as the analyzer had them go to `before` when given.
    void FoldGatedEmpty(Terms* before) {
        CFreqList f;
        const int n = ReadSweep(f);
        CData* t = c_.errorTerms;
        for (int k = 0; k < 12; ++k) {
            t[k] = Sized(n);
        }
        // The kind only prepares the copy; a module that answers it with "not this kind" may
        // still copy (Dalqmod does), and the copy's own answer is the one that counts.
        m_.SetCalSetKind(kCalSetKindCopy);
        Check(m_.SaveCalSet(c_.calSetName.c_str()));
        Check(m_.UploadTwoPortCal(&t[ED11], &t[ER11], &t[ES11], &t[EX21], &t[ET21], &t[EL21],
                                  &t[EX12], &t[ET12], &t[EL12], &t[ED22], &t[ER22], &t[ES22]));
        if (before != nullptr) {
            std::copy(t, t + 12, before->begin());
        }
        for (int i = 0; i < n; ++i) {
            const CComplex g1 = At(c_.grlGatedEmptyS11, i);
            const CComplex g2 = At(c_.grlGatedEmptyS22, i);
            FoldTransmission(t[ET21][i], t[EL21][i], t[EX21][i], t[ES11][i], g1, g2,
                             At(c_.grlIsolationFwd, i));
            FoldTransmission(t[ET12][i], t[EL12][i], t[EX12][i], t[ES22][i], g2, g1,
                             At(c_.grlIsolationRev, i));
            FoldIntoPort(t[ED11], t[ER11], t[ES11], i, g1, {1.0, 0.0}, {1.0, 0.0}, {0.0, 0.0});
            FoldIntoPort(t[ED22], t[ER22], t[ES22], i, g2, {1.0, 0.0}, {1.0, 0.0}, {0.0, 0.0});
        }
        DownloadTerms();
    }

    // Reflection tracking and source match scaled by the reflection scales.
    void ScaleTracking(bool download) {
        FoldBothPorts([this](int i, int port) {
            const CComplex g = At(port == 1 ? c_.grlReflectionScale1 : c_.grlReflectionScale2, i);
            return std::array<CComplex, 4>{CComplex(0.0, 0.0), g, {1.0, 0.0}, {0.0, 0.0}};
        });
        if (download) {
            DownloadTerms();
        }
    }

    // The source-match corrections added to the source match.
    void CorrectSourceMatch(bool download) {
        FoldBothPorts([this](int i, int port) {
            const CComplex s = At(port == 1 ? c_.grlSourceMatchCorr1 : c_.grlSourceMatchCorr2, i);
            return std::array<CComplex, 4>{CComplex(0.0, 0.0), {1.0, 0.0}, {1.0, 0.0}, s};
        });
        if (download) {
            DownloadTerms();
        }
    }

    // Tracking and load-match terms: ideal (ET 1, EL 0), then the given arrays where given.
    void SetTransmission(const CData* trackFwd, const CData* trackRev, const CData* loadFwd,
                         const CData* loadRev, bool ideal) {
        CFreqList f;
        const int n = ReadSweep(f);
        CData* t = c_.errorTerms;
        for (int k : {ET21, ET12, EL21, EL12}) {
            if (t[k].GetSize() < n) {
                t[k].SetSize(n);
            }
        }
        for (int i = 0; i < n; ++i) {
            if (ideal) {
                t[ET21][i] = t[ET12][i] = CComplex(1.0, 0.0);
                t[EL21][i] = t[EL12][i] = CComplex(0.0, 0.0);
            }
            if (trackFwd != nullptr) {
                t[ET21][i] = At(*trackFwd, i);
                t[ET12][i] = At(*trackRev, i);
            }
            if (loadFwd != nullptr) {
                t[EL21][i] = At(*loadFwd, i);
                t[EL12][i] = At(*loadRev, i);
            }
        }
        DownloadTerms();
    }

    void Read(Select select, CData& into, int n) {
        into = Sized(n);
        Check((m_.*select)());
        Check(m_.RetMeas(&into));
        Check(into.GetSize() >= n);
    }

    // One gated read: the gate about centre of span and shape, on for the read alone.
    void ReadGated(Select select, double centre, double span, CData& into, int n) {
        Check((m_.*select)());
        Check(m_.SetGate(centre, span, c_.gateShape));
        Check(m_.GateOn());
        into = Sized(n);
        Check(m_.RetMeas(&into));
        Check(m_.GateOff());
        Check(into.GetSize() >= n);
    }

    double FindPeak(Select select) {
        double time = 0.0;
        Check((m_.*select)());
        Check(m_.FindTimeDomainPeak(&time));
        return time;
    }

    // The plate in the analyzer's trace: the gate about the peak found must pass the bulk of
    // the plate's reflection, or the search window missed the plate's echo.
    void ExpectPlateEcho(Select select, const char* parameter, double peak, int n) {
        CData whole, gated;
        Read(select, whole, n);
        ReadGated(select, peak, c_.gateSpan * 1e-9, gated, n);
        double all = 0.0, passed = 0.0;
        for (int i = 0; i < n; ++i) {
            all += whole[i].re * whole[i].re + whole[i].im * whole[i].im;
            passed += gated[i].re * gated[i].re + gated[i].im * gated[i].im;
        }
        // Readings that are no numbers decide nothing here: the solution refuses them.
        if (!(passed < kPlateEchoShare * all)) {
            return;
        }
        char text[480];
        std::snprintf(text, sizeof text,
                      "The free-space calibration was not completed: the plate's echo in %s was "
                      "not found. The gate of %g ns about the peak found at %g ns, searched from "
                      "%g to %g ns, passes %.1f%% of the plate's reflection. Set the search "
                      "window about the plate's echo. The previous calibration is kept.",
                      parameter, c_.gateSpan, peak * 1e9, c_.tdSearchStart, c_.tdSearchStop,
                      all > 0.0 ? 100.0 * passed / all : 0.0);
        throw SequenceFailed{text};
    }

    void UploadPlate() { Check(line_.UploadPlateStandards()); }
    void UploadEmpty() { Check(line_.UploadEmptyStandards()); }

private:
    // b per point and port (1, 2) folded into that port's error box.
    template <typename B> void FoldBothPorts(B b) {
        CFreqList f;
        const int n = ReadSweep(f);
        CData* t = c_.errorTerms;
        for (int i = 0; i < n && i < t[ED11].GetSize() && i < t[ED22].GetSize(); ++i) {
            const std::array<CComplex, 4> b1 = b(i, 1);
            const std::array<CComplex, 4> b2 = b(i, 2);
            FoldIntoPort(t[ED11], t[ER11], t[ES11], i, b1[0], b1[1], b1[2], b1[3]);
            FoldIntoPort(t[ED22], t[ER22], t[ES22], i, b2[0], b2[1], b2[2], b2[3]);
        }
    }

    CLine& line_;
    IMeas& m_;
    CalibrationTerms& c_;
};
} // namespace

bool CLine::ComputeGrlErrorTerms() {
    return instrument && RunStep([this] { Steps(*this).FoldGatedEmpty(nullptr); });
}

bool CLine::RecomputeTrackingFirstPass(bool download) {
    return instrument && RunStep([this, download] { Steps(*this).ScaleTracking(download); });
}

bool CLine::RecomputeTrackingSecondPass(bool download) {
    return instrument && RunStep([this, download] { Steps(*this).CorrectSourceMatch(download); });
}

bool CLine::DownloadIdealTransmissionTerms() {
    return instrument && RunStep([this] {
               Steps(*this).SetTransmission(nullptr, nullptr, nullptr, nullptr, true);
           });
}

bool CLine::DownloadWithStoredLoadMatch() {
    return instrument && RunStep([this] {
               Steps(*this).SetTransmission(nullptr, nullptr, &calibration.grlLoadMatchFwd,
                                            &calibration.grlLoadMatchRev, false);
           });
}

bool CLine::DownloadWithStoredTracking() {
    return instrument && RunStep([this] {
               Steps(*this).SetTransmission(&calibration.grlTrackingFwd,
                                            &calibration.grlTrackingRev, nullptr, nullptr, false);
           });
}

bool CLine::ComputeGrl(bool oneTier) {
    if (!instrument) {
        return false;
    }
    IMeas& m = *instrument;
    if (m.SetCalSetKind(kCalSetKindFixture) != 0) {
        op::Current().MessageBox(kNotSupported, kCaption, op::kOk);
        return false;
    }
    const CalibrationTerms keptCalibration = calibration;
    const CalStandards keptStandards = standards;
    Terms analyzerTerms; // as the analyzer had them, for a failed run
    bool termsTaken = false;
    ShowStatus(kStatusText, kStatusCaption);
    try {
        Steps step(*this);
        CalibrationTerms& c = calibration;
        CFreqList f;
        const int n = step.ReadSweep(f);
        // Plate peaks and the leakage past the plate.
        step.UploadPlate();
        Check(m.SetTimeDomainRange(c.tdSearchStart * 1e-9, c.tdSearchStop * 1e-9));
        c.peakTimeS11 = step.FindPeak(&IMeas::SetS11);
        c.peakTimeS22 = step.FindPeak(&IMeas::SetS22);
        step.ExpectPlateEcho(&IMeas::SetS11, "S11", c.peakTimeS11, n);
        step.ExpectPlateEcho(&IMeas::SetS22, "S22", c.peakTimeS22, n);
        step.Read(&IMeas::SetS21, c.grlIsolationFwd, n);
        step.Read(&IMeas::SetS12, c.grlIsolationRev, n);
        step.UploadEmpty();
        if (oneTier) {
            // Raw standards: the empty fixture's reflections gated from the test set's end
            // to the plate.
            const double ts = c.testSetStart * 1e-9;
            step.ReadGated(&IMeas::SetS11, (ts + c.peakTimeS11) / 2.0, c.peakTimeS11 - ts,
                           c.grlGatedEmptyS11, n);
            step.ReadGated(&IMeas::SetS22, (ts + c.peakTimeS22) / 2.0, c.peakTimeS22 - ts,
                           c.grlGatedEmptyS22, n);
        } else {
            // The empty fixture's reflections gated about time 0, twice the plate's time wide.
            const double fallback = c.gateSpan * 1e-9;
            const double t11 = c.peakTimeS11 == 0.0 ? fallback : c.peakTimeS11;
            const double t22 = c.peakTimeS22 == 0.0 ? fallback : c.peakTimeS22;
            step.ReadGated(&IMeas::SetS11, 0.0, 2.0 * t11, c.grlGatedEmptyS11, n);
            step.ReadGated(&IMeas::SetS22, 0.0, 2.0 * t22, c.grlGatedEmptyS22, n);
        }
        // From the first download on, a failure gives the analyzer its own terms back.
        termsTaken = true;
        step.FoldGatedEmpty(&analyzerTerms);
        Check(m.GateOff());
        // The corrected standards and the per-point solution.
        step.UploadEmpty();
        CData e11, e22, p11, p22;
        step.Read(&IMeas::SetS11, e11, n);
        step.Read(&IMeas::SetS22, e22, n);
        step.UploadPlate();
        step.Read(&IMeas::SetS11, p11, n);
        step.Read(&IMeas::SetS22, p22, n);
        const double length = holder.GetHolderLengthM();
        const double fc = holder.GetCutoffFrequencyHz();
        CData ones = Sized(n);
        for (int i = 0; i < n; ++i) {
            ones[i] = CComplex(1.0, 0.0);
        }
        CData phasor;
        models::RotateReferencePlane(constants, ones, phasor, -2.0 * length, fc, f, n);
        models::GrlSolution s = models::SolveGrl(e11, e22, p11, p22, phasor, n);
        if (!s.solved || s.sourceMatch1.GetSize() < n) {
            throw SequenceFailed{kUnsolved};
        }
        c.grlSourceMatchCorr1 = std::move(s.sourceMatch1);
        c.grlSourceMatchCorr2 = std::move(s.sourceMatch2);
        c.grlReflectionScale1 = std::move(s.scale1);
        c.grlReflectionScale2 = std::move(s.scale2);
        // Reflection tracking, source match, ideal transmission.
        step.UploadPlate();
        step.ScaleTracking(true);
        step.UploadPlate();
        step.CorrectSourceMatch(true);
        if (!oneTier) {
            step.SetTransmission(nullptr, nullptr, nullptr, nullptr, true);
        }
        // Load match and tracking from the empty fixture, moved to the sample faces. Both
        // are read before either is sent: with no load match in the terms the empty
        // fixture's transmission reads back as the tracking itself, while under a load match
        // it would carry the product of both directions' matches and trackings.
        step.UploadEmpty();
        step.Read(&IMeas::SetS11, c.grlLoadMatchFwd, n);
        step.Read(&IMeas::SetS22, c.grlLoadMatchRev, n);
        step.Read(&IMeas::SetS21, c.grlTrackingFwd, n);
        step.Read(&IMeas::SetS12, c.grlTrackingRev, n);
        for (CData* a : {&c.grlLoadMatchFwd, &c.grlLoadMatchRev}) {
            models::RotateReferencePlane(constants, *a, *a, 2.0 * length, fc, f, n);
        }
        for (CData* a : {&c.grlTrackingFwd, &c.grlTrackingRev}) {
            models::RotateReferencePlane(constants, *a, *a, length, fc, f, n);
        }
        step.SetTransmission(&c.grlTrackingFwd, &c.grlTrackingRev, &c.grlLoadMatchFwd,
                             &c.grlLoadMatchRev, false);
        // The standards gated under the new calibration.
        TwoPortData& plate = standards.plate;
        TwoPortData& empty = standards.empty;
        const double span = c.gateSpan * 1e-9;
        Check(m.SetS11());
        step.UploadPlate();
        const double w = (c.tdSearchStop - c.tdSearchStart) * 1e-9;
        Check(m.SetTimeDomainRange(-w / 2.0, w / 2.0));
        c.peakTimeS11 = step.FindPeak(&IMeas::SetS11);
        step.ReadGated(&IMeas::SetS11, c.peakTimeS11, span, plate.s11, n);
        c.peakTimeS22 = step.FindPeak(&IMeas::SetS22);
        step.ReadGated(&IMeas::SetS22, c.peakTimeS22, span, plate.s22, n);
        step.UploadEmpty();
        c.peakTimeS21 = step.FindPeak(&IMeas::SetS21);
        step.ReadGated(&IMeas::SetS21, c.peakTimeS21, span, empty.s21, n);
        c.peakTimeS12 = step.FindPeak(&IMeas::SetS12);
        step.ReadGated(&IMeas::SetS12, c.peakTimeS12, span, empty.s12, n);
        step.ReadGated(&IMeas::SetS11, c.peakTimeS11, span, empty.s11, n);
        step.ReadGated(&IMeas::SetS22, c.peakTimeS22, span, empty.s22, n);
        step.UploadPlate();
        step.ReadGated(&IMeas::SetS21, c.peakTimeS21, span, plate.s21, n);
        step.ReadGated(&IMeas::SetS12, c.peakTimeS12, span, plate.s12, n);
        Check(m.GateOff());
        Check(m.SetS11());
        Check(m.Continous());
        CloseStatusDialog();
        c.calibratedAtFixture = true;
        c.gatedCalArmed = true;
        c.grlCalDone = true;
        return true;
    } catch (const SequenceFailed& failure) {
        calibration = keptCalibration;
        standards = keptStandards;
        // Sweeping again drops the standards written into the analyzer's trace, which a held
        // analyzer would otherwise show in place of what the next calibration measures.
        m.SetS11();
        m.Continous();
        if (termsTaken && analyzerTerms[0].GetSize() > 0) {
            Terms& a = analyzerTerms;
            m.DownloadTwoPortCal(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8],
                                 &a[9], &a[10], &a[11]);
            m.CorrectionOn();
        }
        m.GateOff();
        CloseStatusDialog();
        op::Current().MessageBox(failure.message, kCaption, op::kOk);
        return false;
    }
}

bool CLine::GetCalForGrl(std::string* why) {
    const auto refuse = [why](const char* text) {
        if (why != nullptr) {
            *why = text;
        }
        return false;
    };
    if (!instrument) {
        return refuse("There is no analyzer.");
    }
    if (instrument->TwoPortOn() != 0) {
        return refuse("The GRL calibration starts from a full two-port calibration at the "
                      "analyzer's ports, and none is on.");
    }
    op::WaitCursor wait;
    // The copy's answer counts, not the kind's: see ComputeGrlErrorTerms' steps.
    instrument->SetCalSetKind(kCalSetKindCopy);
    if (instrument->SaveCalSet("copy") != 0) {
        return refuse("The analyzer did not copy its calibration into the cal set \"copy\" the "
                      "GRL calibration starts from: this analyzer or its module cannot store "
                      "calibrations.");
    }
    return true;
}

namespace {
// The four raw S-parameters of a standard: S11, S22, S21, S12, each after its selection.
bool MeasureStandard(IMeas& m, TwoPortData& into) {
    int n = kDefaultPoints;
    if (m.ReadNumPoints(&n) != 0 || n < 1) {
        n = kDefaultPoints;
    }
    // Read into scratch arrays: a failed read keeps the standard measured before.
    TwoPortData read;
    const bool ok = RunStep([&] {
        Check(m.GateOff());
        Check(m.SetS11());
        Check(m.TriggerSweep());
        const std::pair<Select, CData*> order[] = {{&IMeas::SetS11, &read.s11},
                                                   {&IMeas::SetS22, &read.s22},
                                                   {&IMeas::SetS21, &read.s21},
                                                   {&IMeas::SetS12, &read.s12}};
        for (const auto& [select, a] : order) {
            *a = Sized(n);
            Check((m.*select)());
            Check(m.MeasRaw(a));
            Check(a->GetSize() >= n);
        }
    });
    if (ok) {
        into = std::move(read);
    }
    return ok;
}
} // namespace

bool CLine::MeasureGrlPlate() {
    op::WaitCursor wait;
    return instrument && MeasureStandard(*instrument, standards.plate);
}

bool CLine::MeasureGrlEmpty() {
    op::WaitCursor wait;
    return instrument && MeasureStandard(*instrument, standards.empty);
}

bool CLine::BuildResponseIsolationCal(const CData& isolationFwd, const CData& thruFwd,
                                      const CData& isolationRev, const CData& thruRev) {
    if (!instrument) {
        return false;
    }
    IMeas& m = *instrument;
    int n = 0;
    if (m.ReadNumPoints(&n) != 0 || n < 1) {
        return false;
    }
    // Standards shorter than the sweep would be read past.
    for (const CData* a : {&isolationFwd, &thruFwd, &isolationRev, &thruRev}) {
        if (a->GetSize() < n) {
            return false;
        }
    }
    CalibrationTerms staged = calibration;
    CData* t = staged.errorTerms;
    for (int k = 0; k < 12; ++k) {
        t[k] = Sized(n);
    }
    for (int i = 0; i < n; ++i) {
        t[ED11][i] = t[ES11][i] = t[EL21][i] = t[EL12][i] = t[ED22][i] = t[ES22][i] =
            CComplex(0.0, 0.0);
        t[ER11][i] = t[ER22][i] = CComplex(1.0, 0.0);
        t[EX21][i] = isolationFwd[i];
        t[ET21][i] = CComplex::Sub(thruFwd[i], isolationFwd[i]);
        t[EX12][i] = isolationRev[i];
        t[ET12][i] = CComplex::Sub(thruRev[i], isolationRev[i]);
    }
    const bool ok =
        m.SaveCalSet(staged.calSetName.c_str()) == 0 && m.CorrectionOff() == 0 &&
        m.DownloadTwoPortCal(&t[ED11], &t[ER11], &t[ES11], &t[EX21], &t[ET21], &t[EL21], &t[EX12],
                             &t[ET12], &t[EL12], &t[ED22], &t[ER22], &t[ES22]) == 0 &&
        m.CorrectionOn() == 0;
    if (ok) {
        calibration = std::move(staged);
    }
    return ok;
}
