#pragma once
// CProbe: the measurement object of one channel of the coaxial-probe application. It holds
// one open-ended coaxial probe's sweep, analyzer settings, calibration choices and user
// standards, the measured standards and error terms, the raw sample reflection and the
// computed permittivity, and the analyzer state captured after a calibration. The numerics
// it runs are the functions of methods/probe/models, handed this channel's fields.
//
// Conventions: frequencies in hertz unless a field names its unit; inside the model, the
// solver and the calibration a lossy permittivity is e' - j e''; m_result holds (e', e'')
// with e'' positive, and an unsolved point 9999 + 9999j with the sensitivity 9999.
//
// Fields keep their historical names and order: the setup-file records, the sheets and the
// sequences address them directly. Copying a channel copies every field; the instrument,
// the document and the windows stay with the channel that has them (StaysWithChannel).

#include "methods/probe/channel/ProbeHost.h"
#include "methods/probe/channel/StaysWithChannel.h"
#include "methods/probe/channel/UserStandard.h"
#include "methods/probe/channel/VexaModule.h"
#include "methods/probe/models/Calibration.h"
#include "methods/probe/models/ProbeCoefficients.h"
#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
namespace velloran::probe {
class CDoing;
class CMeasuring;
} // namespace velloran::probe
class IMeas;
struct ProbePrompt;

// The analyzer limits every probe channel shares (the process holds one set).
struct ProbeAnalyzerLimits {
    double minFrequency = 1.0;  // Hz
    double maxFrequency = 2e16; // Hz
    std::int32_t minPoints = 1;
    std::int32_t maxPoints = 32001;
};

// Which form of the state block an older single-channel setup file holds.
enum class ProbeStateLayout {
    current,       // every item; the module choice renewed after the refresh standard
    withoutModels, // no standards' models; no renewal, refresh standard 3 kept only with a module
    oldest,        // no prompt and auto-refresh flags, models, module states; nothing renewed
};

// The layout of a single-channel file by its header text, compared byte-wise: above
// "QRVPravoE2" current, above "QRVPravoE" withoutModels, otherwise oldest.
ProbeStateLayout StateLayoutForHeader(std::string_view header);

class CProbe : public CComplex {
public:
    static constexpr int kLearnSize = 50000;
    static constexpr int kInstrumentIdSize = 200;

    // Default settings, then the probe type's coefficient set.
    CProbe();
    // Closes the windows this channel still has open.
    virtual ~CProbe();
    CProbe(const CProbe&) = default;
    CProbe& operator=(const CProbe&) = default;

    // Everything of source but this channel's own description and number.
    void CopySettingsFrom(const CProbe& source);

    // ---- Accessors --------------------------------------------------------------------
    void SetDocument(ProbeHost* host) { m_pDoc = host; }
    ProbeHost& Host() const { return m_pDoc.get() ? *m_pDoc.get() : NoProbeHost::Instance(); }
    int GetChannelNumber() const { return m_nChannel; }
    void SetChannelNumber(int number) { m_nChannel = number; }
    bool IsChannelSelected() const { return m_bSelected; }
    void SetChannelSelected(bool on) { m_bSelected = on; }
    std::string GetDescription() const { return m_strDescription; }
    // A null text stores an empty one.
    void SetDescription(const char* text) { m_strDescription = text ? text : ""; }
    void SetDescription(const std::string& text) { m_strDescription = text; }
    void SetNumPoints(int count) { m_nPoints = count; }
    void SetSweepType(int type) { m_nSweepType = type; }
    // Lends the instrument of the channel that became active (null: none): with one, the
    // module is initialised and the analyzer's identification read.
    void SetInstrument(IMeas* meas);
    IMeas* GetInstrument() const { return m_pMeas; }
    // Forgets the instrument when another channel becomes active.
    void ClearInstrument() { m_pMeas = nullptr; }
    // The analyzer identification text, up to its terminator.
    std::string InstrumentId() const;
    void SetInstrumentId(std::string_view id);
    // The list exactly as given (an imported sweep).
    void SetFrequencyList(const std::vector<double>& frequencies);

