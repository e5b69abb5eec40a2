#pragma once
// CLine: the measurement object of one channel of the transmission-line and free-space
// application. It holds the sweep, the sample holder and its dimensions, the calculation model
// and its options, the corrections, the calibration data, the measured S-parameters with their
// working, rotated and de-embedded copies, the intermediate arrays of the models, and the
// links to the owning document (through LineHost) and, while the channel is active, to the
// instrument.
//
// One class, many concerns: each concern lives in its own LineXxx.cpp in this folder (the
// folder's build picks up every .cpp), so a new group of members adds its declarations below
// and one new source file.
//
// Conventions of every member:
//   - Lengths in metres and frequencies in hertz unless a field says otherwise.
//   - Inside the kernels a lossy material has a negative imaginary part (e' - j e''); results,
//     estimates and operator entries keep e'' and u'' positive.
//   - Two-ports are four complex values in the order S11, S21, S12, S22.
//   - Arrays are indexed by sweep point, 0 = the first frequency of frequencyList.
//
// The fields are public and kept in their historical order: the setup-file records, the
// setup sheet and the sequences address them directly.

#include "engine/line/ChannelLocal.h"
#include "engine/line/LineCalibration.h"
#include "engine/line/LineEnums.h"
#include "engine/line/LineHost.h"
#include "engine/line/LineOptions.h"
#include "engine/line/LineResults.h"
#include "engine/line/LineSweep.h"
#include "engine/line/LineUnits.h"
#include "engine/line/SampleHolder.h"
#include "engine/line/TwoPortData.h"
#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <string>

class IMeas;
class CDoing;
class CMeasuring;

class CLine : public CComplex {
public:
    CLine() = default;
    virtual ~CLine() = default;
    // A copy takes every setting and result by value. The instrument and the windows stay
    // with the channel that has them: a copy holding the same instrument could drive the
    // analyzer behind the active channel's back.
    CLine(const CLine&) = default;
    CLine& operator=(const CLine&) = default;

    // Copies source over this channel, keeping this channel's own description and number.
    void CopySettingsFrom(const CLine& source);

    // ---- Small accessors ----------------------------------------------------------------
    void SetHost(LineHost* owner) { host = owner; }
    LineHost& Host() const { return host ? *host : NoLineHost::Instance(); }
    void SetNumPoints(int points) { sweep.numPoints = points; }
    // numPoints limited to analyzerMinPoints .. analyzerMaxPoints; returns the new value.
    int ClampNumPoints();
    void SetSweepType(int type) { sweep.sweepType = type; }
    int GetChannelNumber() const { return channelNumber; }
    void SetChannelNumber(int number) { channelNumber = number; }
    bool IsChannelSelected() const { return selected; }
    void SetChannelSelected(bool on) { selected = on; }
    std::string GetDescription() const { return description; }
    void SetDescription(const std::string& text) { description = text; }
    // "Coax/TEM", "Waveguide", "Freespace", "Corrugated Circular Waveguide", else
    // "Unsupported Holder Type".
    std::string GetHolderTypeName() const;
    // Writes the model's long name with its NUL (at most 55 bytes); models outside 0-9 leave
    // the buffer as it was.
    void GetModelName(int modelIndex, char* buffer) const;
    // False for models 3, 4, 5, 6, 8 and 9.
    bool ModelUsesReflection(int modelIndex) const;
    // The gate-shape code of a shape text of the calibration pages ("Maximun" is theirs).
    int GateShapeFromText(const std::string& text) const;
    void KeepCalStandards();
    void ResizeMeasuredArrays();

    // ---- Frequencies and lengths ---------------------------------------------------------
    // Start (stop) frequency in Hz kept inside the analyzer's range and rewritten in its best
    // unit; returns it in Hz.
    double ClampStartFrequency();
    double ClampStopFrequency();
    // Stores a frequency given in Hz in its best unit.
    void SetStartFrequency(double hz);
    void SetStopFrequency(double hz);

