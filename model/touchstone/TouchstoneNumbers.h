#pragma once
// Number tokens of Touchstone data. A token is one number or the file is refused: reading
// "0,5" or "0.1x" as a prefix would shift or corrupt the record silently.

#include "platform/text/Strings.h"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

// A well-formed number beyond the range of a double: +-HUGE_VAL, or +-0 when too small.
double SaturatedNumber(std::string_view token);

// Reads the number that starts at `first` and ends at `last` or at the next white space
// (optional sign, digits, point, exponent; "inf" and "nan" too), independently of the
// process locale. Returns the end of the number, or null when the token there is no
// number, leaving `value` unchanged. Inline: the readers call it for every number.
inline const char* ReadTouchstoneNumber(const char* first, const char* last, double& value) {
    const char* start = first;
    if (first != last && *first == '+') { // from_chars takes no plus sign
        ++first;
        if (first != last && (*first == '+' || *first == '-'))
            return nullptr;
    }
    double v = 0;
    const auto r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument || (r.ptr != last && !velloran::text::IsBlank(*r.ptr)))
        return nullptr;
    if (r.ec == std::errc::result_out_of_range) [[unlikely]]
        v = SaturatedNumber(std::string_view(start, static_cast<std::size_t>(r.ptr - start)));
    value = v;
    return r.ptr;
}

// The whole token is one number, as above.
inline bool ReadTouchstoneNumber(std::string_view token, double& value) {
    const char* last = token.data() + token.size();
    return !token.empty() && ReadTouchstoneNumber(token.data(), last, value) == last;
}

// The token (up to the next white space) that starts at `first`, for a message.
std::string_view TokenAt(const char* first, const char* last);

// "Line <line>: "<token>" is not a number." with a long token shortened.
std::string NotANumberText(long long line, std::string_view token);

// The reference resistance of an option line: the number after its "R" token when it is
// positive and finite, 50 when the line has no "R" (the Touchstone default), NaN for any
// other value ("R (50+50j)", "R -5", a missing number): the file's numbers can still be
// read, but not renormalised.
double ReadOptionReference(std::string_view optionLine);
