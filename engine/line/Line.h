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
#include "instruments/core/ModuleIdentity.h"
#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <string>
#include <vector>

class IMeas;
class CDoing;
class CMeasuring;
class CMyTrace;

// One curve pair of an error band: the material solved from moved S-parameters.
struct ErrorBand {
    CData permittivity; // (e', e'')
    CData permeability; // (u', u'')
    CFreqList frequencies;
};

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

    // ---- Instrument module ------------------------------------------------------------------
    // The identity of the module the host has selected (its "INSTRUMENT CLSID" text): ask it
    // for the capability a behaviour depends on.
    velloran::instruments::ModuleIdentity InstrumentModule() const;
    using ModuleCapability = velloran::instruments::ModuleCapability;
    // Its family, under the names the module tests always had.
    bool IsModule5F6A() const;
    bool IsModule6E() const;
    bool IsDalqmodModule() const;
    bool IsTrekmodModule() const;
    bool IsModule6F() const;
    // The same on a given identifier text.
    static bool ClsidIsModule5F6A(const std::string& clsid);
    static bool ClsidIsModule6E(const std::string& clsid);
    static bool ClsidIsDalqmod(const std::string& clsid);
    static bool ClsidIsTrekmod(const std::string& clsid);
    static bool ClsidIsModule6F(const std::string& clsid);

    // ---- Initial-estimate prompt -------------------------------------------------------------
    // Shows the estimate once per calculation when verifyEstimate is on (the operator seam).
    void ConfirmInitialEstimate();

    // ---- Calculation drivers, corrections and fits ------------------------------------------
    // (LineCalculate.cpp, LineDeembed.cpp, LineFitReport.cpp; the models themselves are the
    // functions of engine/models, which the drivers hand this channel's data)
    // Runs the drivers of the calculation mode: forwardOnly: CalculateForward(0); else
    // CalculateModel and, unless averageOnly, CalculateForward(1) and CalculateReverse.
    // False when a driver refused the input.
    bool Calculate();
    // Averaged directions into result slot 0, the forward pair into slot (0 or 1), the reverse
    // pair into slot 2. False when the setup or the measured data are refused (nothing changes).
    bool CalculateModel();
    bool CalculateForward(int slot);
    bool CalculateReverse();
    // The lengths (m) that move S11, S21 and S12, and S22 to the sample faces.
    struct FaceLengths {
        double reflection;
        double transmission;
        double reflection2;
    };
    FaceLengths SampleFaceLengths() const;
    // The four sources rotated to the sample faces into the four outputs (sized to the sources).
    void PrepareSParameters(const CData& s11, const CData& s21, const CData& s12, const CData& s22,
                            CData& out11, CData& out21, CData& out12, CData& out22) const;
    // Removes the port 1 and port 2 sections from the working arrays, in place.
    void DeembedWorkingArrays();
    // The rotated arrays with the sections removed into the de-embedded arrays.
    void DeembedRotatedArrays();
    // Normalises the measured arrays with the plate and empty standards when gatedCalArmed;
    // true when it did.
    bool ApplyGatedResponseIsolation();
    // The points of the measured arrays that the gate of the gated correction distorts, from
    // its span and the normalised arrays, into gateDistorted.
    void MarkGateDistortedPoints();
    // Whether point i of the measurement is one the gate distorts, in its readings or in the
    // material last solved from them.
    bool GateDistorted(int i) const {
        const auto k = static_cast<std::size_t>(i);
        return i >= 0 && k < gateDistorted.size() &&
               (gateDistorted[k] || (k < gateSmeared.size() && gateSmeared[k]));
    }
    // Rebuilds the raw, rotated and de-embedded upload arrays and the per-model copies.
    void ComputeRotatedSParameters();
    void CopyMeasuredToRaw();

    // The fit's progress window (created on first use): range > 0 restarts the bar, 0 steps it.
    void ShowFitProgress(const std::string& text, const std::string& continueText, int ignored,
                         int range);
    void CloseFitProgress();
    // The fit report (when showFitStatistics is on); figures in dB.
    void ShowFitStatistics(int order, int modelIndex, double maxTransmission, double maxReflection,
                           double averageTransmission, double averageReflection,
                           double spreadReflection, double spreadTransmission);

    // ---- Error analysis (LineErrorAnalysis.cpp) ------------------------------------------------
    // Recomputes the model's results from the working arrays into result slot 0 (a scratch slot
    // without a host), the estimate reset to 1 + j0 and the operator not asked; the fits leave
    // the slot as it is. False, with nothing changed, when an array the model reads holds fewer
    // points than the sweep.
    bool ComputeErrorAnalysis();
    bool ComputeErrorAnalysisInto(CMyTrace& slot);
    bool ErrorAnalysisInputsComplete() const;
    // "Show Errors": one calculation, then the sixteen recomputations with S11 moved by 0.03 and
    // S21 by 0.001 along their phasors (out, +90 degrees, in, -90 degrees); the working arrays
    // and slot 0's results are restored afterwards. False for the polynomial model with
    // permeability (the operator is told), and when the calculation gives nothing.
    bool ComputeErrorBands(std::vector<ErrorBand>& bands);

    // ---- end of calculation drivers, corrections and fits ------------------------------------

    // ---- Frequency list and analyzer set-up (LineInstrumentSetup.cpp) --------------------------
    // Rebuilds sweep.frequencyList from the clamped start, stop and points: linear, or ten
    // logarithmic segments of (numPoints - 1) / 10 linear steps each plus the stop; any other
    // sweep type leaves it empty.
    void BuildFrequencyList();
    // With an instrument: start, stop and points clamped to its limits and the list rebuilt;
    // without: the limits of no analyzer (10 kHz .. 2e16 Hz, 1 .. 32001 points).
    void ApplyFrequencyLimits();
    // Programs the analyzer for the channel: sweep, ports, averaging, IF bandwidth and power
    // where the module takes them, the waveguide gate and the model's parameter. Clears the
    // measurement; without an instrument only the list is rebuilt. Always true.
    bool SetupInstrument();
    // Presets the analyzer and takes over its limits; true when the preset succeeded (also
    // true without an instrument, which has nothing to preset).
    bool PresetInstrument();
    // True when the analyzer has the channel's sweep (start and stop within 1 Hz, the same
    // points and sweep type). Otherwise shows message, then either sends the channel's sweep
    // again (adopt false) or takes the analyzer's sweep over and, unless noResend, sends it.
    bool VerifyInstrumentSettings(const std::string& message, bool adopt, bool noResend);
    // After a setup file was loaded or the instrument attached: the file's limits checked, the
    // set-up sent keeping the loaded measurement, verified, and the kept calibration offered
    // (uploaded without a question while uploadCalSetSilently is set). False when the file
    // lies beyond the analyzer.
    bool RestoreInstrumentState();
    // The channel became active: preset, then restore with the calibration uploaded silently.
    bool ActivateInstrument();
    // The set-up sends IF bandwidth and source power (module 5F/6A, 6E, or a handheld
    // analyzer other than the T4417W and T4428W).
    bool SupportsIfbwAndPower() const;
    // With an instrument: false, after a "Warning" box, when the start, stop or points lie
    // beyond the analyzer's limits.
    bool CheckFileAgainstInstrument();
    // "S<i><j>" of the channel's ports, "S<i>_<j>" when a port number is above 9; i receives.
    std::string PortLabel(int receiver, int source) const;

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
    // The kept plate and empty standards into the analyzer's data traces (needs an instrument);
    // false when the analyzer refused a selection or a download.
    bool UploadPlateStandards();
    bool UploadEmptyStandards();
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
    // measuring: S21 is selected on the analyzer first (false when that fails).
    bool EditStackSetup(bool measuring = true);
    // One of the stack dialog's measurements: the sample/backing stack into measuredS11 (forward,
    // one sweep) and measuredS22 (reverse, read back), or with the dielectric into measuredS21
    // and measuredS12. False when there is no analyzer or it refused a step.
    bool MeasureStack(bool withDielectric);

    // ---- Measure, retrieve and recalculate (LineMeasure.cpp, LineRetrieve.cpp) ---------------
    // The sequences fill the measured arrays from the analyzer. A sequence that fails or is
    // cancelled puts the previous measurement back and returns false: the channel keeps what
    // it had, and the document records nothing.
    // The whole measurement of the channel; true when data were measured and calculated.
    // Measure and Retrieve first forget the module's last failure (ClearInstrumentFailure), so
    // that TellInstrumentFailure tells the operator, under caption, what the analyzer failed
    // in since, if anything.
    bool Measure();
    void ClearInstrumentFailure();
    void TellInstrumentFailure(const char* caption);
    // What the module last failed in since ClearInstrumentFailure ("" when nothing).
    std::string InstrumentFailure();
    // True when the calibration the model needs is on; skipSelection: never offer the sheet.
    // caption: that of the refusal's message. False without that message when the analyzer
    // could not be asked (InstrumentFailure then names what failed).
    bool CheckCalibration(bool skipSelection, const char* caption = "Trigger Measurement");
    // The "Select Cal Set" sheet when the needed calibration is off; true when it is on after.
    bool SelectCalSet();
    // The model sequences: true when every parameter was read.
    bool MeasureTransmissionReflection();
    bool MeasureGated();
    bool MeasureShortBacked();
    bool MeasureArbitraryBacked();
    bool MeasureSingleDoubleThickness();
    // Reads the traces on the analyzer without sweeping, then calculates; true when read.
    bool Retrieve();
    // False, after telling the operator under that caption and opening the sample's sheet page,
    // when the sample has no thickness or the cutoff lies above the sweep's start.
    bool SampleGeometryAccepted(const char* caption);
    // Ends a measure or retrieve: the previous measurement back when it failed, else the new
    // one marked measured and calculated. Returns ok.
    bool FinishMeasurement(bool ok, const TwoPortData& previous);
    bool RetrieveTransmissionReflection();
    bool RetrieveSingleDoubleThickness();
    bool MeasureSequence();
    // Calculates again from the stored measurement; false when refused or cancelled.
    bool Recalculate();

    // ---- Fixture calibrations (LineGrl.cpp) ---------------------------------------------------
    // Every step checks the analyzer's answers and returns false when one was refused.
    // The full GRL computation from the plate and empty standards: false when the analyzer
    // refuses (cal-set kind 100: the operator is told it is not supported), with the previous
    // calibration, standards and analyzer terms kept. oneTier: the standards are raw (an ideal
    // cal set), the empty reflections are gated from the test set to the plate and no ideal
    // transmission terms are downloaded.
    bool ComputeGrl(bool oneTier = false);
    // The steps the calibration pages also run one by one.
    bool ComputeGrlErrorTerms();
    bool RecomputeTrackingFirstPass(bool download);
    bool RecomputeTrackingSecondPass(bool download);
    bool DownloadIdealTransmissionTerms();
    bool DownloadWithStoredLoadMatch();
    bool DownloadWithStoredTracking();
    // The analyzer's current two-port calibration copied into the cal set "copy"; false without
    // one.
    // why (when given) receives what stopped it.
    bool GetCalForGrl(std::string* why = nullptr);
    // The raw plate or empty standard (1601 points when the analyzer gives no count); a failed
    // read keeps the standard measured before.
    bool MeasureGrlPlate();
    bool MeasureGrlEmpty();
    // A two-port response/isolation calibration into calSetName from the measured standards
    // (at least the analyzer's point count each); the terms change only when it was downloaded.
    bool BuildResponseIsolationCal(const CData& isolationFwd, const CData& thruFwd,
                                   const CData& isolationRev, const CData& thruRev);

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
    // The points of `measured` whose gated reading the gate distorts; empty for a measurement
    // that was not gated.
    std::vector<bool> gateDistorted;
    // The points of the material last solved from a gated measurement that the gate's smear of
    // the sample's own responses can move beyond what a gated result holds; read only with
    // gateDistorted.
    std::vector<bool> gateSmeared;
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