    // ---- Instrument modules, by class-identifier text ---------------------------------------
    // Each test searches fixed identifier texts in the document's "INSTRUMENT CLSID" text.
    bool IsModule5F6A() const;
    bool IsModule6E() const;
    bool IsDalqmodModule() const;
    bool IsTrekmodModule() const;
    bool IsModule6F() const;
    // The same tests on a given identifier text.
    static bool ClsidIsModule5F6A(const std::string& clsid);
    static bool ClsidIsModule6E(const std::string& clsid);
    static bool ClsidIsDalqmod(const std::string& clsid);
    static bool ClsidIsTrekmod(const std::string& clsid);
    static bool ClsidIsModule6F(const std::string& clsid);

    // ---- Slab forward models and propagation kernels (fc = cutoff in Hz, f in Hz, d in m) ---
    CComplex ComputeInterfaceReflection(double fc, double f, CComplex eps, CComplex mu) const;
    CComplex ComputeSlabTransmission(double fc, double f, CComplex eps, CComplex mu,
                                     double d) const;
    CComplex SlabS11(CComplex gamma, CComplex t) const;
    CComplex SlabS21(CComplex gamma, CComplex t) const;
    CComplex ComputeSlabS11(double d, double fc, double f, CComplex eps, CComplex mu) const;
    CComplex ComputeSlabS21(double d, double fc, double f, CComplex eps, CComplex mu) const;
    // Input reflection of the slab terminated by the load reflection loadGamma.
    CComplex ComputeBackedSlabReflection(CComplex loadGamma, double d, double fc, double f,
                                         CComplex eps, CComplex mu) const;
    // Network a followed by network b; the outputs may alias the inputs.
    void CascadeTwoPorts(CComplex a11, CComplex a21, CComplex a12, CComplex a22, CComplex b11,
                         CComplex b21, CComplex b12, CComplex b22, CComplex& s11, CComplex& s21,
                         CComplex& s12, CComplex& s22) const;
    // The network that cascaded after (a11, a21, a12, a22) gives the perfect thru.
    void InvertTwoPort(CComplex a11, CComplex a21, CComplex a12, CComplex a22, CComplex& b11,
                       CComplex& b21, CComplex& b12, CComplex& b22) const;
    // Normalised ABCD of a symmetric reciprocal network (s22 is not read).
    void SymmetricSToAbcd(CComplex s11, CComplex s21, CComplex s12, CComplex s22, CComplex& a,
                          CComplex& b, CComplex& c, CComplex& dOut) const;
    // Transmission of the stack layer 2, layer 1, layer 3.
    CComplex ComputeThreeLayerS21(double d1, double fc, double f, CComplex eps1, CComplex mu1,
                                  double d2, CComplex eps2, CComplex mu2, double d3, CComplex eps3,
                                  CComplex mu3) const;
    CComplex ThreeLayerS21DerivEps(double d1, double fc, double f, CComplex eps1, CComplex mu1,
                                   double d2, CComplex eps2, CComplex mu2, double d3, CComplex eps3,
                                   CComplex mu3) const;
    CComplex ThreeLayerS21DerivMu(double d1, double fc, double f, CComplex eps1, CComplex mu1,
                                  double d2, CComplex eps2, CComplex mu2, double d3, CComplex eps3,
                                  CComplex mu3) const;
    // Moves the reference plane forward through length metres of empty line (negative: back).
    // source and destination may be the same array; destination must hold count points.
    void RotateReferencePlane(const CData& source, CData& destination, double length, double fc,
                              const CFreqList& frequencies, int count) const;

    // ---- Nicolson-Ross model --------------------------------------------------------------
    // Permittivity and permeability (losses positive) point by point from reflection and
    // transmission; permittivity and permeability must hold count points.
    void CalculateNrwModel(const CData& reflection, const CData& transmission, CData& permittivity,
                           CData& permeability, double thickness, double fc,
                           const CFreqList& frequencies, int count);
    // Starting value of eps*mu from the delay of the transmission's largest time response.
    CComplex EstimateFromTimeDelay(const CFreqList& frequencies, double thickness,
                                   const CData& transmission, int count) const;
    // Whole guided wavelengths in the sample at the first frequency, from the estimates.
    int InitialBranchIndex(double fc, double firstFrequency, CComplex epsEstimate,
                           CComplex muEstimate, double thickness) const;

