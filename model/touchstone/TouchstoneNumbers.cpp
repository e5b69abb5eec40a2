/*
 * Covers the rarer paths of number reading: values outside the range of a double, the message for
 * a token that is no number, and the reference resistance of an option line.
 */
#include "model/touchstone/TouchstoneNumbers.h"

#include "platform/text/Numbers.h"

#include <cmath>
#include <limits>

double SaturatedNumber(std::string_view token) {
    // By now from_chars has matched the token to its end, which is why a prefix parser is enough.
    return velloran::text::ParseDoublePrefix(token);
}

std::string_view TokenAt(const char* first, const char* last) {
    const char* end = first;
    while (end != last && !velloran::text::IsBlank(*end))
        ++end;
    return std::string_view(first, static_cast<std::size_t>(end - first));
}

std::string NotANumberText(long long line, std::string_view token) {
    constexpr std::size_t kShown = 40;
    std::string shown(token.substr(0, kShown));
    if (token.size() > kShown)
        shown += "...";
    return "Line " + std::to_string(line) + ": \"" + shown + "\" is not a number.";
}

double ReadOptionReference(std::string_view optionLine) {
    const std::size_t hash = optionLine.find('#');
    const auto tokens = velloran::text::SplitWhiteSpace(
        hash == std::string_view::npos ? optionLine : optionLine.substr(hash + 1));
    // The first "R" token decides and later ones are ignored: "# GHz S MA R 75" gives 75, while "R
    // 1e400" saturates to infinity and so gives NaN.
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k] != "R" && tokens[k] != "r")
            continue;
        double value = 0;
        if (k + 1 >= tokens.size() || !ReadTouchstoneNumber(tokens[k + 1], value) ||
            !std::isfinite(value) || value <= 0)
            return std::numeric_limits<double>::quiet_NaN();
        return value;
    }
    return 50.0;
}
