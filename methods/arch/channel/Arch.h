#pragma once
// CArch: the measurement object of one channel of the arch reflectivity application. It holds
// the channel's sweep and analyzer settings, the time-domain gate, the sixteen gated
// references of the arch calibration (TE and TM position, metal plate and empty fixture,
// S11 S21 S12 S22 each), the four normalised reflection coefficients of the last measurement,
// and a block of holder, model and gap-correction values that the Define Measurement sheet
// and the setup file carry without the arch measurement using them.
//
// Conventions: frequencies in hertz unless a field names its unit; gate times in seconds,
// the operator's search window and span in nanoseconds; ports 1-based; the channel measures
// S(port2,port1) and S(port1,port2). Reflection coefficients are relative to the metal
// plate (the plate itself reads -1); reflectivity is 20 log10 |R| dB, -200 dB for |R| = 0.
//
// Fields keep their historical names and order: the setup-file records, the sheet and the
// sequences address them directly. Copying a channel copies every field but the channel's
// own status window, which stays with the channel that opened it.

#include "methods/arch/channel/ArchHost.h"
#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"
#include "platform/operator/Operator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class IMeas;

class CArch : public CComplex {
public:
    static constexpr int kInstrumentIdSize = 200;
    static constexpr int kStatusDialogId = 173;
    // Which of the four references of a standard: index into m_tePlate and its siblings.
    enum Parameter { kS11 = 0, kS21 = 1, kS12 = 2, kS22 = 3 };

    CArch();
    virtual ~CArch();
    CArch(const CArch& other);
    CArch& operator=(const CArch& other);

    // Every member of other (arrays and texts copied, the lent pointers as they are); the
    // status window stays this channel's.
    void CopyFrom(const CArch& other);
    // CopyFrom, keeping this channel's description and number.
    void CopySettingsFrom(const CArch& other);

    // ---- Accessors --------------------------------------------------------------------
    int GetChannelNumber() const { return m_channelNumber; }
    void SetChannelNumber(int number) { m_channelNumber = number; }
    bool IsChannelSelected() const { return m_selected; }
    void SetChannelSelected(bool on) { m_selected = on; }
    std::string GetDescription() const { return m_description; }
    // A null text stores an empty one.
    void SetDescription(const char* text) { m_description = text ? text : ""; }
    void SetDescription(const std::string& text) { m_description = text; }
    void SetDocument(ArchHost* host) { m_document = host; }
    ArchHost& Host() const { return m_document ? *m_document : NoArchHost::Instance(); }
    void SetSweepType(int type) { m_sweepType = type; }
    void SetNumPoints(int count) { m_numPoints = count; }
    IMeas* GetInstrument() const { return m_instrument; }
    void DetachInstrument() { m_instrument = nullptr; }
    // The analyzer identification text up to its terminator.
    std::string InstrumentId() const;
    // The "TE and TM" command: set, it is cleared (the calibration stays valid for TE); clear,
    // it is set and the channel needs a calibration that includes the TM position.
    void SwitchTeAndTm();
    // The list exactly as given (an imported sweep).
    void SetFrequencyList(const std::vector<double>& frequencies);

    // ---- Instrument attachment ---------------------------------------------------------
    // Stores the pointer; a real one is initialised and its identification read.
    void SetInstrument(IMeas* meas);
    // Points from 3, then hold, most points, lowest and highest frequency.
    void ReadInstrumentLimits();
    // With an instrument: the sweep clamped and the list rebuilt. Without one: the limits of
    // no analyzer (1 .. 32001 points, 10 kHz .. 2e16 Hz), the list left alone.
    void ApplyFrequencyLimits();

    // ---- Frequencies --------------------------------------------------------------------
    // m_numPoints limited to the analyzer's points (the minimum wins), stored back.
    int ClampNumPoints();
    // Start (stop) kept inside the analyzer limits, stored back in its best unit, in hertz: a
    // start below the minimum or at or above the maximum becomes the minimum; a stop at or
    // below the minimum or above the maximum becomes the maximum.
    double ClampStartFrequency();
    double ClampStopFrequency();
    // Stores a frequency given in hertz in its best unit.
    void SetStartFrequency(double hz);
    void SetStopFrequency(double hz);
    // Start and stop in hertz as stored (value times the unit's factor).
    double StartHz() const;
    double StopHz() const;
    // m_frequencies from the clamped sweep: linear; or logarithmic in ten segments of
    // (points - 1) / 10 steps, then the stop, the first point set to the start exactly
    // (10k + 1 points); any other sweep type leaves it empty.
    void BuildFrequencyList();

