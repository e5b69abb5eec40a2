/*
 * Builds the label and value rows that describe a channel in a report. ReadAnalyzerBack supplies
 * the analyzer's own values, FillChannelSettingsTable puts them with the channel's settings into
 * two pairs of parallel lists, and ShowMeasuredSweep can then overwrite the sweep rows with those
 * of the measurement. That last step finds its rows by label text, so it has to follow the filling
 * and the labels must agree in both places.
 */
#include "app/report/ChannelSettingsTable.h"

#include "engine/line/CalcModelNames.h"
#include "engine/line/Line.h"
#include "engine/line/LineUnits.h"
#include "instruments/core/IMeas.h"
#include "model/format/FrequencyUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Holds at most 255 characters; longer text is cut, not overrun. Strings must be passed as
// c_str(), since the arguments go to a C variadic function.
template <typename... Args> std::string Printf(const char* format, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Replaces the value of an existing row and never adds one: an unknown label changes nothing. The
// value is moved out at the match, so a label should occur only once.
void SetValue(ChannelReportTables& t, const std::string& label, std::string value) {
    for (std::size_t i = 0; i < t.settingsLabels.size() && i < t.settingsValues.size(); ++i)
        if (t.settingsLabels[i] == label)
            t.settingsValues[i] = std::move(value);
}

// The tolerance is relative, so rounding in the unit conversion does not count as a change: at 10
// GHz, up to 10 Hz passes. Two zeros are near as well.
bool Near(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

void ShowMeasuredSweep(ChannelReportTables& t, const LineSweep& s,
                       const std::vector<double>& measuredHz) {
    if (measuredHz.empty())
        return;
    const double startFactor = GetFrequencyFactor(s.startUnit);
    const double stopFactor = GetFrequencyFactor(s.stopUnit);
    // Only the count and the two ends are compared; the points between them are not looked at.
    const bool same = static_cast<int>(measuredHz.size()) == s.numPoints &&
                      Near(measuredHz.front(), s.startFrequency * startFactor) &&
                      Near(measuredHz.back(), s.stopFrequency * stopFactor);
    if (same)
        return;
    // Dividing by the factor turns Hz back into the sweep's unit: 8.2e9 Hz with a factor of 1e9
    // for GHz prints as 8.20 GHz.
    SetValue(t, "Frequency",
             Printf("%.2f %s ~ %.2f %s", measuredHz.front() / startFactor, s.startUnit.c_str(),
                    measuredHz.back() / stopFactor, s.stopUnit.c_str()));
    SetValue(t, "Number of Points", Printf("%d", static_cast<int>(measuredHz.size())));
}

AnalyzerReadback ReadAnalyzerBack(const CLine& line) {
    AnalyzerReadback r;
    IMeas* instrument = line.instrument;
    if (!instrument)
        return r;
    double value = 0;
    // A return of 0 counts as success. A failed call or a value that is not finite leaves the
    // field empty, so the table falls back to the channel's setting.
    if (instrument->ReadPower(&value) == 0 && std::isfinite(value))
        r.sourcePower = value;
    value = 0;
    if (instrument->ReadIFBW(&value) == 0 && std::isfinite(value) && value > 0)
        r.ifBandwidth = value;
    return r;
}

ChannelReportTables FillChannelSettingsTable(const CLine& line, const std::string& instrumentId,
                                             const std::string& productNameAndVersion,
                                             const AnalyzerReadback& readback) {
    ChannelReportTables t;
    // Adds to both lists at once, which keeps label i and value i together; sample does the same
    // for the second pair.
    auto setting = [&t](std::string label, std::string value) {
        t.settingsLabels.push_back(std::move(label));
        t.settingsValues.push_back(std::move(value));
    };
    auto sample = [&t](std::string label, std::string value) {
        t.sampleLabels.push_back(std::move(label));
        t.sampleValues.push_back(std::move(value));
    };
    const LineSweep& s = line.sweep;
    const SampleHolder& h = line.holder;
    setting("Instrument", instrumentId);
    setting("Frequency", Printf("%.2f %s ~ %.2f %s", s.startFrequency, s.startUnit.c_str(),
                                s.stopFrequency, s.stopUnit.c_str()));
    setting("Number of Points", Printf("%d", s.numPoints));
    // -100 dBm and 0 Hz and below are the channel's "keep the analyzer's value", no reading.
    std::optional<double> power = readback.sourcePower;
    if (!power && s.sourcePower > -100.0)
        power = s.sourcePower;
    if (power)
        setting("Power", Printf("%.2f dBm", *power));
    std::optional<double> ifbw = readback.ifBandwidth;
    if (!ifbw && s.ifBandwidth > 0.0)
        ifbw = s.ifBandwidth;
    // The bound keeps the conversion to int defined; a value at or above it gets no row. Fractions
    // are cut off, so 999.7 prints as 999 Hz.
    if (ifbw && *ifbw < 2147483647.0)
        setting("IFBW", Printf("%d Hz", static_cast<int>(*ifbw)));
    setting("Corvane Q7360R Software", productNameAndVersion);
    const int model = line.options.model;
    const char* modelName = CalcModelName(model);
    // A model without a name gives an empty value, because building a string from a null pointer
    // is undefined.
    setting("Measurement Model", modelName ? modelName : "");
    setting("Sample Holder Type", line.GetHolderTypeName());
    if (h.holderType == WAVEGUIDE) {
        setting("Cutoff Frequency", Printf("%f %s", h.cutoffFrequency, h.cutoffUnit.c_str()));
    }
    const std::string unit = LengthUnitName(h.lengthUnit);
    auto length = [&unit](double value) { return Printf("%f %s", value, unit.c_str()); };
    // The model decides which lengths are listed, all in the holder's one length unit. For the
    // first group a free-space holder changes only the label: the same holderLength is then shown
    // as the metal plate's thickness.
    switch (model) {
    case NRW:
    case NIST:
    case FAST:
    case SHORT_BACKED:
    case ARB_BACKED:
    case POLY_UE:
    case POLY_E:
        setting(h.holderType == FREESPACE ? "Metal Plate Thickness" : "Sample Holder Length",
                length(h.holderLength));
        setting("Distance to Sample", length(h.distanceToSample));
        sample("Sample Thickness", length(h.sampleThickness));
        break;
    // These models list no distance to the sample.
    case TWO_THICKNESS:
    case STACK:
        setting("Sample Holder Length", length(h.holderLength));
        sample("Single Sample Thickness", length(h.sampleThickness));
        break;
    default: // the HT model reads no geometry
        break;
    }
    return t;
}
