#pragma once
// The engine's settings and results, and their ".cav" setup file.
//
// Setup file format (text, one "key value" record a line, numbers in the "C" notation):
//   VELLORAN CAVITY SETUP 1      the first line: the format and its version
//   start <Hz>  stop <Hz>  power <dBm>  ifbw <Hz>  points <n>  ports <port 1> <port 2>
//   fs <Hz>  q <Q>               the last measured resonance, when there is one
//   er <e'>  ei <e''>            the last calculated permittivity, when there is one
// The six sweep records are required and the results come in pairs; an unknown or repeated
// record, a value that is not a number or lies outside what a setup can hold (CheckSettings; a
// resonance above 0 Hz and at most 1 THz, Q above 0, e' at least 1) or a damaged first line
// refuse the file, and so does anything that is not a regular file of at most 64 KiB.

#include <string>

namespace cavity {

struct CavitySettings {
    double start = 2.3e9; // Hz
    double stop = 2.6e9;  // Hz
    double power = 0.0;   // dBm
    double ifbw = 1000.0; // Hz
    int points = 401;
    int port1 = 1, port2 = 2; // S21 is measured from port1 into port2
};

struct CavityResults {
    bool measured = false;
    double fs = 0.0; // Hz
    double q = 0.0;
    bool calculated = false;
    double er = 0.0, ei = 0.0; // e', e'' (losses positive)
    // Said beside the last calculation where it lies outside its method's assumptions; not
    // kept in setup files.
    std::string caution;
};

// Why the settings cannot be swept, or empty when they can.
std::string CheckSettings(const CavitySettings& settings);

std::string FormatSetup(const CavitySettings& settings, const CavityResults& results);
// False with a sentence naming the line (and the file by `name`, when given) when the text is
// not a setup; settings and results are only set on success.
bool ParseSetup(const std::string& text, CavitySettings& settings, CavityResults& results,
                std::string& error, const std::string& name = {});

// Through the atomic writer: the old file stays whole until the new one is. False with a
// sentence for the operator.
bool WriteSetupFile(const std::string& path, const CavitySettings& settings,
                    const CavityResults& results, std::string& error);
bool ReadSetupFile(const std::string& path, CavitySettings& settings, CavityResults& results,
                   std::string& error);

// Shortest text that reads back as the same double, locale-free.
std::string FormatNumber(double value);

} // namespace cavity
