// vna-sim: the analyzer simulator as a process. Prints "SOCKET <port>" and "HISLIP <port>"
// and serves until its standard input closes.
#include "sim/vna/ScpiPersonality.h"
#include "sim/vna/Server.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace velloran::sim;
    std::uint16_t socketPort = 0, hislipPort = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--socket-port") == 0)
            socketPort = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--hislip-port") == 0)
            hislipPort = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
    }
    AnalyzerConfig config;
    config.slab.medium = Slab::Medium::Coaxial;
    config.slab.epsilon = {2.05, -0.0005}; // a PTFE-like sample, 10 mm long
    config.slab.thickness = 0.01;
    try {
        Server server(config, std::make_unique<ScpiPersonality>(), velloran::clock::realClock(),
                      socketPort, hislipPort);
        std::printf("SOCKET %u\nHISLIP %u\n", server.socketPort(), server.hislipPort());
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vna-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
