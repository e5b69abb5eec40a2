/*
 * Turns the text of a mnemonic message into units and reads and writes the numbers they carry. The
 * splitter cuts the message into units, finds each one's mnemonic and keeps the remainder as
 * argument text without interpreting it. A handler later passes that text to one of the two number
 * readers, and the reply formatter covers the opposite direction. The functions share no mutable
 * state, and input that does not parse comes back as an empty optional or the fallback.
 */
#include "sim/mnemonic/MnemonicCommand.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace velloran::sim {
namespace {

char upperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Only `text` is folded to upper case, so a prefix holding a lower-case letter would not match.
bool startsWithUpper(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upperChar(text[i]) != prefix[i])
            return false;
    return true;
}

} // namespace

std::vector<MnemonicUnit> splitMnemonicMessage(std::string_view message,
                                               const std::vector<std::string>& mnemonics) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        // An unclosed quote keeps the flag set, so every later ';' stays inside the last unit.
        if (message[i] == '"')
            quoted = !quoted;
        else if (message[i] == ';' && !quoted) {
            parts.push_back(message.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    parts.push_back(message.substr(begin));

    std::vector<MnemonicUnit> units;
    for (std::string_view part : parts) {
        part = trim(part);
        if (part.empty())
            continue;
        MnemonicUnit u;
        std::size_t best = 0;
        // Trying all mnemonics makes their order irrelevant: with both CALI and CALIFUL2 listed,
        // "CALIFUL2?" ends with best = 8 and leaves "?" as the rest.
        for (const std::string& m : mnemonics)
            if (m.size() > best && startsWithUpper(part, m)) {
                best = m.size();
                u.mnemonic = m;
            }
        u.known = best > 0;
        std::string_view rest = part.substr(best);
        if (!u.known) {
            for (char c : part)
                u.mnemonic += upperChar(c);
            // The whole text is already in the mnemonic, including a final '?', so an unknown unit
            // has no argument and is not marked as a query.
            rest = {};
        }
        rest = trim(rest);
        if (!rest.empty() && rest.back() == '?') {
            u.query = true;
            rest = trim(rest.substr(0, rest.size() - 1));
        }
        u.argument = std::string(rest);
        units.push_back(std::move(u));
    }
    return units;
}

std::optional<double> mnemonicNumber(std::string_view argument) {
    std::string_view s = trim(argument);
    // The first match wins, so longer suffixes must precede the ones they end in: "5MS" has to
    // meet MS before S, giving 5 * 1e-3 rather than a failed parse of "5M".
    static const std::pair<const char*, double> suffixes[] = {
        {"GHZ", 1e9}, {"MHZ", 1e6}, {"KHZ", 1e3},  {"HZ", 1.0}, {"MS", 1e-3},
        {"US", 1e-6}, {"NS", 1e-9}, {"PS", 1e-12}, {"DB", 1.0}, {"S", 1.0}};
    double scale = 1.0;
    for (const auto& [text, factor] : suffixes) {
        const std::string_view t(text);
        if (s.size() > t.size()) {
            bool match = true;
            for (std::size_t i = 0; i < t.size(); ++i)
                if (upperChar(s[s.size() - t.size() + i]) != t[i])
                    match = false;
            if (match) {
                s.remove_suffix(t.size());
                scale = factor;
                break;
            }
        }
    }
    s = trim(s);
    // std::from_chars accepts a leading minus but no plus.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up all the remaining text, so "12X" is rejected, as are infinity and
    // NaN.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v * scale;
}

std::string mnemonicReplyNumber(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return (value >= 0 ? "+" : "") + s;
}

int mnemonicInteger(std::string_view argument, int fallback) {
    int v = fallback;
    const auto r = std::from_chars(argument.data(), argument.data() + argument.size(), v);
    // Text after the digits is ignored ("3X" gives 3), while a value too large for int gives the
    // fallback.
    return r.ec == std::errc() ? v : fallback;
}

} // namespace velloran::sim
