#include "platform/registry/StoreFormat.h"

#include <cstdint>
#include <set>
#include <vector>

namespace velloran::registry {
namespace {

constexpr std::string_view kMagic = "VelloranStore ";
// Version 1 files have no end record; they are read as they always were.
constexpr unsigned kVersionWithoutEnd = 1;
constexpr unsigned kVersion = 2;
constexpr std::string_view kEnd = "End ";
constexpr char kHex[] = "0123456789abcdef";

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendHexByte(std::string& out, unsigned char byte) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::string escapeKey(std::string_view path) {
    std::string out;
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (isControl(c) || c == '%' || c == '[' || c == ']' || c == '"') {
            out += '%';
            appendHexByte(out, c);
        } else {
            out += ch;
        }
    }
    return out;
}

std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"') {
            out += '\\';
            out += ch;
        } else if (isControl(c)) {
            out += "\\x";
            appendHexByte(out, c);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

// Reads a quoted text at `pos`; leaves `pos` after the closing quote.
bool unquote(std::string_view line, std::size_t& pos, std::string& out, std::string& why) {
    out.clear();
    if (pos >= line.size() || line[pos] != '"') {
        why = "expected '\"'";
        return false;
    }
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            if (isControl(static_cast<unsigned char>(c))) {
                why = "control character inside quotes";
                return false;
            }
            out += c;
            continue;
        }
        if (pos >= line.size())
            break;
        char e = line[pos++];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && pos + 1 < line.size() && hexDigit(line[pos]) >= 0 &&
                   hexDigit(line[pos + 1]) >= 0) {
            out += static_cast<char>(hexDigit(line[pos]) * 16 + hexDigit(line[pos + 1]));
            pos += 2;
        } else {
            why = "bad escape sequence";
            return false;
        }
    }
    why = "unterminated quoted text";
    return false;
}

bool unescapeKey(std::string_view text, std::string& out, std::string& why) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) {
                why = "truncated %XX escape in key";
                return false;
            }
            int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) {
                why = "bad %XX escape in key";
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '[' || c == ']' || c == '"' || isControl(static_cast<unsigned char>(c))) {
            why = "unescaped special character in key";
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

bool parseValue(std::string_view text, Value& out, std::string& why) {
    if (text.rfind("sz:", 0) == 0) {
        std::size_t pos = 3;
        std::string s;
        if (!unquote(text, pos, s, why))
            return false;
        if (pos != text.size()) {
            why = "text after the closing quote";
            return false;
        }
        out = Value::ofString(std::move(s));
        return true;
    }
    if (text.rfind("dword:", 0) == 0) {
        std::string_view digits = text.substr(6);
        if (digits.size() != 8) {
            why = "a DWORD needs eight hexadecimal digits";
            return false;
        }
        std::uint32_t n = 0;
        for (char c : digits) {
            int d = hexDigit(c);
            if (d < 0) {
                why = "bad hexadecimal digit in DWORD";
                return false;
            }
            n = n * 16 + static_cast<std::uint32_t>(d);
        }
        out = Value::ofDword(n);
        return true;
    }
    if (text.rfind("hex:", 0) == 0) {
        std::string_view digits = text.substr(4);
        if (digits.size() % 2 != 0) {
            why = "odd number of hexadecimal digits";
            return false;
        }
        std::vector<std::uint8_t> bytes;
        bytes.reserve(digits.size() / 2);
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            int hi = hexDigit(digits[i]), lo = hexDigit(digits[i + 1]);
            if (hi < 0 || lo < 0) {
                why = "bad hexadecimal digit in binary value";
                return false;
            }
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        out = Value::ofBinary(std::move(bytes));
        return true;
    }
    why = "unknown value type (expected sz:, dword: or hex:)";
    return false;
}

// The version of a header line "VelloranStore <n>", or 0 when the line is no header.
unsigned headerVersion(std::string_view line) {
    if (line.size() <= kMagic.size() || line.substr(0, kMagic.size()) != kMagic)
        return 0;
    std::string_view digits = line.substr(kMagic.size());
    if (digits.size() > 6 || digits.front() < '1' || digits.front() > '9')
        return 0;
    unsigned n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

std::string endRecord(std::size_t keys, std::size_t values) {
    return std::string(kEnd) + "keys=" + std::to_string(keys) + " values=" + std::to_string(values);
}

std::string_view firstLine(std::string_view text) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            return line;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return {};
}

// The longest key line's path: every name at its longest, each byte escaped as %XX.
constexpr std::size_t kMaxEscapedKeyPath = Hive::kMaxDepth * (3 * Hive::kMaxNameLength + 1);

std::string keyPathFault(std::string_view path) {
    std::size_t depth = 1, longest = 0, name = 0;
    for (char c : path) {
        if (c == '\\') {
            ++depth;
            name = 0;
        } else if (++name > longest) {
            longest = name;
        }
    }
    if (depth > Hive::kMaxDepth)
        return "key path deeper than " + std::to_string(Hive::kMaxDepth) + " levels";
    if (longest > Hive::kMaxNameLength)
        return "key name longer than " + std::to_string(Hive::kMaxNameLength) + " bytes";
    return "invalid key path";
}

} // namespace

