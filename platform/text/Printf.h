#pragma once
// printf forms as the suite's files have always been written: the conversions of the
// classic Windows C runtime (three-digit exponents, "1.00000000e+009"), computed with
// std::to_chars so that the process locale never changes a decimal point.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace velloran::text {

// One argument of Sprintf. Integers, floating-point values, characters and texts.
class PrintfArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Text };

    template <class T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T>) PrintfArg(T v)
        : kind_(Kind::Signed), i_(v) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
        PrintfArg(T v)
        : kind_(Kind::Unsigned), u_(v) {}
    PrintfArg(bool v) : kind_(Kind::Signed), i_(v ? 1 : 0) {}
    PrintfArg(char v) : kind_(Kind::Signed), i_(static_cast<unsigned char>(v)) {}
    PrintfArg(double v) : kind_(Kind::Floating), d_(v) {}
    PrintfArg(float v) : kind_(Kind::Floating), d_(v) {}
    PrintfArg(const char* v) : kind_(Kind::Text), s_(v ? std::string_view(v) : "(null)") {}
    PrintfArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
    PrintfArg(const std::string& v) : kind_(Kind::Text), s_(v) {}

    Kind kind() const { return kind_; }
    long long AsSigned() const;
    unsigned long long AsUnsigned() const;
    double AsDouble() const;
    std::string_view AsText() const { return kind_ == Kind::Text ? s_ : std::string_view(); }

private:
    Kind kind_;
    long long i_ = 0;
    unsigned long long u_ = 0;
    double d_ = 0;
    std::string_view s_;
};

// Formats like the classic runtime's sprintf: flags "-+ #0", width and precision (also
// "*"), length modifiers (h, hh, l, ll, L, I64, I32, z, j, t; ignored), conversions
// d i u o x X c s f F e E g G and %%. Exponents have at least three digits. Infinities
// and NaNs are written as "inf", "-inf" and "nan" ("INF", "NAN" for upper-case
// conversions). Too few arguments throw std::invalid_argument.
std::string FormatPrintf(std::string_view format, std::span<const PrintfArg> args);

template <class... Args> std::string Sprintf(std::string_view format, const Args&... args) {
    const std::array<PrintfArg, sizeof...(Args)> list{PrintfArg(args)...};
    return FormatPrintf(format, std::span<const PrintfArg>(list.data(), list.size()));
}

// Appends `value` as "%.<precision>e" to `out` (the Touchstone writer's hot path).
void AppendExponent(std::string& out, double value, int precision);

} // namespace velloran::text
