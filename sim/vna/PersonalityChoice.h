#pragma once
// The command language vna-sim speaks, chosen by --personality (apart from main() so that its
// rules are tested):
//   --personality scpi       the handheld analyzers' SCPI (the default)
//   --personality mnemonic   the older analyzers' mnemonic language (sim/mnemonic): the GPIB
//                            analyzer the Dalqmod and Osselmod modules drive, behind a LAN
//                            gateway. A message is what the controller ends with END (EOI on
//                            the bus): on HiSLIP and VXI-11 no line end is needed, FORM3
//                            blocks carry any byte, the status byte is a serial poll and a
//                            device clear reaches the analyzer; on the raw socket, which has
//                            neither, a message ends with its newline.
// Fixtures, control lines and the raw error terms are the analyzer's and the same in both.

#include "sim/vna/AnalyzerConfig.h"
#include "sim/vna/Personality.h"

#include <memory>
#include <string>

namespace velloran::sim {

enum class Language { Scpi, Mnemonic };

// True when `option` is --personality (its value taken into `language`); throws
// std::invalid_argument for a language it does not speak.
bool applyPersonalityOption(Language& language, const std::string& option,
                            const std::string& value);

// The personality that speaks it. `identificationGiven`: --identification was on the command
// line; otherwise the mnemonic analyzer answers "OUTPIDEN;" as a Dalqmod analyzer does.
std::unique_ptr<Personality> makePersonality(Language language, AnalyzerConfig& config,
                                             bool identificationGiven);

// The identification of the mnemonic analyzer when none is given.
inline constexpr const char* kMnemonicIdentification = "VELLORAN,DalqmodA,SIM0001,1.0";

// The lines of `vna-sim --help` that describe the choice.
std::string personalityHelp();

} // namespace velloran::sim