    // ---- Iterative single-slab models (LineFastTransmission, LinePrecision, ----------------
    // ---- LineReflectionOnly, LineStack) ------------------------------------------------------
    // A point a model cannot solve holds kUnsolvedPoint (9999 + j9999) in its outputs.
    static constexpr CComplex kUnsolvedPoint{9999.0, 9999.0};

    // Fast transmission model: non-magnetic permittivity from the transmission alone by complex
    // Newton steps; the reflection serves only the starting value. Outputs hold count points,
    // (e', e'') and 1 + j0 per solved point.
    void CalculateFastModel(const CData& reflection, const CData& transmission, CData& permittivity,
                            CData& permeability, double thickness, double fc,
                            const CFreqList& frequencies, int count);
    // The same with the sample between the port 1 and port 2 layers.
    void CalculateFastModelDeembedded(const CData& reflection, const CData& transmission,
                                      CData& permittivity, CData& permeability, double thickness,
                                      double fc, const CFreqList& frequencies, int count);
    // Starting permittivity from the transmission's phase slope over the first numPoints
    // points, or from the first reflection when the slope gives no usable delay.
    CComplex EstimateFastPermittivity(const CData& reflection, const CData& transmission,
                                      double thickness, double fc,
                                      const CFreqList& frequencies) const;
    // dS21/deps of the slab by central difference.
    CComplex TransmissionDerivative(double thickness, double fc, double f, CComplex eps,
                                    CComplex mu) const;
    // Non-magnetic permittivity from the reflection, (e', e'') per point.
    void ReflectionPermittivity(const CData& reflection, const CData& transmission, CData& output,
                                double fc, const CFreqList& frequencies, int count) const;
    // The de-embedding port layers (kernel sign: loss negative).
    CComplex GetPort1Permittivity() const;
    CComplex GetPort2Permittivity() const;
    CComplex GetPortPermeability() const;

    // Precision model: permittivity from all four S-parameters, independent of the sample's
    // position in the holder; result holds (e', e'') per point.
    void CalculatePrecisionModel(const CData& s11, const CData& s21, const CData& s12,
                                 const CData& s22, CData& result, double thickness, double fc,
                                 const CFreqList& frequencies, int count);
    // Real and imaginary part of the position-independent residual at one point, for the
    // thickness of the last precision calculation (before any: the channel's sample thickness).
    double PrecisionResidualReal(double f, double epsReal, double epsImag, CComplex s11,
                                 CComplex s21, CComplex s12, CComplex s22) const;
    double PrecisionResidualImag(double f, double epsReal, double epsImag, CComplex s11,
                                 CComplex s21, CComplex s12, CComplex s22) const;
    double PrecisionDerivRealEpsReal(double f, double epsReal, double epsImag, double h,
                                     CComplex s11, CComplex s21, CComplex s12, CComplex s22) const;
    double PrecisionDerivRealEpsImag(double f, double epsReal, double epsImag, double h,
                                     CComplex s11, CComplex s21, CComplex s12, CComplex s22) const;
    double PrecisionDerivImagEpsReal(double f, double epsReal, double epsImag, double h,
                                     CComplex s11, CComplex s21, CComplex s12, CComplex s22) const;
    double PrecisionDerivImagEpsImag(double f, double epsReal, double epsImag, double h,
                                     CComplex s11, CComplex s21, CComplex s12, CComplex s22) const;
    // output[r] = matrix[r][0] * vector[0] + matrix[r][1] * vector[1].
    void MultiplyMatrixVector2(const double matrix[2][2], const double vector[2],
                               double output[2]) const;

    // Reflection-only models: permittivity (e', e'') of a sample of the given thickness on a
    // backing of known reflection, from the sample-with-backing reflection.
    void CalculateReflectionOnly(const CData& sampleReflection, const CData& backingReflection,
                                 CData& permittivity, double thickness, double fc,
                                 const CFreqList& frequencies, int count);
    // d(input reflection of the backed slab)/deps by central difference.
    CComplex BackedSlabReflectionDerivEps(CComplex loadGamma, double thickness, double fc, double f,
                                          CComplex eps, CComplex mu) const;
    // Permittivity and permeability (losses positive) of a slab from its S11 and S21, with the
    // phase branch tracked from point to point.
    void InvertSlabSParameters(const CData& s11, const CData& s21, CData& permittivity,
                               CData& permeability, double thickness, double fc,
                               const CFreqList& frequencies, int count);

