/*
 * Fits one channel's sweep to the limits of its analyzer and turns it into a list of frequencies.
 * SetInstrument comes first, ReadInstrumentLimits then fetches the limits, and
 * ApplyFrequencyLimits clamps the sweep to them and rebuilds the list. Start and stop are stored
 * as a value with a unit and are converted to hertz for each comparison. The remaining code copies
 * channels, shows progress in the channel's own window and converts gate shapes to and from their
 * names.
 */
#include "methods/arch/channel/Arch.h"

#include "instruments/core/IMeas.h"
#include "model/format/FrequencyUnits.h"
#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

NoArchHost& NoArchHost::Instance() {
    // Created at the first call and kept until the program ends, so the reference that Host
    // returns for a channel without a document stays valid.
    static NoArchHost host;
    return host;
}

CArch::CArch() = default;

CArch::~CArch() = default;

CArch::CArch(const CArch& other) : CComplex(other) {
    CopyFrom(other);
}

CArch& CArch::operator=(const CArch& other) {
    CopyFrom(other);
    return *this;
}

// The copy is written out by hand because the owned status window cannot be copied. A new field
// must be added here too, otherwise the target silently keeps its old value.
void CArch::CopyFrom(const CArch& o) {
    if (&o == this)
        return;
    m_ifBandwidth = o.m_ifBandwidth;
    m_sourcePower = o.m_sourcePower;
    m_teAndTm = o.m_teAndTm;
    m_archCalibrated = o.m_archCalibrated;
    m_calDescription = o.m_calDescription;
    m_calSetName = o.m_calSetName;
    m_gateCentreS21 = o.m_gateCentreS21;
    m_gateCentreS12 = o.m_gateCentreS12;
    m_searchStartNs = o.m_searchStartNs;
    m_searchStopNs = o.m_searchStopNs;
    m_gateSpanNs = o.m_gateSpanNs;
    m_gateShape = o.m_gateShape;
    m_teComparisonS21 = o.m_teComparisonS21;
    m_tmComparisonS21 = o.m_tmComparisonS21;
    m_comparisonSpanNs = o.m_comparisonSpanNs;
    m_tePlate = o.m_tePlate;
    m_teEmpty = o.m_teEmpty;
    m_tmPlate = o.m_tmPlate;
    m_tmEmpty = o.m_tmEmpty;
    m_verifyEstimate = o.m_verifyEstimate;
    m_lastSetupPage = o.m_lastSetupPage;
    m_measurementPresent = o.m_measurementPresent;
    m_spareInt = o.m_spareInt;
    m_instrumentId = o.m_instrumentId;
    m_minFrequency = o.m_minFrequency;
    m_maxFrequency = o.m_maxFrequency;
    m_minPoints = o.m_minPoints;
    m_maxPoints = o.m_maxPoints;
    m_setupFlag = o.m_setupFlag;
    m_spareData1 = o.m_spareData1;
    m_spareData2 = o.m_spareData2;
    m_frequencies = o.m_frequencies;
    m_document = o.m_document;
    m_stopFrequency = o.m_stopFrequency;
    m_startFrequency = o.m_startFrequency;
    m_numPoints = o.m_numPoints;
    m_startUnit = o.m_startUnit;
    m_stopUnit = o.m_stopUnit;
    m_sweepType = o.m_sweepType;
    m_averageCount = o.m_averageCount;
    m_port1 = o.m_port1;
    m_port2 = o.m_port2;
    m_gapCorrectionOn = o.m_gapCorrectionOn;
    m_conductorInnerDiameter = o.m_conductorInnerDiameter;
    m_conductorOuterDiameter = o.m_conductorOuterDiameter;
    m_sampleInnerDiameter = o.m_sampleInnerDiameter;
    m_sampleOuterDiameter = o.m_sampleOuterDiameter;
    m_coaxUnit = o.m_coaxUnit;
    m_holderType = o.m_holderType;
    m_holderUnit = o.m_holderUnit;
    m_holderLength = o.m_holderLength;
    m_sampleThickness = o.m_sampleThickness;
    m_distanceToSample = o.m_distanceToSample;
    m_cutoffFrequency = o.m_cutoffFrequency;
    m_cutoffUnit = o.m_cutoffUnit;
    m_model = o.m_model;
    m_measuredModel = o.m_measuredModel;
    m_waveguideWidth = o.m_waveguideWidth;
    m_sampleWidth = o.m_sampleWidth;
    m_waveguideUnit = o.m_waveguideUnit;
    m_instrument = o.m_instrument;
    m_tmReflectivityS21 = o.m_tmReflectivityS21;
    m_teReflectivityS21 = o.m_teReflectivityS21;
    m_teReflectivityS12 = o.m_teReflectivityS12;
    m_tmReflectivityS12 = o.m_tmReflectivityS12;
    m_spareValues = o.m_spareValues;
    m_permittivityEstimate = o.m_permittivityEstimate;
    m_permeabilityEstimate = o.m_permeabilityEstimate;
    m_carriedParameters = o.m_carriedParameters;
    m_speedOfLight = o.m_speedOfLight;
    m_mu0 = o.m_mu0;
    m_epsilon0 = o.m_epsilon0;
    m_airVelocityFactor = o.m_airVelocityFactor;
    m_description = o.m_description;
    m_channelNumber = o.m_channelNumber;
    m_selected = o.m_selected;
}

