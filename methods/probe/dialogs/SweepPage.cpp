/*
 * Checks a frequency sweep entered on a sheet and applies it to a probe channel. EditSweep copies
 * the channel's values into a SweepPageValues, shows them until the analyzer limits accept them,
 * then writes them back, restarts calibration and sets up the instrument. SweepPageCheck is a
 * separate check that needs no probe. The limits are reached through CProbe::Limits(), without a
 * probe object.
 */
#include "methods/probe/dialogs/SweepPage.h"

#include "instruments/core/IMeas.h"
#include "methods/probe/channel/Probe.h"
#include "model/format/FrequencyUnits.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"

namespace op = velloran::op;

namespace velloran::probe {

std::optional<std::string> SweepPageCheck(const SweepPageValues& v) {
    // Scaled by unit first, so a start of 1500 MHz is refused against a stop of 1 GHz although the
    // units differ.
    if (v.start * GetFrequencyFactor(v.startUnit) > v.stop * GetFrequencyFactor(v.stopUnit))
        return "The start frequency must be less than the stop frequency.";
    if (v.points <= 0)
        return "The number of points must be greater than zero.";
    if (v.sweepType == 1 && v.points <= 10)
        return "The number of points must be greater than 10 when the log sweep is used.";
    return std::nullopt;
}

std::optional<std::string> SweepLimitsCheck(CProbe& probe, const SweepPageValues& v) {
    if (probe.GetInstrument() == nullptr)
        CProbe::Limits() = {1.0, 1e12, 3, 16000};
    const ProbeAnalyzerLimits& l = CProbe::Limits();
    const double start = v.start * GetFrequencyFactor(v.startUnit);
    const double stop = v.stop * GetFrequencyFactor(v.stopUnit);
    // One hertz of slack below the minimum: for 1e6 Hz, 999999 Hz passes and 999998 Hz does not.
    // The stop frequency gets the same slack above the maximum.
    if (start < l.minFrequency - 1.0)
        return "The start frequency must be greater than " +
               CProbe::FormatFrequency(l.minFrequency);
    if (start > l.maxFrequency)
        return "The start frequency must be less than " + CProbe::FormatFrequency(l.maxFrequency);
    if (stop < l.minFrequency)
        return "The stop frequency must be greater than " + CProbe::FormatFrequency(l.minFrequency);
    if (stop > l.maxFrequency + 1.0)
        return "The stop frequency must be less than " + CProbe::FormatFrequency(l.maxFrequency);
    if (v.points < l.minPoints)
        return "The number of points must be greater than " + CProbe::FormatInt(l.minPoints);
    if (v.points > l.maxPoints)
        return "The number of points must be less than " + CProbe::FormatInt(l.maxPoints);
    return std::nullopt;
}

bool ValidateSweepPage(CProbe& probe, const SweepPageValues& values) {
    const auto message = SweepLimitsCheck(probe, values);
    if (!message)
        return false;
    op::Current().MessageBox(*message, "Frequency out of range", op::kOk | op::kIconNone);
    return true;
}

SweepPageValues SweepPageFor(CProbe& probe) {
    SweepPageValues v;
    v.stop = probe.m_dStop;
    v.stopUnit = probe.m_strStopUnit;
    v.start = probe.m_dStart;
    v.startUnit = probe.m_strStartUnit;
    v.points = probe.m_nPoints;
    v.ifBandwidth = probe.m_dIfBandwidth;
    v.power = probe.m_dPower;
    v.average = probe.m_nAverages;
    v.reserved = probe.m_nReserved;
    IMeas* meas = probe.GetInstrument();
    v.showPower = meas == nullptr || probe.SupportsIfbwAndPower();
    v.logAllowed = meas == nullptr || meas->HasListMode() == 0;
    // A stored log type falls back to linear when log is not allowed, and EditSweep writes that
    // back to the channel on OK.
    v.sweepType = v.logAllowed ? probe.m_nSweepType : 0;
    return v;
}

bool EditSweep(CProbe& probe, const ShowSweepSheet& show) {
    // Kept outside the loop so that refused entries come back for correction.
    SweepPageValues v = SweepPageFor(probe);
    const std::string caption =
        velloran::text::Sprintf("Calibration - Channel %d", probe.GetChannelNumber());
    do {
        // A missing callback counts as Cancel; the channel's fields are still untouched here.
        if (!show || !show(caption, v))
            return false;
    } while (ValidateSweepPage(probe, v));
    probe.m_dStop = v.stop;
    probe.m_strStopUnit = v.stopUnit;
    probe.m_dStart = v.start;
    probe.m_strStartUnit = v.startUnit;
    probe.m_nPoints = v.points;
    probe.m_dIfBandwidth = v.ifBandwidth;
    probe.m_dPower = v.power;
    probe.m_nSweepType = v.sweepType;
    probe.m_nReserved = v.reserved;
    probe.m_nAverages = v.average;
    // This call and the setup below take no sweep values, so the channel's fields are stored
    // before them.
    probe.RestartCalibration();
    // Stays in scope until the return, over both instrument calls.
    op::WaitCursor wait;
    probe.SetUpInstrument();
    probe.VerifyInstrumentSettings("The setup has been changed by the instrument.");
    return true;
}

} // namespace velloran::probe
