#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velloran::sim {

// One program message unit of a SCPI message: "CALC1:PAR:DEF S21" has the header
// "CALC1:PAR:DEF" and the argument text "S21".
struct ScpiUnit {
    std::string header;    // without a leading ':'
    std::string arguments; // trimmed
    bool query = false;    // header ends with '?' (removed from `header`)
    bool rooted = false;   // the header began with a colon
};

// Splits a message at ';' outside quotes and each unit at its first white space.
std::vector<ScpiUnit> splitScpiMessage(std::string_view message);

// Matches a header against a pattern of mnemonics such as "[SENSe]:FREQuency:STARt":
// upper-case letters are the short form, the whole word the long form, either accepted in
// any case; bracketed nodes may be left out; each node may carry a numeric suffix, returned
// in `suffixes` (1 when absent), one per pattern node.
bool matchScpiHeader(std::string_view pattern, std::string_view header, std::vector<int>& suffixes);

// Arguments split at commas outside quotes, each trimmed; quotes kept.
std::vector<std::string> splitScpiArguments(std::string_view arguments);

} // namespace velloran::sim