bool isNewerStoreFormat(std::string_view text) {
    return headerVersion(firstLine(text)) > kVersion;
}

Status parseStore(std::string_view text, Hive& out, std::string& error) {
    out = Hive{};
    error.clear();
    unsigned version = 0;
    bool ended = false;
    std::size_t keys = 0, values = 0;
    std::string currentKey;
    // The current key's values, added to the hive in one walk of its path when the next
    // key or the end comes: a deep key with many values costs its path once, not per value.
    std::vector<Hive::NamedValue> pending;
    std::set<std::string> pendingNames; // folded
    std::size_t lineNo = 0;
    std::size_t start = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        out = Hive{};
        return Status::Corrupt;
    };
    auto flush = [&](std::string& why) {
        pendingNames.clear();
        if (pending.empty())
            return true;
        std::string duplicate;
        const Status s = out.addValues(currentKey, std::move(pending), duplicate);
        pending.clear();
        if (s == Status::Ok)
            return true;
        why = duplicate.empty() ? "value cannot be stored"
                                : "value \"" + duplicate + "\" appears twice";
        return false;
    };
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (version == 0) {
            version = headerVersion(line);
            if (version > kVersion)
                return fail("written by a newer version of the suite (\"" + std::string(line) +
                            "\")");
            if (version == 0)
                return fail("not a settings store (expected \"" + std::string(kMagic) +
                            std::to_string(kVersion) + "\")");
            continue;
        }
        if (ended)
            return fail("text after the end record");
        if (version > kVersionWithoutEnd && line.substr(0, kEnd.size()) == kEnd) {
            if (std::string why; !flush(why))
                return fail(why);
            if (line != endRecord(keys, values))
                return fail("end record \"" + std::string(line) + "\" does not match the " +
                            std::to_string(keys) + " keys and " + std::to_string(values) +
                            " values read");
            ended = true;
            continue;
        }
        if (line.front() == '[') {
            if (std::string why; !flush(why))
                return fail(why);
            if (line.back() != ']' || line.size() < 3)
                return fail("malformed key line");
            // Checked before unescaping: the escaped form is never shorter.
            if (line.size() - 2 > kMaxEscapedKeyPath)
                return fail("key path longer than " + std::to_string(kMaxEscapedKeyPath) +
                            " bytes");
            std::string why;
            if (!unescapeKey(line.substr(1, line.size() - 2), currentKey, why))
                return fail(why);
            if (out.createKey(currentKey) != Status::Ok)
                return fail(keyPathFault(currentKey));
            ++keys;
            continue;
        }
        if (line.front() != '"')
            return fail("expected a key or a value");
        if (currentKey.empty())
            return fail("value outside any key");
        std::size_t pos = 0;
        std::string name, why;
        if (!unquote(line, pos, name, why))
            return fail(why);
        if (pos >= line.size() || line[pos] != '=')
            return fail("expected '=' after the value name");
        Value value;
        if (!parseValue(line.substr(pos + 1), value, why))
            return fail(why);
        if (!pendingNames.insert(foldCase(name)).second)
            return fail("value \"" + name + "\" appears twice");
        pending.push_back({std::move(name), std::move(value)});
        ++values;
    }
    ++lineNo;
    if (std::string why; !flush(why))
        return fail(why);
    // Every complete write ends with its header and end record: without them the file was
    // cut short (an empty file included), and reading it as it stands would lose the rest.
    if (version == 0)
        return fail("no header line: the file is empty, not a settings store");
    if (version > kVersionWithoutEnd && !ended)
        return fail("the end record is missing: the file is cut short");
    return Status::Ok;
}

std::string formatStore(const Hive& hive) {
    std::string out(kMagic);
    out += std::to_string(kVersion);
    out += '\n';
    std::size_t keys = 0, values = 0;
    // A key without values above other keys needs no line: reading its sub-keys makes it.
    // So a deep key is written once, not once more for every level above it.
    hive.forEachKey([&](std::string_view path, const std::vector<Hive::NamedValue>& items,
                        bool hasSubkeys) {
        if (items.empty() && hasSubkeys)
            return;
        out += '[';
        out += escapeKey(path);
        out += "]\n";
        ++keys;
        for (const auto& item : items) {
            out += quote(item.name);
            out += '=';
            switch (item.value.type) {
            case ValueType::String:
                out += "sz:";
                out += quote(item.value.text);
                break;
            case ValueType::Dword:
                out += "dword:";
                for (int shift = 28; shift >= 0; shift -= 4)
                    out += kHex[(item.value.dword >> shift) & 0xF];
                break;
            case ValueType::Binary:
                out += "hex:";
                for (auto b : item.value.bytes)
                    appendHexByte(out, b);
                break;
            }
            out += '\n';
            ++values;
        }
    });
    out += endRecord(keys, values);
    out += '\n';
    return out;
}

} // namespace velloran::registry