    // Two-transmission stack: the sample's own S11 and S21 at one point from M1 (sample,
    // backing) and M2 (sample, backing, dielectric); the layers are non-magnetic, the cutoff
    // is the channel's.
    void SolveStackSample(double f, double backingThickness, CComplex backingEps,
                          double dielectricThickness, CComplex dielectricEps, CComplex m1,
                          CComplex m2, CComplex& sampleS11, CComplex& sampleS21) const;
    // Newton solution of both stacks for eps and mu (kernel sign for the starting values and
    // the layers); points that do not converge are left as they were.
    void SolveStackIterative(const CData& m1, const CData& m2, CData& permittivity,
                             CData& permeability, double thickness, CComplex startEps,
                             CComplex startMu, double stack1Thickness2, CComplex stack1Eps2,
                             CComplex stack1Mu2, double stack1Thickness3, CComplex stack1Eps3,
                             CComplex stack1Mu3, double stack2Thickness2, CComplex stack2Eps2,
                             CComplex stack2Mu2, double stack2Thickness3, CComplex stack2Eps3,
                             CComplex stack2Mu3, double fc, const CFreqList& frequencies,
                             int count);

private:
    // Thickness the precision residuals use; negative until a precision calculation ran.
    ChannelLocal<double, -1.0> precisionThickness;

public:
    // ---- End of the iterative single-slab models --------------------------------------------

    // ---- Initial-estimate prompt -------------------------------------------------------------
    // Shows the estimate once per calculation when verifyEstimate is on (the operator seam).
    void ConfirmInitialEstimate();

    // ---- Calculation drivers, corrections and fits ------------------------------------------
    // (LineCalculate.cpp, LineCorrections.cpp, LineDeembed.cpp, LinePolynomialFit.cpp,
    // LineFitReport.cpp, LineHt.cpp)
    // Runs the drivers of the calculation mode: forwardOnly: CalculateForward(0); else
    // CalculateModel and, unless averageOnly, CalculateForward(1) and CalculateReverse.
    // False when a driver refused the input.
    bool Calculate();
    // Averaged directions into legacy slot 0, the forward pair into slot (0 or 1), the reverse
    // pair into slot 2. False when the setup or the measured data are refused (nothing changes).
    bool CalculateModel();
    bool CalculateForward(int slot);
    bool CalculateReverse();
    // The four sources rotated to the sample faces into the four outputs (sized to the sources).
    void PrepareSParameters(const CData& s11, const CData& s21, const CData& s12, const CData& s22,
                            CData& out11, CData& out21, CData& out12, CData& out22) const;
    // S-parameters of a slab of the stored results (losses positive) into the four outputs.
    void RecomputeSlabSParameters(const CFreqList& frequencies, const CData& permittivity,
                                  const CData& permeability, CData& s11, CData& s21, CData& s12,
                                  CData& s22, int count) const;
    // Permeability of the known stack layers: 1 + j0.
    CComplex LayerPermeability(double frequency) const;

    // Moves both reflection planes once when S22/S11 shows the sample off its place.
    void AdjustSamplePosition(CData& s11, CData& s22, const CFreqList& frequencies, double fc,
                              int count) const;
    // Air gap between sample and holder walls, on stored results (losses positive); points
    // marked 9999 stay. d1..d4 coaxial diameters, b, d the waveguide's and the sample's small
    // widths, all in metres; fc 0 selects the coaxial formulas.
    void CorrectAirGapPermittivity(CData& permittivity, double fc, int count, double d1, double d4,
                                   double b, double d2, double d3, double d) const;
    void CorrectAirGap(CData& permittivity, CData& permeability, double fc, int count, double d1,
                       double d4, double b, double d2, double d3, double d) const;

