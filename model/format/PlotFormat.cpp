/*
 * Answers questions about a plot format from one constant table indexed by the format code, plus a
 * few rules on code ranges. Names and units go through RowOf, which supplies a fallback row for
 * codes outside the table, so those lookups need no range check by the caller. The functions keep
 * no state; the last ones handle trace-math codes, unit texts and port labels without the table.
 */
#include "model/format/PlotFormat.h"

#include "platform/text/Printf.h"
#include "platform/text/Strings.h"

#include <iterator>

namespace {

struct Row {
    const char* shortName;
    const char* longName;
    const wchar_t* wideName;
    const char* xUnit;
    const char* yUnit;
};

// A row's position is its format code, so rows must follow the enum's order; the assertion below
// checks only their number and would miss two swapped rows.
constexpr Row kRows[] = {
    {"", "", L"", "Hz", ""},
    {"e'", "e'", L"\u03B5'", "Hz", ""},
    {"e''", "e''", L"\u03B5''", "Hz", ""},
    {"e''/e'", "Loss Tangent e", L"Loss Tangent \u03B5", "Hz", ""},
    {"e',e''", "Cole - Cole e", L"Cole - Cole \u03B5", "", ""},
    {"u'", "u'", L"\u03BC'", "Hz", ""},
    {"u''", "u''", L"\u03BC''", "Hz", ""},
    {"u''/u'", "Loss Tangent u", L"Loss Tangent \u03BC", "Hz", ""},
    {"u',u''", "Cole - Cole u", L"Cole - Cole \u03BC", "", ""},
    {"LogM", "Log Mag", L"Log Mag", "Hz", "dB"},
    {"LinM", "Linear Mag", L"Linear Mag", "Hz", "U"},
    {"Phase", "Phase", L"Phase", "Hz", "deg"},
    {"PhaseU", "Phase Unwrapped", L"Phase Unwrapped", "Hz", "deg"},
    {"Polar", "Polar", L"Polar", "U", "U"},
    {"Smith", "Smith Chart", L"Smith Chart", "U", "U"},
    {"Delay", "Group Delay", L"Group Delay", "Hz", "s"},
    {"SWR", "SWR", L"SWR", "Hz", "U"},
    {"Real", "Real", L"Real", "Hz", "U"},
    {"Imag", "Imaginary", L"Imaginary", "Hz", "U"},
};

static_assert(std::size(kRows) == kPlotFormatCount, "one row per plot format");

constexpr Row kUnknown = {"Unknown", "Unknown", L"Unknown", "Hz", ""};

const Row& RowOf(int format) {
    return format >= 0 && format < kPlotFormatCount ? kRows[format] : kUnknown;
}

} // namespace

std::string PlotFormatShortName(int format) {
    return RowOf(format).shortName;
}

std::string PlotFormatLongName(int format) {
    return RowOf(format).longName;
}

std::wstring PlotFormatLongNameW(int format) {
    return RowOf(format).wideName;
}

int PlotFormatFromName(const std::string& name) {
    // These two names are tested apart, as no table row carries them; they share codes 1 and 2
    // with e' and e''.
    if (name == "TE")
        return 1;
    if (name == "TM")
        return 2;
    for (int f = kPlotEpsReal; f < kPlotFormatCount; ++f)
        if (name == kRows[f].shortName)
            return f;
    return 0;
}

int GetPlotFormatFamily(int format) {
    if (IsPermittivityFormat(format) || IsPermeabilityFormat(format))
        return 1;
    if (IsNetworkFormat(format))
        return 2;
    return 0;
}

// Material formats other than Cole-Cole, and codes outside the formats, fall through to group 1;
// format 8 gives 4, format 11 gives 11.
int GetScaleGroup(int format) {
    if (IsColeColeFormat(format))
        return kPlotEpsColeCole;
    if (IsNetworkFormat(format))
        return format;
    return 1;
}

std::string PlotFormatXUnit(int format) {
    return RowOf(format).xUnit;
}

std::string PlotFormatYUnit(int format) {
    return RowOf(format).yUnit;
}

bool IsStatisticsMathOp(int operation) {
    return operation >= 5 && operation <= 7;
}

double GetFrequencyUnitFactor(const std::string& unit) {
    const std::string u = velloran::text::ToUpperAscii(unit);
    if (u == "GHZ")
        return 1e9;
    if (u == "MHZ")
        return 1e6;
    if (u == "KHZ")
        return 1e3;
    return 1.0;
}

std::string FormatPortLabel(const std::string& prefix, int i, int j, const std::string& suffix) {
    // The underscore keeps two-digit numbers apart: S with 1 and 11 gives S1_11, where S111 could
    // also mean 11 and 1.
    return velloran::text::Sprintf(i > 9 || j > 9 ? "%s%d_%d%s" : "%s%d%d%s", prefix, i, j, suffix);
}
