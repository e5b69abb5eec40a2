#pragma once
// The plot formats of traces, their names, families and scale groups, and two small naming
// helpers used across the application.

#include <string>

// Values outside 1 to 18 behave as no format.
enum EnumTracePlotFormat : int {
    kPlotNone = 0,
    kPlotEpsReal = 1,        // "e'"
    kPlotEpsImag = 2,        // "e''"
    kPlotEpsLossTangent = 3, // "e''/e'"
    kPlotEpsColeCole = 4,    // "e',e''"
    kPlotMuReal = 5,         // "u'"
    kPlotMuImag = 6,         // "u''"
    kPlotMuLossTangent = 7,  // "u''/u'"
    kPlotMuColeCole = 8,     // "u',u''"
    kPlotLogMag = 9,
    kPlotLinMag = 10,
    kPlotPhase = 11,
    kPlotPhaseUnwrapped = 12,
    kPlotPolar = 13,
    kPlotSmith = 14,
    kPlotGroupDelay = 15,
    kPlotSwr = 16,
    kPlotReal = 17,
    kPlotImag = 18,
};

// How many format codes there are, 0 (none) included: the size of every table indexed by
// format.
inline constexpr int kPlotFormatCount = kPlotImag + 1;

// The rules every user of a format asks; each is said here only.
// A format a trace can be drawn in (1 to 18).
constexpr bool IsPlotFormat(int format) {
    return format >= kPlotEpsReal && format < kPlotFormatCount;
}
// The material formats of permittivity (1 to 4) and permeability (5 to 8).
constexpr bool IsPermittivityFormat(int format) {
    return format >= kPlotEpsReal && format <= kPlotEpsColeCole;
}
constexpr bool IsPermeabilityFormat(int format) {
    return format >= kPlotMuReal && format <= kPlotMuColeCole;
}
// The network formats of S-parameter data (9 to 18).
constexpr bool IsNetworkFormat(int format) {
    return format >= kPlotLogMag && format < kPlotFormatCount;
}
// The Cole-Cole plots: the imaginary part over the real part (4 and 8).
constexpr bool IsColeColeFormat(int format) {
    return format == kPlotEpsColeCole || format == kPlotMuColeCole;
}
// The complex planes of the reflection: polar and Smith chart (13 and 14), drawn on a square
// scale.
constexpr bool IsPolarOrSmithFormat(int format) {
    return format == kPlotPolar || format == kPlotSmith;
}
// The two-dimensional formats: a point is an (x, y) pair, not a value over the frequency.
constexpr bool IsTwoDimensionalFormat(int format) {
    return IsColeColeFormat(format) || IsPolarOrSmithFormat(format);
}

// Short names ("LogM"): limit-line files and compact lists. Empty for 0, "Unknown" outside
// 0 to 18.
std::string PlotFormatShortName(int format);
// Display names ("Log Mag", "Loss Tangent e"): titles, axis labels, reports.
std::string PlotFormatLongName(int format);
// Display names drawn on charts, with the Greek letters epsilon and mu.
std::wstring PlotFormatLongNameW(int format);
// Short name to format, exact and case-sensitive; also "TE" 1 and "TM" 2; otherwise 0.
int PlotFormatFromName(const std::string& name);

// 1 material formats (1 to 8), 2 network formats (9 to 18), 0 otherwise.
int GetPlotFormatFamily(int format);
// 4 for the Cole-Cole formats 4 and 8, the format itself for 9 to 18, 1 otherwise.
int GetScaleGroup(int format);
// Base units of a format's axes ("Hz", "dB", "deg", "U", "s" or empty).
std::string PlotFormatXUnit(int format);
std::string PlotFormatYUnit(int format);

// Trace-math operations 5, 6, 7: "UPPER STD DEV", "LOWER STD DEV", "MEAN".
bool IsStatisticsMathOp(int operation);

// Hz per unit of a frequency-unit text, case-insensitive: GHZ 1e9, MHZ 1e6, KHZ 1e3, any
// other text 1.
double GetFrequencyUnitFactor(const std::string& unit);

// "%s%d%d%s", or "%s%d_%d%s" when i or j is above 9: ("EX", 2, 1, "") gives EX21.
std::string FormatPortLabel(const std::string& prefix, int i, int j, const std::string& suffix);