    // Removes the port 1 and port 2 sections from the working arrays, in place.
    void DeembedWorkingArrays();
    // The rotated arrays with the sections removed into the de-embedded arrays.
    void DeembedRotatedArrays();
    // Normalises the measured arrays with the plate and empty standards when gatedCalArmed.
    void ApplyGatedResponseIsolation();
    // Rebuilds the raw, rotated and de-embedded upload arrays and the per-model copies.
    void ComputeRotatedSParameters();
    void CopyMeasuredToRaw();

    // Polynomial-in-frequency eps (and mu when fitPermeability) fitted to the measured pair;
    // epsOut, muOut receive the fit (losses positive), s11Fit, s21Fit the fitted S-parameters.
    void CalculatePolynomialModel(const CData& s11, const CData& s21, CData& epsOut, CData& muOut,
                                  double thickness, double fc, const CFreqList& frequencies,
                                  int count, CData& s11Fit, CData& s21Fit);
    // One fit of nodeCount nodes (changed in place); true when the order is accepted.
    bool FitPolynomialModel(CComplex* epsNodes, CComplex* muNodes, const double* nodeFreqs,
                            const CData& s11, const CData& s21, int count, int nodeCount,
                            CData& epsOut, CData& muOut, CData& s11Fit, CData& s21Fit);
    // Sum of |S21calc - S21| (plus |S11calc - S11| with fitPermeability) over the sweep.
    double PolynomialFitError(const CComplex* epsNodes, const CComplex* muNodes,
                              const double* nodeFreqs, const CData& s11, const CData& s21,
                              int count, int nodeCount, int unused = 0) const;
    static CComplex InterpolateLagrange(double x, const double* nodeFreqs,
                                        const CComplex* nodeValues, int nodeCount);
    // Real parts made non-increasing along the array.
    static void ClampNonIncreasingReal(CComplex* values, int count);
    static void CopyPoints(CComplex* destination, const CComplex* source, int count);
    // The fit's progress window (created on first use): range > 0 restarts the bar, 0 steps it.
    void ShowFitProgress(const std::string& text, const std::string& continueText, int ignored,
                         int range);
    void CloseFitProgress();
    // The fit report (when showFitStatistics is on); figures in dB.
    void ShowFitStatistics(int order, int modelIndex, double maxTransmission, double maxReflection,
                           double averageTransmission, double averageReflection,
                           double spreadReflection, double spreadTransmission);

    // Low-loss eps from the transmission alone: e' a line across the band, e'' from its drop.
    bool CalculateHtModel(const CData& s11, const CData& s21, CData& epsOut, CData& muOut,
                          double thickness, double fc, const CFreqList& frequencies, int count);
    double HtFitError(const CComplex* epsNodes, const double* nodeFreqs, const CData& s11,
                      const CData& s21, int count, int nodeCount, int flag) const;
    static void ApplyHtNodeRule(CComplex* nodes, int count);
    // ---- end of calculation drivers, corrections and fits ------------------------------------

    // ---- Frequency list and analyzer set-up (LineInstrumentSetup.cpp) --------------------------
    // Rebuilds sweep.frequencyList from the clamped start, stop and points: linear, or ten
    // logarithmic segments of (numPoints - 1) / 10 linear steps each plus the stop; any other
    // sweep type leaves it empty.
    void BuildFrequencyList();
    // With an instrument: start, stop and points clamped to its limits and the list rebuilt;
    // without: the limits of no analyzer (10 kHz .. 2e16 Hz, 1 .. 32001 points).
    void ApplyFrequencyLimits();
    // The analyzer set-up sequences. What they send to the analyzer is not in this build yet:
    // with an instrument each tells the operator so and returns false; without one they do
    // their part that needs no analyzer (SetupInstrument: the measurement is cleared and the
    // list rebuilt) and return true. Verify and restore always need the analyzer.
    bool SetupInstrument();
    bool PresetInstrument();
    // True when the analyzer has the channel's sweep.
    bool VerifyInstrumentSettings(const std::string& message, bool adopt, bool noResend);
    bool RestoreInstrumentState();
    bool ActivateInstrument();

