// vna-sim: the analyzer simulator as a process. Prints "SOCKET <port>", "HISLIP <port>" and
// "VXI11 <port>" (its own portmapper, over TCP and UDP, and VXI-11 core channel) and serves
// until its standard input closes. When the system's portmapper runs, the core channel is
// registered with it first (a line on standard error says how that went) and withdrawn at
// the end, also when SIGINT, SIGTERM or SIGHUP ends the simulator.
//   --socket-port N, --hislip-port N        fixed ports (default: free ones)
//   --vxi11-port N
//   --identification TEXT, --options TEXT   answers to "*IDN?" and "*OPT?"
//   --personality scpi|mnemonic             the command language (see PersonalityChoice.h)
//   --medium coax|waveguide|freespace       the fixture (default coax)
//   --epsilon RE,IM  --mu RE,IM             the sample (losses negative: 2.05,-0.0005)
//   --thickness M  --broad-wall M           sample thickness, waveguide broad wall (m)
//   --epsilon-debye, --mu-lorentz ...       a dispersive sample; --max-frequency HZ the
//                                           analyzer's top, up to 110 GHz (SampleOptions.h);
//                                           control lines "sample ..." change the sample
//   --state-file NAME                       a stored state with a correction (repeatable)
//   --fixture cavity|spdr --resonance HZ --q Q [--volume M3 --sample-volume M3]
//       [--sample-thickness M --spdr-k K0,K1]   a resonator in place of the slab, the sample
//                                           in it of --epsilon (see ResonatorOptions.h)
//   --fixture arch --incidence DEG ...      the arch (see ArchOptions.h); control lines on
//                                           standard input move it (ArchControl.h)
//   --fixture probe [--probe-type N --material air|short|load|water|sample
//       --water-temperature C --debye ES,EINF,TAU --probe-noise DB]   a coaxial probe (see
//       ProbeOptions.h);
//                                           control lines "probe ..." and "module ..."
//                                           change what is under it (ProbeFixture.h)
//   --fixture line [--holder-length M --sample-distance M --line-end match|short ...]
//                                           a transmission-line holder (see LineOptions.h);
//                                           control lines "line ..." change what it holds
//                                           (LineControl.h)
//   --fixture freespace [--plate-leakage RE,IM]   antennas with error boxes before the faces
//                                           of the sample, the plate or nothing; control
//                                           lines "freespace ..." (FreeSpaceOptions.h)
//   --module-socket PATH                    with the probe: its calibration module under the
//                                           simulator's kusbtmc, served on a local socket
//                                           (ProbeModuleService.h)
//   --help                                  these options and the control lines
#include "platform/process/Usage.h"
#include "sim/vna/AnalyzerControl.h"
#include "sim/vna/ArchControl.h"
#include "sim/vna/ArchOptions.h"
#include "sim/vna/FreeSpaceControl.h"
#include "sim/vna/FreeSpaceOptions.h"
#include "sim/vna/LineControl.h"
#include "sim/vna/LineOptions.h"
#include "sim/vna/PersonalityChoice.h"
#include "sim/vna/PortmapperRegistration.h"
#include "sim/vna/ProbeModuleService.h"
#include "sim/vna/ProbeOptions.h"
#include "sim/vna/ResonatorOptions.h"
#include "sim/vna/SampleControl.h"
#include "sim/vna/SampleOptions.h"
#include "sim/vna/Server.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using velloran::sim::cplx;

double number(const std::string& text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw std::invalid_argument("not a number: '" + text + "'");
    return v;
}

cplx complexNumber(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return {number(text), 0.0};
    return {number(text.substr(0, comma)), number(text.substr(comma + 1))};
}