    // ---- Frequencies ------------------------------------------------------------------
    static ProbeAnalyzerLimits& Limits();
    // Stores a frequency given in hertz in the largest unit it reaches.
    void SetStartFrequency(double hz);
    void SetStopFrequency(double hz);
    // Start and stop in hertz from the value and its unit text.
    double GetStartFrequency() const;
    double GetStopFrequency() const;
    // Start (stop) kept inside the analyzer limits, stored back and returned in hertz: a start
    // below the minimum or at or above the maximum becomes the minimum; a stop at or below
    // the minimum or above the maximum becomes the maximum.
    double ClampStartFrequency();
    double ClampStopFrequency();
    // m_nPoints limited to the analyzer's point limits, stored back.
    int GetNumPoints();
    // m_freqs from the clamped sweep: linear; or logarithmic in ten segments of
    // (points - 1) / 10 steps plus the stop, start and stop alone below 11 points.
    void BuildFrequencyList();
    // With an instrument the sweep clamped and the list rebuilt; without one the limits of no
    // analyzer (1 Hz .. 2e16 Hz, 1 .. 32001 points), the list left alone.
    void RebuildSweep();
    // "2.5 GHz": the value in its largest unit with up to 12 significant digits.
    static std::string FormatFrequency(double hz);
    static std::string FormatInt(std::int32_t value);

    // ---- Probe model and solver --------------------------------------------------------------
    // What the numerics read of this channel.
    velloran::probe::ProbeModel Model() const;
    // The probe type's built-in coefficients (the impedance analyzers' substitution included);
    // other types keep theirs. The coefficient scale becomes 1.
    void LoadProbeCoefficients();
    // Another probe type takes its coefficient set at once. The error terms were solved with
    // the old type's model of the standards, so they no longer hold: the channel is no longer
    // calibrated. The same type changes nothing.
    void SetProbeType(int type);
    // Writes y and returns Y0 (1 + 0j).
    CComplex ProbeAdmittance(double frequency, CComplex eps, CComplex& y) const;
    CComplex ReflectionSlope(double frequency, CComplex eps) const;
    void ComputePermittivity(const double* frequencies, const CComplex* measured,
                             CComplex* permittivity, double* sensitivity, int count) const;
    void RefineStartValue(double frequency, CComplex y, CComplex& eps) const;
    void SolvePermittivityNewton(const double* frequencies, const CComplex* measured,
                                 CComplex* permittivity, double* sensitivity, int count) const;

    // ---- Standards and calibration -----------------------------------------------------------
    CComplex UserStdPermittivity(int k, double frequency) const;
    CComplex UserStdTableValue(int k, double frequency) const;
    static CComplex WaterPermittivity(double frequency, double celsius);
    CComplex StandardReflection(int k, double frequency) const;
    void SolveErrorTermsAtFrequency(double frequency, CComplex m1, CComplex m2, CComplex m3,
                                    CComplex& ed, CComplex& es, CComplex& er) const;
    // The module's states at point i as the known reflections (std::out_of_range past them).
    void SolveErrorTermsAtPoint(int i, CComplex m1, CComplex m2, CComplex m3, CComplex& ed,
                                CComplex& es, CComplex& er) const;
    // The terms of every point of m_freqs from the three measured standards. An array shorter
    // than the sweep raises std::out_of_range and leaves the terms as they were.
    void ComputeErrorTerms();
    // The same with the module's open, short and load as the known reflections.
    void ComputeModuleErrorTerms();
    // m_es and m_er scaled by m_refreshMeas over the refresh standard's known reflection.
    // Nothing changes for the module as refresh standard, or (std::out_of_range) when the
    // sweep or the terms hold fewer points than m_refreshMeas.
    void ApplyRefreshStandard();

    // ---- The analyzer: set-up and verification ----------------------------------------------
    // Module kinds by the document's instrument-module class id.
    bool IsModule5F6A() const;
    bool IsModule6E() const;
    bool IsTrekmodModule() const;
    bool SupportsIfbwAndPower() const;
    void ReadAnalyzerLimits();
    void InitInstrument();
    void ActivateInstrument();
    // The status window it opens stays open for the caller to close.
    void SetUpInstrument();
    // True when the analyzer agreed with the channel's sweep within four set-up rounds.
    bool VerifyInstrumentSettings(const std::string& message);
    bool CheckAnalyzerLimits();
    void RestoreAfterLoad(const std::string& fileId);
    bool CheckCalibrationOwner(const std::string& id);

    // ---- Calibration and measurement ---------------------------------------------------------
    // Each returns false when it stopped: no instrument, the operator aborted or declined, the
    // analyzer refused or answered short (the previous calibration then stays, told to the
    // operator), or a message said why.
    bool Calibrate();
    bool CalibrateStandard1();
    bool CalibrateStandard2();
    bool CalibrateStandard3();
    bool RefreshCalibration();
    bool RefreshWithModule();
    bool MeasureModuleStandards();
    bool MeasureModuleAsStandards();
    bool Measure(bool showPrompt);
    bool MeasureOnExternalTrigger();
    bool WaitForExternalTrigger();