    // ---- Instrument operations (LineInstrument*.cpp) ------------------------------------------
    // The channel's conversations with the analyzer through the lent IMeas pointer and with the
    // operator through the operator seam. Results of IMeas calls are ignored unless said.
    // Lends the instrument (null: forget it, the identification stays); initialises the module
    // and reads its identification into instrumentId.
    void SetInstrument(IMeas* meas);
    // Reads the analyzer's active calibration back, then forgets the instrument.
    void DetachInstrument();
    // analyzerMinPoints = 3; with an instrument: hold, then maximum points, lowest and highest
    // frequency from the analyzer.
    void ReadInstrumentLimits();
    // Modules with named cal sets only: the active two-port (or, without one, one-port) error
    // terms into errorTerms, sized to numPoints, and errorTermKind. meas null: the channel's own.
    void ReadInstrumentErrorTerms(IMeas* meas);
    // 1 logarithmic, 0 linear, -1 another sweep mode of the analyzer.
    int GetInstrumentSweepType();
    // The kept plate and empty standards into the analyzer's data traces (needs an instrument).
    void UploadPlateStandards();
    void UploadEmptyStandards();
    // The stored two-port error terms as the cal set "LumexE Setup File", switched on.
    void UploadCalSetDefault();
    // The same under a given name (at most 199 characters are sent).
    void DownloadCalSetNamed(const std::string& name);
    // S21 for the two-port models, S11 for the reflection models, nothing for the stack model
    // or a 6F module.
    void SelectModelParameter();
    void SelectModelParameterOnInstrument();
    // Corrugated waveguide only: the gate from gatingCenter/gatingSpan (ns) or gate off.
    void ApplyWaveguideGate();
    // Model 3: reads the short-backed sample into measuredS11; true when it was read.
    bool RetrieveShortBacked();
    // The modeless status window titled "<caption> - Channel <n>"; one per sequence.
    void ShowStatus(const std::string& message, const std::string& caption);
    void CloseStatusDialog();
    // Dispatches every waiting window message (a quit request is kept for the main loop).
    void PumpMessages();
    // With "Retrieve with Pause" only: asks text with OK and Cancel; false after Cancel.
    bool PromptRetrieve(const char* text);
    // Checks that the stored measurement can be recalculated with the current model.
    bool CanRecalculate();
    // Shows the Define Measurement sheet on page (-1: the page used last); the port page of
    // analyzers with more than two ports moves the later pages up by one.
    void ShowSetupSheet(int page);
    // Model 4: the "Measure/Retrieve" step dialog reads the backing alone into measuredS22 and
    // the sample with its backing into measuredS11; true when both were done and Calculate was
    // pressed.
    bool RetrieveArbitraryBacked();
    // The stored two-port error terms as a cal set whose location or description the operator
    // gives; Cancel sends nothing.
    void UploadCalSet();
    // Model 6: the "Measure Stacked Model" dialog on this channel's stack settings; true when
    // the operator pressed Calculate (the settings then taken over, the length unit excepted).
    bool EditStackSetup();

    // ---- Settings and data, by group -------------------------------------------------------
    // Plain values: copying a channel copies every group. The stored record order is the
    // serializers' business, not the order of these members.
    LineSweep sweep;
    AnalyzerLimits analyzer;
    SampleHolder holder;
    ModelOptions options;
    Corrections corrections;
    InitialEstimate estimate;
    CalStandards standards;
    CalibrationTerms calibration;
    TwoPortData measured; // as read from the analyzer or a file
    TwoPortData working;  // at the sample faces, de-embedded when on: input of the models
    UploadArrays uploads;
    LineResults results;
    LineConstants constants;
    CarriedFields carried;

    std::string description;
    int channelNumber = 0; // 1-based
    bool selected = false;
    int lastSetupPage = -1;   // -1 = none
    int hasMeasurement = 0;   // flag
    LineHost* host = nullptr; // lent; null: NoLineHost

    ChannelLocal<IMeas*> instrument;             // lent while the channel is active
    ChannelLocal<CDoing*> statusDialog;          // modeless status dialog
    ChannelLocal<CMeasuring*> fitProgressDialog; // progress dialog of the polynomial fit
};

// Least-squares slope of y over x for count points; not a number when it is undefined (fewer
// than two points, or all x equal).
double LeastSquaresSlope(const double* x, const double* y, int count);
