#pragma once
// SI prefixes on unit texts. A unit text is a base unit ("Hz", "dB", "U", "s", ...) with an
// optional one-letter, case-sensitive prefix: G 1e9, M 1e6, k 1e3, m 1e-3, u 1e-6, n 1e-9,
// p 1e-12.

#include <string>

std::string PrefixUnit(const std::string& prefix, const std::string& baseUnit);
// Both texts trimmed; an empty base gives the whole unit text; a unit text as long as the
// base gives the empty text; otherwise its first character. Only lengths are compared.
std::string ExtractUnitPrefix(const std::string& unit, const std::string& baseUnit);
// Factor of the extracted prefix; 1 when it is none of the seven.
double GetUnitPrefixFactor(const std::string& unit, const std::string& baseUnit);
// The prefixed unit for |value| (>= 1e9 G, 1e6 M, 1e3 k, 1 none, 1e-3 m, 1e-6 u, 1e-9 n,
// else p, so 0 and NaN get p) and the value scaled to it.
std::string ChooseUnitPrefix(double value, const std::string& baseUnit, double& scaled);
// True when the prefix factor of b is at most that of a.
bool IsUnitNotSmaller(const std::string& a, const std::string& b, const std::string& baseUnit);
// 1 for equal texts, otherwise factor(from) / factor(to).
double GetUnitConversionFactor(const std::string& from, const std::string& to,
                               const std::string& baseUnit);
double ConvertUnit(double value, const std::string& from, const std::string& to,
                   const std::string& baseUnit);
// With the unit: "%0.2f %s" when `to` is longer than one character, else "%0.2f%s".
// Without: "%0.2f" followed by the prefix of `to` when it has one.
std::string FormatValueWithUnit(double value, const std::string& from, const std::string& to,
                                const std::string& baseUnit, bool withUnit);
std::string FormatWithAutoUnit(double value, const std::string& unit, const std::string& baseUnit,
                               bool withUnit);