    // ---- The calibration module --------------------------------------------------------------
    bool IsModuleInternal();
    bool SetModuleToThru();
    bool SetModuleOpen();
    bool SetModuleShort();
    bool SetModuleLoad();
    void ReleaseModule();
    bool DetermineModuleDirection();
    void ResetModule();

    // Table-type user standards of a file older than the table names point at the default
    // tables of the document's data folder ("std1.prn" ..), read when first needed.
    void LoadStandardFiles();
    // "Select Port...": a changed port uncalibrates the channel, goes to the analyzer and
    // renews the module choice. False when the port is the one the channel has.
    bool ChangePort(int port);
    // The sweep, port or probe type changed: the calibration no longer holds, and standards
    // measured for it belong to the old setting, so a calibration by standards starts again
    // from standard 1.
    void RestartCalibration();

    // ---- Prompts and status --------------------------------------------------------------------
    void ShowStatus(const std::string& message, const std::string& caption);
    void UpdateStatus(const std::string& message, const std::string& caption);
    void CloseStatusDialog();
    bool StatusDialogOpen() const;
    bool PromptDialogOpen() const;
    void ShowPrompt(const ProbePrompt& prompt);
    bool WaitForOperator();
    void EndPrompt();
    void ShowPromptText(const std::string& text);
    // True when a quit request was seen.
    bool PumpMessages();
    void NotifyView();
    std::string GetStdPrompt(int k) const; // k = 1 .. 3
    std::string GetStd1Prompt() const;
    std::string GetStd2Prompt() const;
    std::string GetStd3Prompt() const;
    std::string GetStdMeasuringText(int k) const; // k = 1 .. 3
    std::string GetStdSentText(int k) const;
    std::string GetRefreshPrompt() const;
    std::string GetRefreshMeasuringText() const;

    // ---- Records ----------------------------------------------------------------------------
    // Loading reads the whole record first: a record that fails raises the archive's error
    // and leaves the channel as it was. The module choice is renewed once the record is in.
    // The current record: settings with table files, schema 1, description, channel number.
    void Serialize(CArchive& ar);
    // Port, IF bandwidth, power, result, then the state block, then the three table files.
    void SerializeWithStdFiles(CArchive& ar);
    // Port, IF bandwidth, power, result, then the state block.
    void SerializeSettings(CArchive& ar);
    // The state block.
    void SerializeState(CArchive& ar);
    // A single-channel file's state block in its older layout (read only).
    void LoadState(CArchive& ar, ProbeStateLayout layout);

