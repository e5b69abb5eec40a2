/*
 * Builds the texts of one marker readout: a label, the stimulus and one or two values chosen by
 * plot format. Finite values take their text from the display format or the automatic unit prefix,
 * while infinities and not-a-number get fixed words. The Smith case first turns the reflection
 * coefficient into ohms, where an infinity is an expected result.
 */
#include "chart/marker/MarkerReadout.h"

#include "model/format/DisplayFormat.h"
#include "model/format/UnitPrefix.h"

#include <cmath>

namespace {

// Not-a-number and infinities have no prefix to choose.
std::string WithAutoUnit(double value, const std::string& unit) {
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
        return unit.empty() ? text : std::string(text) + " " + unit;
    }
    return FormatWithAutoUnit(value, unit, unit, true);
}

// The caller has already built the formatted text; for a non-finite value it is dropped.
std::string DisplayText(double value, const std::string& unit, const std::string& formatted) {
    return std::isfinite(value) ? formatted : WithAutoUnit(value, unit);
}

} // namespace

double SmithResistance(double re, double im) {
    // The squared distance from the point 1 + j0. For re = 0.5, im = 0 it is 0.25, giving 50 *
    // 0.75 / 0.25 = 150 ohm.
    const double d = (1.0 - re) * (1.0 - re) + im * im;
    if (d == 0.0)
        return HUGE_VAL; // the open circuit
    return 50.0 * (1.0 - re * re - im * im) / d;
}

double SmithReactance(double re, double im) {
    const double d = (1.0 - re) * (1.0 - re) + im * im;
    if (d == 0.0)
        return HUGE_VAL;
    // For re = 0, im = 1 the divisor is 2 and the reactance 50 ohm.
    return 50.0 * 2.0 * im / d;
}

int MarkerReadoutSlot(int i) {
    // Steps 0 to 8 give slots 1 to 9, and step 9 gives the reference, which so comes last.
    return i < 9 ? i + 1 : 0;
}

MarkerReadoutTexts BuildMarkerReadout(int slot, bool activeMark, bool delta, double stimulus,
                                      double x, double y, int format,
                                      const CDisplayFormat& display) {
    MarkerReadoutTexts t;
    // The marks add up in this order: an active delta marker in slot 3 reads ">Δ3:".
    if (activeMark)
        t.text1 += L">";
    if (delta)
        t.text1 += L"\u0394";
    t.text1 += slot == 0 ? std::wstring(L"R:") : std::to_wstring(slot) + L":";
    t.text2 = WithAutoUnit(stimulus, "Hz");
    switch (format) {
    case 14:
        t.text3 = WithAutoUnit(SmithResistance(x, y), "Ohm");
        t.text4 = WithAutoUnit(SmithReactance(x, y), "Ohm");
        break;
    case 4:
    case 8:
    case 13:
        t.text3 = DisplayText(x, display.GetXUnit(), display.FormatX(x, true));
        t.text4 = DisplayText(y, display.GetYUnit(), display.FormatY(y, true));
        break;
    default:
        t.text3 = DisplayText(y, display.GetYUnit(), display.FormatY(y, true));
        break;
    }
    return t;
}
