#pragma once
// The probe model's coefficient set and the built-in sets of the four probe types. The
// model's shape is fixed; thirty real coefficients a0 .. a29 and the size factor d make it
// fit one probe.

#include <array>
#include <optional>
#include <string_view>

namespace velloran::probe {

// Probe types, as the channel stores them.
inline constexpr int kStandardProbe = 0;
inline constexpr int kHighTemperatureProbe = 1;
inline constexpr int kSlimFormProbe = 2;
inline constexpr int kPerformanceProbe = 3;

// a0 and a1 .. a29 of one probe.
struct CoefficientSet {
    double a0 = 0.0;
    std::array<double, 29> a{}; // a[0] is a1
};

// What the forward model and the solver read of a channel.
struct ProbeModel {
    CoefficientSet coef;
    double d = 1.0;          // size factor of the model
    int probeType = 1;       // kStandardProbe .. kPerformanceProbe
    bool seriesOnly = false; // impedance analyzer: every type runs the series model

    // a_n for n = 0 .. 29.
    double A(int n) const { return n == 0 ? coef.a0 : coef.a[static_cast<std::size_t>(n - 1)]; }
};

// True when the analyzer identification names one of the two impedance analyzers ("Z6620"
// or "Z6630" anywhere, case-sensitive).
bool IsImpedanceAnalyzer(std::string_view instrumentId);

// True when the model of this channel is the series one: on an impedance analyzer, and for
// probe types other than 2 and 3.
bool UsesSeriesModel(const ProbeModel& model);

// The built-in set of probe type 0 .. 3; on an impedance analyzer types 2 and 3 get the set of
// type 1. Nothing for another type (the channel then keeps the coefficients it has).
std::optional<CoefficientSet> BuiltInCoefficients(int probeType, std::string_view instrumentId);

} // namespace velloran::probe
