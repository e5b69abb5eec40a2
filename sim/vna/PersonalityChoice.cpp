/*
 * Maps the --personality option to a Language and builds the matching command parser. The choice
 * and the construction are separate steps because makePersonality also needs to know whether an
 * identification was given, which is settled only when the whole command line has been read.
 */
#include "sim/vna/PersonalityChoice.h"

#include "sim/mnemonic/MnemonicPersonality.h"
#include "sim/vna/ScpiPersonality.h"

#include <stdexcept>

namespace velloran::sim {

bool applyPersonalityOption(Language& language, const std::string& option,
                            const std::string& value) {
    // False means the option is not this one, and language is then untouched. It also keeps its
    // value when a wrong name throws.
    if (option != "--personality")
        return false;
    if (value == "scpi")
        language = Language::Scpi;
    else if (value == "mnemonic")
        language = Language::Mnemonic;
    else
        throw std::invalid_argument("--personality: scpi or mnemonic, not '" + value + "'");
    return true;
}

std::unique_ptr<Personality> makePersonality(Language language, AnalyzerConfig& config,
                                             bool identificationGiven) {
    if (language == Language::Scpi)
        return std::make_unique<ScpiPersonality>();
    // config is changed only here, for the mnemonic language without an identification of the
    // user's; SCPI has already returned and keeps what config holds.
    if (!identificationGiven)
        config.identification = kMnemonicIdentification;
    return std::make_unique<MnemonicPersonality>();
}

std::string personalityHelp() {
    // The first literal is made a std::string because kMnemonicIdentification is a plain pointer,
    // and two pointers cannot be joined with +.
    return std::string(
               "  --personality scpi|mnemonic   the command language (default scpi). mnemonic is\n"
               "      the older analyzers' mnemonic set (\"STAR1000000000.HZ;\", FORM3 blocks,\n"
               "      cal sets 1 to 8) of the Dalqmod and Osselmod modules, a GPIB analyzer\n"
               "      behind a LAN gateway: its messages end with END, not a line end, so reach\n"
               "      it over HiSLIP (TCPIP0::127.0.0.1::hislip0,<port>::INSTR) or VXI-11\n"
               "      (TCPIP0::127.0.0.1:<port>::inst0::INSTR), where the status byte is a\n"
               "      serial poll and a device clear reaches it; on the raw socket a message\n"
               "      ends with its newline. Without --identification it answers OUTPIDEN; with\n"
               "      \"") +
           kMnemonicIdentification +
           "\" (a Dalqmod analyzer; Osselmod serves\n"
           "      identifications holding QV4, QW4 or Q338). Every fixture and control line is\n"
           "      the same in both.\n";
}

} // namespace velloran::sim
