/*
 * Turns a channel's sweep settings into the frequencies to measure, with helpers for copying a
 * channel, its identification text, display texts and old file headers. Start and stop are stored
 * as a number plus a unit text, so code that needs hertz goes through the getters.
 * BuildFrequencyList clamps start, stop and point count to the limits shared by the channels,
 * stores them back and then fills m_freqs.
 */
#include "methods/probe/channel/Probe.h"

#include "methods/probe/channel/ProbeWindows.h"

#include "model/format/FrequencyUnits.h"
#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CProbe::CProbe() {
    LoadProbeCoefficients();
}

CProbe::~CProbe() {
    // Deleting null does nothing, so a channel without open windows needs no test.
    delete m_pMeasuringDlg.get();
    delete m_pStatusDlg.get();
}

void CProbe::CopySettingsFrom(const CProbe& source) {
    if (&source == this)
        return;
    // The assignment overwrites both values, so they are set aside first and put back after it.
    std::string description = m_strDescription;
    const std::int32_t channel = m_nChannel;
    *this = source;
    m_strDescription = std::move(description);
    m_nChannel = channel;
}

std::string CProbe::InstrumentId() const {
    const char* begin = m_szInstrumentId.data();
    const char* end = std::find(begin, begin + m_szInstrumentId.size(), '\0');
    return std::string(begin, end);
}

void CProbe::SetInstrumentId(std::string_view id) {
    m_szInstrumentId.fill('\0');
    // One byte is kept for the terminator: of the 200, at most 199 hold text and a longer id is
    // cut.
    const std::size_t n = std::min(id.size(), m_szInstrumentId.size() - 1);
    std::memcpy(m_szInstrumentId.data(), id.data(), n);
}

void CProbe::SetFrequencyList(const std::vector<double>& frequencies) {
    m_freqs.SetSize(static_cast<int>(frequencies.size()));
    for (int i = 0; i < m_freqs.GetSize(); ++i)
        m_freqs[i] = frequencies[static_cast<std::size_t>(i)];
}

ProbeAnalyzerLimits& CProbe::Limits() {
    static ProbeAnalyzerLimits limits;
    return limits;
}

void CProbe::SetStartFrequency(double hz) {
    m_dStart = hz;
    // ScaleFrequency rescales the stored value in place and returns its unit, so 2.5e9 ends as 2.5
    // in GHz; value and unit must change together.
    m_strStartUnit = ScaleFrequency(m_dStart);
}

void CProbe::SetStopFrequency(double hz) {
    m_dStop = hz;
    m_strStopUnit = ScaleFrequency(m_dStop);
}

double CProbe::GetStartFrequency() const {
    return m_dStart * GetFrequencyFactor(m_strStartUnit);
}

double CProbe::GetStopFrequency() const {
    return m_dStop * GetFrequencyFactor(m_strStopUnit);
}

double CProbe::ClampStartFrequency() {
    const ProbeAnalyzerLimits& limits = Limits();
    double start = GetStartFrequency();
    if (start < limits.minFrequency || start >= limits.maxFrequency)
        start = limits.minFrequency;
    SetStartFrequency(start);
    return start;
}

double CProbe::ClampStopFrequency() {
    const ProbeAnalyzerLimits& limits = Limits();
    double stop = GetStopFrequency();
    if (stop <= limits.minFrequency || stop > limits.maxFrequency)
        stop = limits.maxFrequency;
    SetStopFrequency(stop);
    return stop;
}

int CProbe::GetNumPoints() {
    const ProbeAnalyzerLimits& limits = Limits();
    m_nPoints = std::min(m_nPoints, limits.maxPoints);
    // The minimum is applied last, so it wins should the two limits ever conflict.
    m_nPoints = std::max(m_nPoints, limits.minPoints);
    return m_nPoints;
}

void CProbe::BuildFrequencyList() {
    const double start = ClampStartFrequency();
    const double stop = ClampStopFrequency();
    const int n = GetNumPoints();
    m_freqs.RemoveAll();
    if ((m_nSweepType & 1) == 0) {
        // Eleven points from 1 to 2 GHz give steps of 100 MHz; a single point gets step 0, which
        // avoids dividing by zero, and is the start.
        const double step = n > 1 ? (stop - start) / (n - 1) : 0.0;
        for (int i = 1; i <= n; ++i)
            m_freqs.Add(start + (i - 1) * step);
        return;
    }
    // Integer division can shorten the list: 101 and 105 points both give m = 10 and so 101
    // entries. Take the count from m_freqs, not from m_nPoints.
    const int m = (n - 1) / 10;
    // Below 11 points a segment holds no step: the sweep is its two ends.
    if (m == 0) {
        m_freqs.Add(start);
        m_freqs.Add(stop);
        return;
    }
    const double ls = std::log10(start);
    const double le = std::log10(stop);
    const double w = (le - ls) / 10.0;
    for (int k = 0; k < 10; ++k) {
        const double a = std::pow(10.0, ls + k * w);
        const double b = std::pow(10.0, ls + (k + 1) * w);
        // Points are evenly spaced within a segment, and its end b is left out because the next
        // segment starts there.
        for (int i = 0; i < m; ++i)
            m_freqs.Add(a + i * (b - a) / m);
    }
    m_freqs.Add(stop);
    // Going through log10 and pow can shift the first value slightly, so the exact start is put
    // back.
    m_freqs[0] = start;
}

void CProbe::RebuildSweep() {
    if (m_pMeas.get() != nullptr) {
        ClampStartFrequency();
        ClampStopFrequency();
        BuildFrequencyList();
        return;
    }
    // This resets the shared set, so other channels see these limits too.
    Limits() = ProbeAnalyzerLimits{};
}

std::string CProbe::FormatFrequency(double hz) {
    const char* unit = " Hz";
    double value = hz;
    // Each threshold belongs to the larger unit: 1000 becomes "1 KHz", 999 stays "999 Hz".
    if (hz >= 1e9) {
        value = hz / 1e9;
        unit = " GHz";
    } else if (hz >= 1e6) {
        value = hz / 1e6;
        unit = " MHz";
    } else if (hz >= 1e3) {
        value = hz / 1e3;
        unit = " KHz";
    }
    std::string text = velloran::text::Sprintf("%.12g", value) + unit;
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string CProbe::FormatInt(std::int32_t value) {
    return std::to_string(value);
}

ProbeStateLayout StateLayoutForHeader(std::string_view header) {
    // The higher header is tested first, since whatever sorts above it also sorts above the
    // shorter one. The comparison is strict: "QRVPravoE2" itself gives withoutModels and
    // "QRVPravoE" gives oldest.
    if (header > std::string_view("QRVPravoE2"))
        return ProbeStateLayout::current;
    if (header > std::string_view("QRVPravoE"))
        return ProbeStateLayout::withoutModels;
    return ProbeStateLayout::oldest;
}