void CArch::CopySettingsFrom(const CArch& other) {
    if (&other == this)
        return;
    // Both values are saved first because CopyFrom overwrites them.
    std::string description = m_description;
    const std::int32_t number = m_channelNumber;
    CopyFrom(other);
    m_description = std::move(description);
    m_channelNumber = number;
}

std::string CArch::InstrumentId() const {
    const char* begin = m_instrumentId.data();
    // The search ends at the array's size, so a text without a terminator is not read past its
    // end.
    return std::string(begin, std::find(begin, begin + kInstrumentIdSize, '\0'));
}

void CArch::SwitchTeAndTm() {
    if (m_teAndTm) {
        m_teAndTm = false;
        return;
    }
    m_teAndTm = true;
    m_archCalibrated = false;
}

void CArch::SetFrequencyList(const std::vector<double>& frequencies) {
    // Only the list changes: start, stop and point count keep their values, and the next
    // BuildFrequencyList replaces what was given here.
    m_frequencies.SetSize(static_cast<int>(frequencies.size()));
    for (int i = 0; i < m_frequencies.GetSize(); ++i)
        m_frequencies[i] = frequencies[static_cast<std::size_t>(i)];
}

void CArch::SetInstrument(IMeas* meas) {
    m_instrument = meas;
    // Detaching with null keeps the identification text of the earlier instrument.
    if (meas == nullptr)
        return;
    meas->Init();
    // The module writes up to its terminator; the last byte stays a terminator whatever it
    // leaves in the buffer.
    std::array<char, kInstrumentIdSize + 56> id{};
    meas->GetInstrumentId(id.data());
    m_instrumentId.fill('\0');
    // At most 199 of the 200 bytes are copied, and the fill before it removes the rest of a longer
    // earlier text.
    const std::size_t n = std::min<std::size_t>(std::strlen(id.data()), kInstrumentIdSize - 1);
    std::memcpy(m_instrumentId.data(), id.data(), n);
}

void CArch::ReadInstrumentLimits() {
    m_minPoints = 3;
    if (m_instrument == nullptr)
        return;
    m_instrument->Hold();
    // Each limit is read into a local and stored only when the call returns 0, so a refused query
    // keeps the earlier limit.
    int points = m_maxPoints;
    if (m_instrument->GetMaxPoints(&points) == 0)
        m_maxPoints = points;
    double low = m_minFrequency;
    if (m_instrument->GetMinFreq(&low) == 0)
        m_minFrequency = low;
    double high = m_maxFrequency;
    if (m_instrument->GetMaxFreq(&high) == 0)
        m_maxFrequency = high;
}

void CArch::ApplyFrequencyLimits() {
    if (m_instrument != nullptr) {
        ClampStartFrequency();
        ClampStopFrequency();
        SetNumPoints(m_numPoints);
        BuildFrequencyList();
        return;
    }
    // Only the limits change here; start, stop and points are fitted to them at the next clamp.
    m_minPoints = 1;
    m_minFrequency = 10000.0;
    m_maxPoints = 32001;
    m_maxFrequency = 2e16;
}

int CArch::ClampNumPoints() {
    int n = m_numPoints;
    if (n > m_maxPoints)
        n = m_maxPoints;
    if (n < m_minPoints)
        n = m_minPoints;
    m_numPoints = n;
    return n;
}

// Value and unit have to change together, because StartHz multiplies the one by the factor of the
// other.
void CArch::SetStartFrequency(double hz) {
    m_startFrequency = hz;
    m_startUnit = ScaleFrequency(m_startFrequency);
}

