#include "sim/vna/ScpiCommand.h"

#include "platform/text/Strings.h"

#include <cctype>
#include <functional>

namespace velloran::sim {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split(std::string_view s, char sep, bool honourQuotes) {
    std::vector<std::string_view> out;
    char quote = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (honourQuotes && (c == '"' || c == '\'')) {
            if (!quote)
                quote = c;
            else if (quote == c)
                quote = 0;
        } else if (c == sep && !quote) {
            out.push_back(s.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    out.push_back(s.substr(begin));
    return out;
}

struct Node {
    std::string shortForm, longForm;
    bool optional = false;
};

std::vector<Node> parsePattern(std::string_view pattern) {
    std::vector<Node> nodes;
    std::string_view p = pattern;
    if (!p.empty() && p.front() == ':')
        p.remove_prefix(1);
    // Brackets may enclose a leading colon: "CALCulate:MARKer[:FUNCtion]".
    std::string cleaned;
    std::vector<bool> optionalFlags;
    std::size_t i = 0;
    while (i < p.size()) {
        bool optional = false;
        if (p[i] == '[') {
            optional = true;
            ++i;
        }
        if (i < p.size() && p[i] == ':')
            ++i;
        std::string word;
        while (i < p.size() && p[i] != ':' && p[i] != '[' && p[i] != ']')
            word += p[i++];
        if (i < p.size() && p[i] == ']')
            ++i;
        Node n;
        n.longForm = text::ToUpperAscii(word);
        for (char c : word)
            if (std::isupper(static_cast<unsigned char>(c)) || c == '*' || c == '?')
                n.shortForm += c;
        n.optional = optional;
        nodes.push_back(std::move(n));
    }
    return nodes;
}

} // namespace

std::vector<ScpiUnit> splitScpiMessage(std::string_view message) {
    std::vector<ScpiUnit> units;
    for (std::string_view part : split(message, ';', true)) {
        part = trim(part);
        if (part.empty())
            continue;
        ScpiUnit u;
        std::size_t space = 0;
        while (space < part.size() && !std::isspace(static_cast<unsigned char>(part[space])))
            ++space;
        std::string_view header = part.substr(0, space);
        if (!header.empty() && header.front() == ':') {
            header.remove_prefix(1);
            u.rooted = true;
        }
        if (!header.empty() && header.back() == '?') {
            u.query = true;
            header.remove_suffix(1);
        }
        u.header = std::string(header);
        u.arguments = std::string(trim(part.substr(space)));
        units.push_back(std::move(u));
    }
    return units;
}

bool matchScpiHeader(std::string_view pattern, std::string_view header,
                     std::vector<int>& suffixes) {
    const std::vector<Node> nodes = parsePattern(pattern);
    std::vector<std::string_view> tokens;
    if (!header.empty() && header.front() == '*')
        tokens.push_back(header);
    else
        tokens = split(header, ':', false);
    std::vector<int> found(nodes.size(), 1);
    // Depth-first over optional nodes.
    std::function<bool(std::size_t, std::size_t)> match = [&](std::size_t n, std::size_t t) {
        if (n == nodes.size())
            return t == tokens.size();
        if (nodes[n].optional && match(n + 1, t)) {
            found[n] = 1;
            return true;
        }
        if (t == tokens.size())
            return false;
        std::string token = text::ToUpperAscii(tokens[t]);
        int suffix = 1;
        std::size_t digits = token.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(token[digits - 1])))
            --digits;
        if (digits < token.size() && digits > 0 && token[0] != '*') {
            suffix = std::stoi(token.substr(digits));
            token.resize(digits);
        }
        if (token != nodes[n].shortForm && token != nodes[n].longForm)
            return false;
        if (!match(n + 1, t + 1))
            return false;
        found[n] = suffix;
        return true;
    };
    if (!match(0, 0))
        return false;
    suffixes = found;
    return true;
}

std::vector<std::string> splitScpiArguments(std::string_view arguments) {
    std::vector<std::string> out;
    if (trim(arguments).empty())
        return out;
    for (std::string_view a : split(arguments, ',', true))
        out.emplace_back(trim(a));
    return out;
}

} // namespace velloran::sim
