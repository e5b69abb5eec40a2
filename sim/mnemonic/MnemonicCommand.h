#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::sim {

// One unit of a mnemonic message: "STAR1000000000.HZ" has the mnemonic "STAR" and the
// argument "1000000000.HZ"; "CALIFUL2?" is the query of "CALIFUL2"; "TITL\"Text\"" carries
// its quoted text as the argument.
struct MnemonicUnit {
    std::string mnemonic; // upper case; the whole unit when no known mnemonic starts it
    std::string argument; // what follows the mnemonic, blanks around it removed
    bool query = false;   // the unit ends with '?'
    bool known = false;
};

// Splits a message at ';' outside double quotes (an empty last unit is dropped) and matches
// each unit's start against `mnemonics` (upper case), the longest one winning. Numbers are
// glued to their mnemonic or follow a blank.
std::vector<MnemonicUnit> splitMnemonicMessage(std::string_view message,
                                               const std::vector<std::string>& mnemonics);

// A number argument with an optional unit suffix (HZ, KHZ, MHZ, GHZ, S, MS, US, NS, PS, DB),
// read in the "C" notation whatever the process locale; nullopt when there is none.
std::optional<double> mnemonicNumber(std::string_view argument);

// A reply number as the older analyzers print it: sign, one digit, 14 decimals, exponent
// ("+1.50000000000000E+09").
std::string mnemonicReplyNumber(double value);

// An integer argument ("3", "08"); `fallback` when it does not start with one.
int mnemonicInteger(std::string_view argument, int fallback);

} // namespace velloran::sim