    // ---- Fields, in their historical order ---------------------------------------------------
    std::int32_t m_nPort = 1;     // analyzer port, 1-based
    CData m_result;               // (e', e'') of the last sample measurement
    double m_dIfBandwidth = -1.0; // Hz; above 0 it is set on the analyzer
    double m_dPower = -100.0;     // dBm; above -100 it is set on the analyzer
    std::int32_t m_nAverages = 1;
    std::array<CUserStandard, 3> m_userStd;
    std::array<std::int32_t, 3> m_nStdModel{1, 1,
                                            1}; // 0 Debye, 1 Cole-Cole, 2 Cole-Davidson, 3 table
    CVexaModule m_module;
    bool m_bModuleDirKnown = false;
    bool m_bModuleSideA = false;
    bool m_bShowPrompt = false;
    std::int32_t m_nTwinUnits = 0;
    double m_dTwinDiameter = 0.1562;
    double m_dTwinSpacing = 0.842;
    double m_dTwinDepth = 1.0;
    double m_dTwinLoad = 100.0; // ohms
    std::array<char, kInstrumentIdSize> m_szInstrumentId{};
    std::int16_t m_nLearnLength = 0;
    std::int32_t m_nReserved = 1;
    std::vector<std::uint8_t> m_learn = std::vector<std::uint8_t>(kLearnSize, 0);
    StaysWithChannel<velloran::probe::CMeasuring> m_pMeasuringDlg;
    CFreqList m_sensitivity;
    std::int32_t m_nResponse = 0; // 0 waiting, 1 continue, -1 abort
    bool m_bCalibrated = false;
    std::int32_t m_nStdsDone = 0; // bit 0 standard 1 measured, bit 1 standard 2
    StaysWithChannel<velloran::probe::CDoing> m_pStatusDlg;
    StaysWithChannel<ProbeHost> m_pDoc;
    double m_dStop = 20.0; // in m_strStopUnit
    double m_dStart = 1.0; // in m_strStartUnit
    std::int32_t m_nPoints = 101;
    std::string m_strStartUnit = "MHz";
    std::string m_strStopUnit = "GHz";
    std::int32_t m_nSweepType = 0; // 0 linear, 1 logarithmic
    StaysWithChannel<IMeas> m_pMeas;
    double m_dCoefA0 = 0.0;
    std::array<double, 29> m_adCoef{}; // a1 .. a29
    double m_dCoefD = 1.0;
    double m_dCoefScale = 1.0;
    CFreqList m_freqs;
    CData m_std1Meas, m_std2Meas, m_std3Meas;
    bool m_bAutoRefresh = false;
    CData m_moduleOpen, m_moduleShort, m_moduleLoad;
    CData m_refreshMeas;
    CData m_ed, m_es, m_er;
    CData m_sampleMeas;
    std::array<double, 3> m_dStdAlpha{0.0, 0.0, 0.013};
    std::array<double, 3> m_dStdEpsInf{1.0, 1e10, 4.23};
    std::array<double, 3> m_dStdEpsS{1.0, 1e10, 80.4};
    std::array<std::string, 3> m_strStdLabel{"Air", "Short", "20C Water"};
    std::array<double, 3> m_dStdTau{0.0, 0.0, 9.3e-12}; // seconds
    std::int32_t m_nRefreshStd = 0; // 0 air, 1 short, 2 water, 3 calibration module
    std::int32_t m_nCalType = 1;    // 0 load/air/short, 1 air/short/water, 2 user defined
    std::int32_t m_nProbeType = 1;  // 0 standard, 1 high temperature, 2 slim form, 3 performance
    double m_dWaterTemp = 25.0;     // degrees Celsius
    std::string m_strDescription;
    std::int32_t m_nChannel = 0; // 1-based
    bool m_bSelected = false;

private:
    struct CalibrationSnapshot;
    CalibrationSnapshot TakeSnapshot() const;
    // Puts the snapshot back, gives the analyzer its terms again, tells the operator; false.
    bool Refused(const CalibrationSnapshot& previous);
    // The same with the operator told `why`.
    bool Refused(const CalibrationSnapshot& previous, const std::string& why);
    // Why the module's readings of a refresh cannot be taken (a switch refused, or two of
    // open, short and load reading alike); empty when they can.
    std::string ModuleReadingFault() const;
    bool PrepareCalibration();
    // The operator's standard k (1 .. 3) measured, with the memory math air/short/water asks of
    // the analyzer after standards 1 and 2; false when the analyzer refused a step.
    bool MeasureStandard(IMeas& meas, int k);
    // Automation step k (1 or 2): standard k measured and its bit of m_nStdsDone set.
    bool MeasureAutomationStep(const CalibrationSnapshot& previous, int k);
    // The computed terms to the analyzer, its state captured, the channel calibrated and the
    // module's references measured; on a refusal the previous calibration is put back.
    bool DownloadCalibration(const CalibrationSnapshot& previous);
    // The terms to the analyzer and its state captured (true without an analyzer).
    bool SendTerms();
    // The module's open, short and load measured into the three arrays, sized to the sweep,
    // then back to thru; false when a measurement was refused.
    bool MeasureModuleStates(CData& open, CData& shorted, CData& load);
    bool ReadLearnString();
    bool ComputeTermsChecked();
    void CalibrationDone();
    void ComputeResult();
    // Steps the power down while the analyzer reports an unlevelled source, at most to the
    // analyzer's lowest power.
    void SetLevelledPower(double power);
    void StepPromptProgress();
    bool SetModuleStandard(int standard);
    CVexaModule::Chooser ModuleChooser();
    velloran::probe::StandardSet Standards() const;
    void StoreState(CArchive& ar);
    void StoreSettings(CArchive& ar);
    void StoreStdFiles(CArchive& ar) const;
    // Read into this object, in place; the public loaders run them on a staged copy.
    void ReadState(CArchive& ar, ProbeStateLayout layout);
    void ReadSettings(CArchive& ar);
    void ReadStdFiles(CArchive& ar);
    // Takes a fully read record over and settles the module choice for its layout.
    void TakeLoaded(const CProbe& loaded, ProbeStateLayout layout);
};
