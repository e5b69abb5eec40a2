#include "model/touchstone/TouchstoneNumbers.h"

#include "platform/text/Numbers.h"

double SaturatedNumber(std::string_view token) {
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