// A command line it cannot take: the usage, status 2.
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
struct MissingValue : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Whether `option` is one of the simulator's: tried on a copy, with a stand-in value.
bool knownOption(const velloran::sim::AnalyzerConfig& config, const std::string& option) {
    using namespace velloran::sim;
    static const char* const own[] = {
        "--fixture",    "--socket-port", "--hislip-port",  "--vxi11-port", "--identification",
        "--options",    "--medium",      "--epsilon",      "--mu",         "--thickness",
        "--broad-wall", "--state-file",  "--module-socket", "--personality"};
    for (const char* name : own)
        if (option == name)
            return true;
    AnalyzerConfig scratch = config;
    try {
        return applyProbeOption(scratch, option, "0") || applyLineOption(scratch, option, "0") ||
               applyFreeSpaceOption(scratch, option, "0") ||
               applyArchOption(scratch, option, "0") ||
               applyResonatorOption(scratch, option, "0") ||
               applySampleOption(scratch, option, "0");
    } catch (const std::invalid_argument&) {
        return true; // its value was refused, so the option is known
    }
}

constexpr const char* kUsage = "usage: vna-sim [options]   (vna-sim --help lists them)";

// Lives until the process ends: a signal may still withdraw it while main returns.
velloran::sim::PortmapperRegistration* gRegistration = nullptr;

// The signals that end the simulator are taken by one thread, which withdraws the
// portmapper entry and then lets the signal end the process as it would have.
void withdrawOnSignals(const sigset_t& signals) {
    std::thread([signals] {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0)
            return;
        gRegistration->withdraw();
        std::signal(signal, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(signal);
    }).detach();
}

std::string helpText() {
    return "usage: vna-sim [options]\n"
           "The analyzer simulator. Prints SOCKET, HISLIP and VXI11 with their ports and serves\n"
           "until its standard input closes. VXI11 is its own portmapper (TCP and UDP) and\n"
           "VXI-11 core channel; when the system's portmapper (rpcbind) runs, the core channel\n"
           "is registered with it as well, and withdrawn at the end, so that a client that\n"
           "asks port 111 (TCPIP::127.0.0.1::inst0::INSTR) finds it.\n"
           "  --socket-port N --hislip-port N --vxi11-port N   fixed ports\n"
           "  --identification TEXT --options TEXT             *IDN? and *OPT?\n" +
           velloran::sim::personalityHelp() +
           "  --medium coax|waveguide|freespace --epsilon RE,IM --mu RE,IM --thickness M\n"
           "  --broad-wall M --state-file NAME\n"
           "      (a waveguide of any broad wall M: its TE10 cutoff is c / 2M)\n" +
           velloran::sim::sampleHelp() +
           "  --fixture cavity|spdr --resonance HZ --q Q [--volume M3 --sample-volume M3]\n"
           "      [--sample-thickness M --spdr-k K0,K1]\n" +
           velloran::sim::archHelp() + velloran::sim::lineHelp() +
           velloran::sim::freeSpaceHelp() +
           "  --fixture probe                         a one-port coaxial probe, its own error box\n"
           "  --probe-type N                          0 standard, 1 high temperature, 2 slim "
           "form,\n"
           "                                          3 performance\n"
           "  --material air|short|load|water|sample  what is under the probe (default air)\n"
           "  --water-temperature C                   water at C degrees Celsius\n"
           "  --epsilon RE,IM | --debye ES,EINF,TAU   the sample under the probe (tau in s)\n"
           "  --probe-noise DB                        every reading of the probe moves by a\n"
           "                                          repeatable Gaussian of DB dB (0 to 1) in\n"
           "                                          magnitude and as much in phase\n"
           "  --module-socket PATH                    a calibration module between analyzer and\n"
           "                                          probe, a USB module under the simulator's\n"
           "                                          kusbtmc served on the local socket PATH: a\n"
           "                                          probe application reaches it with\n"
           "                                          VEXLINK_MODULE_SOCKET=PATH, and its\n"
           "                                          switches change what port 1 sees\n"
           "  For every option the last occurrence wins.\n"
           "  --help                                  these lines\n"
           "control lines on standard input, each answered OK or ERROR <why>:\n"
           "  analyzer calibrate         a two-port calibration at the front panel over the\n"
           "                             present sweep: it corrects the analyzer's own raw\n"
           "                             error terms and is on at once; a preset clears it\n"
           "  analyzer correction?       on or off: whether a correction corrects the data\n"
           "  probe air | probe short | probe load | probe water C\n"
           "  probe epsilon RE,IM | probe debye ES,EINF,TAU\n"
           "  probe drift LOSS,DELAY     source match and tracking of the probe's error box times\n"
           "                             (1 - LOSS) exp(-j 2 pi f DELAY); 0,0 is no drift\n"
           "  probe noise DB             the readings' noise as --probe-noise; its sequence\n"
           "                             starts again\n"
           "  module attach | module detach | module turn | module repeat on|off\n"
           "  module thru | module open A|B | module short A|B | module load A|B\n";
}

} // namespace