void CArch::SetStopFrequency(double hz) {
    m_stopFrequency = hz;
    m_stopUnit = ScaleFrequency(m_stopFrequency);
}

double CArch::StartHz() const {
    return GetFrequencyFactor(m_startUnit) * m_startFrequency;
}

double CArch::StopHz() const {
    return GetFrequencyFactor(m_stopUnit) * m_stopFrequency;
}

double CArch::ClampStartFrequency() {
    double f = StartHz();
    // With limits of 2e8 and 2e10, a start of 1e8 becomes 2e8. A start of exactly 2e10 also
    // becomes 2e8, since it would leave no room for a sweep above it.
    if (f < m_minFrequency || f >= m_maxFrequency)
        f = m_minFrequency;
    SetStartFrequency(f);
    return f;
}

double CArch::ClampStopFrequency() {
    double f = StopHz();
    // The mirror of the start's rule: with the same limits, stops of 3e10 and of exactly 2e8 both
    // become 2e10.
    if (f <= m_minFrequency || f > m_maxFrequency)
        f = m_maxFrequency;
    SetStopFrequency(f);
    return f;
}

void CArch::BuildFrequencyList() {
    const double start = ClampStartFrequency();
    const double stop = ClampStopFrequency();
    const int n = ClampNumPoints();
    m_frequencies.RemoveAll();
    if (m_sweepType == 0) {
        // From 100 to 200 with 5 points the step is 25, which gives 100, 125, 150, 175 and 200. A
        // single point takes step 0, which avoids a division by zero and leaves just the start.
        const double step = n > 1 ? (stop - start) / (n - 1) : 0.0;
        for (int i = 1; i <= n; ++i)
            m_frequencies.Add(start + (i - 1) * step);
        return;
    }
    if (m_sweepType != 1)
        return;
    // The logarithm needs a start above zero, which the clamp provides as long as the minimum
    // frequency is positive.
    const double a = std::log10(start);
    const double b = std::log10(stop);
    const double d = (b - a) / 10.0;
    // The division drops the remainder: 51 points give k = 5 and a list of 10 * 5 + 1 = 51, while
    // 55 points also give k = 5 and therefore 51 entries. m_numPoints itself keeps the requested
    // count.
    const int k = (n - 1) / 10;
    for (int c = 0; c < 10; ++c) {
        const double f0 = std::pow(10.0, a + c * d);
        const double f1 = std::pow(10.0, a + (c + 1) * d);
        // Segments are equal in the logarithm, but the points inside one are evenly spaced in
        // hertz. From 1e9 to 1e10 the first segment ends near 1.259e9, so with k = 5 its steps are
        // about 5.18e7. Its end is left out because the next segment begins there.
        for (int i = 0; i < k; ++i)
            m_frequencies.Add(f0 + i * (f1 - f0) / k);
    }
    m_frequencies.Add(stop);
    // Going through log10 and pow can change the last digits, so the start is put back as given.
    m_frequencies[0] = start;
}

void CArch::ShowStatus(std::string_view text, std::string_view caption) {
    if (!m_statusDialog)
        m_statusDialog = velloran::op::Current().CreateStatusWindow(kStatusDialogId);
    m_statusDialog->SetText(text);
    m_statusDialog->SetTitle(std::string(caption) +
                             velloran::text::Sprintf(" - Channel %d", m_channelNumber));
    m_statusDialog->Show();
    m_statusDialog->Center();
    // Waiting messages are handled before the caller goes on, so handlers can run inside this
    // call.
    PumpMessages();
}

void CArch::CloseStatusDialog() {
    // This destroys the window; the next ShowStatus creates a new one.
    m_statusDialog.reset();
}

void CArch::PumpMessages() {
    velloran::op::Current().PumpMessages();
}

// The spelling has to agree with GateShapeFromText, which compares exactly: "Maximum" would come
// back as 3, not 0.
std::string CArch::GetGateShapeText(int shape) {
    switch (shape) {
    case 0:
        return "Maximun";
    case 1:
        return "Wide";
    case 2:
        return "Normal";
    default:
        return "Minimum";
    }
}

int CArch::GateShapeFromText(std::string_view text) {
    if (text == "Minimum")
        return 3;
    if (text == "Normal")
        return 2;
    if (text == "Wide")
        return 1;
    if (text == "Maximun")
        return 0;
    // The fallback matches the default name above, so a shape of 7 becomes "Minimum" and reads
    // back as 3.
    return 3;
}