    // ---- Status box ----------------------------------------------------------------------
    // Opens the channel's status window on first use; text, caption " - Channel %d", shown,
    // centred, messages pumped.
    void ShowStatus(std::string_view text, std::string_view caption);
    void CloseStatusDialog();
    bool HasStatusDialog() const { return m_statusDialog != nullptr; }
    static void PumpMessages();

    // ---- Gate shapes -----------------------------------------------------------------------
    // 0 "Maximun", 1 "Wide", 2 "Normal", anything else "Minimum".
    static std::string GetGateShapeText(int shape);
    // The exact names back; any other text 3.
    static int GateShapeFromText(std::string_view text);

    // ---- Instrument set-up and verification --------------------------------------------------
    bool IsModule5F6A() const;
    bool IsModule6E() const;
    bool IsDalqmodModule() const;
    bool SupportsFreeSpaceHolder() const;
    // Sends ports, sweep, averaging (and IF bandwidth and power for the modules that take
    // them); no measurement is present afterwards.
    void SetUpInstrument();
    void PresetInstrument();
    // True when the analyzer's start, stop (each within 1 Hz), points and sweep type equal
    // the channel's, and without an analyzer. Otherwise the message (caption "Instrument
    // Setup") and false, with the channel's setup sent again, or with adopt the analyzer's
    // sweep taken over (sent again unless noResend).
    bool VerifyInstrumentSettings(std::string_view message, bool adopt, bool noResend = false);
    // Preset, set-up, the analyzer state of the arch calibration restored (a preset turns the
    // correction off and resets the time-domain range), then the analyzer's sweep adopted
    // where it differs.
    void ActivateInstrument();
    // For an arch-calibrated channel, what the calibration left on the analyzer and Measure
    // relies on: the time-domain range the plate's peak is searched in, and the cal set the
    // references were measured through made active again. True without an analyzer, without
    // a calibration, or when the cal set was recalled (or none was named); a refusal tells
    // the operator and leaves the channel uncalibrated, so that Measure asks for a new
    // calibration instead of measuring without correction.
    bool RestoreArchCalibration();
    void RestoreInstrumentState();
    bool CheckFileAgainstInstrument();
    // 1 log, 0 linear, -1 unknown.
    int GetInstrumentSweepType();
    bool CheckTwoPortCal();
    void RefreshView();

    // ---- Measurement -------------------------------------------------------------------------
    bool Measure();
    bool MeasureReflectivity();
    bool ComputeResults();
    // The points of the data trace record that the gate distorts (the band's edges, nulls,
    // readings a wider gate reads otherwise, readings at the gate's floor) marked as no
    // reading, each position on its own. Returns what to tell the operator when the gate is
    // narrower than the sample's response; empty otherwise.
    std::string MarkGateDistortion();

    // ---- Calibration (the wizard's computation after Finish) -------------------------------
    // Writes the stored references into the analyzer's traces. Plate order S21 S12 S22 S11,
    // empty order S22 S11 S12 S21.
    void UploadTePlateStandards();
    void UploadTeEmptyStandards();
    void UploadTmPlateStandards();
    void UploadTmEmptyStandards();
    // Resizes the sixteen references to n points, keeping what they hold.
    void ResizeReferences(int n);
    // The analyzer gates the uploaded raw plate and empty arrays; the gated S21 and S12
    // replace the raw ones and the channel is calibrated. False (references, gate centres
    // and the calibrated flag as they were) when the analyzer refuses or answers short.
    bool ComputeCalibration();

    // ---- Records -------------------------------------------------------------------------------
    // Loading reads the whole record first: a record that fails raises the archive's error
    // and leaves the channel as it was.
    void Serialize(CArchive& ar);
    void SerializeV7_0108(CArchive& ar);
    void SerializeV6_02(CArchive& ar);
    void SerializeState(CArchive& ar);
    void SerializeStateWithoutGate(CArchive& ar);