int main(int argc, char** argv) {
    using namespace velloran::sim;
    std::uint16_t socketPort = 0, hislipPort = 0, vxi11Port = 0;
    AnalyzerConfig config;
    config.slab.medium = Slab::Medium::Coaxial;
    config.slab.epsilon = {2.05, -0.0005}; // a PTFE-like sample, 10 mm long
    config.slab.thickness = 0.01;
    std::string fixture, moduleSocket;
    Language language = Language::Scpi;
    bool identificationGiven = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            if (option == "--help") {
                std::printf("%s", helpText().c_str());
                return 0;
            }
            if (option == "--version") {
                if (argc != 2)
                    throw UsageError(option);
                std::fflush(stdout);
                return *velloran::process::AnswerHelpOrVersion(std::cout, "vna-sim", option, "");
            }
            if (option.rfind("--", 0) != 0)
                throw UsageError(option);
            if (i + 1 >= argc && !knownOption(config, option))
                throw UsageError(option);
            if (i + 1 >= argc)
                throw MissingValue("missing value for '" + option + "'");
            const std::string value = argv[++i];
            // One fixture is fitted, the last one named; it is fitted once every other flag
            // is read, so that nothing of an earlier choice stays behind.
            if (option == "--fixture") {
                fixture = value;
                continue;
            }
            if (applyProbeOption(config, option, value))
                continue;
            if (option == "--socket-port")
                socketPort = static_cast<std::uint16_t>(number(value));
            else if (option == "--hislip-port")
                hislipPort = static_cast<std::uint16_t>(number(value));
            else if (option == "--vxi11-port")
                vxi11Port = static_cast<std::uint16_t>(number(value));
            else if (option == "--identification") {
                config.identification = value;
                identificationGiven = true;
            } else if (applyPersonalityOption(language, option, value))
                continue;
            else if (option == "--options")
                config.options = value;
            else if (option == "--medium" && value == "coax")
                config.slab.medium = Slab::Medium::Coaxial;
            else if (option == "--medium" && value == "waveguide")
                config.slab.medium = Slab::Medium::Waveguide;
            else if (option == "--medium" && value == "freespace")
                config.slab.medium = Slab::Medium::FreeSpace;
            else if (option == "--epsilon") {
                config.slab.epsilon = complexNumber(value);
                config.dispersion.epsilon = {};
            } else if (option == "--mu") {
                config.slab.mu = complexNumber(value);
                config.dispersion.mu = {};
            } else if (option == "--thickness")
                config.slab.thickness = number(value);
            else if (option == "--broad-wall")
                config.slab.broadWall = number(value);
            else if (option == "--state-file")
                config.stateFiles.push_back({value, true});
            else if (option == "--module-socket")
                moduleSocket = value;
            else if (applyLineOption(config, option, value))
                continue;
            else if (applyFreeSpaceOption(config, option, value))
                continue;
            else if (applyArchOption(config, option, value))
                continue;
            else if (applyResonatorOption(config, option, value))
                continue;
            else if (applySampleOption(config, option, value))
                continue;
            else if (option == "--medium")
                throw std::invalid_argument("--medium: coax, waveguide or freespace, not '" + value + "'");
            else
                throw UsageError(option);
        }
        if (!fixture.empty() && !applyProbeOption(config, "--fixture", fixture) &&
            !applyLineOption(config, "--fixture", fixture) &&
            !applyFreeSpaceOption(config, "--fixture", fixture) && !applyArchOption(config, "--fixture", fixture) &&
            !applyResonatorOption(config, "--fixture", fixture))
            throw std::invalid_argument("--fixture: unknown fixture " + fixture);
        checkResonator(config);
        checkArch(config);
        checkLine(config);
        finishFreeSpace(config);
        finishSample(config);
        if (!moduleSocket.empty() && !config.probe.fitted)
            throw std::invalid_argument("--module-socket: the module belongs to --fixture probe");
    } catch (const UsageError& e) {
        return velloran::process::RefuseArgument(std::cerr, "vna-sim", e.what(), kUsage);
    } catch (const MissingValue& e) {
        std::fprintf(stderr, "vna-sim: %s\n%s\n", e.what(), kUsage);
        return velloran::process::kUsageStatus;
    } catch (const std::exception& e) {
        // A value it cannot use: the reason, and the simulator does not start.
        std::fprintf(stderr, "vna-sim: %s\n", e.what());
        return 1;
    }
    // Blocked before the server's threads start, so that none of them takes these signals.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&endSignals, s);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    try {
        std::unique_ptr<Personality> owned = makePersonality(language, config, identificationGiven);
        Personality& personality = *owned; // the server's, which outlives its use here
        Server server(config, std::move(owned), velloran::clock::realClock(), socketPort,
                      hislipPort, vxi11Port);
        // Gone before the server: its switches reach the analyzer.
        std::unique_ptr<ProbeModuleService> module;
        if (!moduleSocket.empty())
            module = std::make_unique<ProbeModuleService>(server, moduleSocket);
        gRegistration = new PortmapperRegistration(server.vxi11Port());
        const auto registration = gRegistration->outcome();
        if (registration == PortmapperRegistration::Outcome::Registered)
            withdrawOnSignals(endSignals);
        else // nothing to withdraw: the signals end the simulator as they always did
            pthread_sigmask(SIG_UNBLOCK, &endSignals, nullptr);
        if (registration != PortmapperRegistration::Outcome::NoPortmapper)
            std::fprintf(stderr, "vna-sim: %s\n", PortmapperRegistration::describe(registration));
        std::printf("SOCKET %u\nHISLIP %u\nVXI11 %u\n", server.socketPort(), server.hislipPort(),
                    server.vxi11Port());
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.empty())
                continue;
            // Lines of the front panel, the probe, the line holder, the free-space fixture and
            // the sample begin with their words; all others are the arch's.
            const bool probeLine = line.rfind("probe ", 0) == 0 || line.rfind("module ", 0) == 0;
            const bool holderLine = line.rfind("line ", 0) == 0;
            const bool panelLine = line.rfind("analyzer ", 0) == 0;
            const bool facesLine = line.rfind("freespace ", 0) == 0;
            const bool sampleLine = line.rfind("sample ", 0) == 0;
            const std::string answer =
                server.withAnalyzer([&line, &personality, probeLine, holderLine, panelLine,
                                     facesLine, sampleLine](Analyzer& a) {
                    if (sampleLine)
                        return sampleControl(a, line);
                    if (panelLine)
                        return analyzerControl(personality, a, line);
                    if (facesLine)
                        return freeSpaceControl(a, line);
                    if (holderLine)
                        return lineControl(a, line);
                    return probeLine ? probeControl(a.config().probe, line) : archControl(a, line);
                });
            std::printf("%s\n", answer.c_str());
            std::fflush(stdout);
        }
        gRegistration->withdraw();
    } catch (const std::exception& e) {
        if (gRegistration)
            gRegistration->withdraw();
        std::fprintf(stderr, "vna-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
