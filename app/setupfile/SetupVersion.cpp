/*
 * Gets version numbers out of header texts, yielding 0 when there is no usable number.
 */
#include "app/setupfile/SetupVersion.h"

#include <charconv>
#include <cmath>

namespace setupfile {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

double NumberAtStart(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // from_chars accepts no leading plus, so one is skipped: "+7.01" gives 7.01. In "+-7" the plus
    // stays, and the parse fails to 0.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-')
        ++i;
    double value = 0.0;
    const char* first = text.data() + i;
    const auto [end, error] =
        std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    // "inf" and "nan" are no version.
    if (error != std::errc() || end == first || !std::isfinite(value))
        return 0.0;
    return value;
}

} // namespace

bool HasFileTag(std::string_view header) {
    return header.find(kFileTag) != std::string_view::npos;
}

double FileVersionOf(std::string_view header) {
    // The tag may stand anywhere, but the number is read from a fixed offset of nine:
    // "QRVLumexE7.0104" gives 7.0104, while "xxQRVLumexE7" leaves "xE7" and gives 0.
    if (!HasFileTag(header) || header.size() <= kFileTag.size())
        return 0.0;
    return NumberAtStart(header.substr(kFileTag.size()));
}

double ProgramVersionOf(std::string_view versionText) {
    return versionText.size() > kFileTag.size() ? NumberAtStart(versionText.substr(kFileTag.size()))
                                                : 0.0;
}

} // namespace setupfile