    // ---- Fields, in their historical order ----------------------------------------------------
    double m_ifBandwidth = -1.0;   // Hz; 0 or less: the analyzer's own, read back
    double m_sourcePower = -100.0; // dBm; -100 or less: the analyzer's own, read back
    bool m_teAndTm = true;
    bool m_archCalibrated = false;
    std::string m_calDescription;
    // The analyzer's cal set the arch calibration was measured through; in memory only, as
    // the references are.
    std::string m_calSetName;
    double m_gateCentreS21 = 0.0; // s
    double m_gateCentreS12 = 0.0; // s
    double m_searchStartNs = 4.0; // ns
    double m_searchStopNs = 8.0;  // ns
    double m_gateSpanNs = 0.7;    // ns
    std::int32_t m_gateShape = 3; // 0 Maximum, 1 Wide, 2 Normal, 3 Minimum
    std::array<CData, 4> m_tePlate, m_teEmpty, m_tmPlate, m_tmEmpty; // S11 S21 S12 S22
    std::int32_t m_verifyEstimate = 0;
    std::int32_t m_lastSetupPage = 2;
    std::int32_t m_measurementPresent = 0;
    std::int32_t m_spareInt = 0;
    std::array<char, kInstrumentIdSize> m_instrumentId{};
    double m_minFrequency = 2e8;  // Hz
    double m_maxFrequency = 2e10; // Hz
    std::int32_t m_minPoints = 1;
    std::int32_t m_maxPoints = 1601;
    std::unique_ptr<velloran::op::StatusWindow> m_statusDialog; // owned, never copied
    std::int32_t m_setupFlag = 0;
    CData m_spareData1, m_spareData2;
    CFreqList m_frequencies; // Hz
    ArchHost* m_document = nullptr;
    double m_stopFrequency = 20.0;   // in m_stopUnit
    double m_startFrequency = 100.0; // in m_startUnit
    std::int32_t m_numPoints = 51;
    std::string m_startUnit = "MHz";
    std::string m_stopUnit = "GHz";
    std::int32_t m_sweepType = 0; // 0 linear, 1 logarithmic
    std::int32_t m_averageCount = 1;
    std::int32_t m_port1 = 1, m_port2 = 2;
    std::int32_t m_gapCorrectionOn = 0;
    double m_conductorInnerDiameter = 3.04, m_conductorOuterDiameter = 7.0; // m_coaxUnit
    double m_sampleInnerDiameter = 3.04, m_sampleOuterDiameter = 7.0;
    std::int32_t m_coaxUnit = 3;   // 0 inch, 1 mil, 2 cm, 3 mm
    std::int32_t m_holderType = 0; // 0 coax/TEM, 1 waveguide, 2 free space
    std::int32_t m_holderUnit = 3;
    double m_holderLength = 0.0, m_sampleThickness = 0.0, m_distanceToSample = 0.0;
    double m_cutoffFrequency = 0.0; // in m_cutoffUnit
    std::string m_cutoffUnit = "GHz";
    std::int32_t m_model = 0;
    std::int32_t m_measuredModel = -1;
    double m_waveguideWidth = 0.0, m_sampleWidth = 0.0; // m_waveguideUnit
    std::int32_t m_waveguideUnit = 3;
    IMeas* m_instrument = nullptr; // lent by the document, not owned
    CData m_tmReflectivityS21, m_teReflectivityS21, m_teReflectivityS12, m_tmReflectivityS12;
    // The last measurement's S21 sweeps gated again through the comparison gate about the
    // same centre (GateSensitivity.h) and normalised alike, and that gate's span per position
    // (ns, 0 when none fitted the sweep); in memory only.
    CData m_teComparisonS21, m_tmComparisonS21;
    std::array<double, 2> m_comparisonSpanNs{};
    std::array<double, 4> m_spareValues{};
    CComplex m_permittivityEstimate{1.0, 0.0};
    CComplex m_permeabilityEstimate{1.0, 0.0};
    std::array<double, 3> m_carriedParameters{40.0, 90.0, 40.0};
    double m_speedOfLight = 299792458.0;
    double m_mu0 = 1.256637061435916e-06;
    double m_epsilon0 = 8.8541878176204e-12;
    double m_airVelocityFactor = 0.9996756578651;
    std::string m_description;
    std::int32_t m_channelNumber = 0; // 1-based
    bool m_selected = false;

private:
    void StoreState(CArchive& ar, bool withGate);
    void ReadState(CArchive& ar, bool withGate);
    void TakeLoaded(CArch& loaded);
    // One pass of the measurement into the position's two reflection arrays; false when an
    // instrument step failed (the arrays then hold what was read so far).
    bool MeasurePass(CData& s21, CData& s12, bool te);
    // Gates the uploaded S21 and S12 of one position; false on a refused or short answer.
    bool GatePosition(std::array<CData, 4>& plate, std::array<CData, 4>& empty, bool tm);
};
