#include "methods/cavity/engine/CavitySetup.h"

#include "platform/file/AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace cavity {
namespace {

constexpr const char* kHeader = "VELLORAN CAVITY SETUP 1";

bool Number(const std::string& word, double& v) {
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    return !word.empty() && r.ec == std::errc() && r.ptr == word.data() + word.size() &&
           std::isfinite(v);
}

bool Integer(const std::string& word, int& v) {
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    return !word.empty() && r.ec == std::errc() && r.ptr == word.data() + word.size();
}

} // namespace

std::string FormatNumber(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string CheckSettings(const CavitySettings& s) {
    if (!(std::isfinite(s.start) && std::isfinite(s.stop) && s.start > 0.0 && s.stop > s.start))
        return "The stop frequency must lie above the start frequency, both above 0 Hz.";
    if (s.points < 5 || s.points > 100001)
        return "The number of points must lie between 5 and 100001.";
    if (!(std::isfinite(s.ifbw) && s.ifbw > 0.0))
        return "The IF bandwidth must be greater than 0 Hz.";
    if (!std::isfinite(s.power))
        return "The power must be a number of dBm.";
    if (s.port1 < 1 || s.port2 < 1 || s.port1 == s.port2)
        return "The two ports must be different ports, numbered from 1.";
    return {};
}

std::string FormatSetup(const CavitySettings& s, const CavityResults& r) {
    std::string out = std::string(kHeader) + "\n";
    out += "start " + FormatNumber(s.start) + "\n";
    out += "stop " + FormatNumber(s.stop) + "\n";
    out += "power " + FormatNumber(s.power) + "\n";
    out += "ifbw " + FormatNumber(s.ifbw) + "\n";
    out += "points " + std::to_string(s.points) + "\n";
    out += "ports " + std::to_string(s.port1) + " " + std::to_string(s.port2) + "\n";
    if (r.measured)
        out += "fs " + FormatNumber(r.fs) + "\nq " + FormatNumber(r.q) + "\n";
    if (r.calculated)
        out += "er " + FormatNumber(r.er) + "\nei " + FormatNumber(r.ei) + "\n";
    return out;
}

bool ParseSetup(const std::string& text, CavitySettings& settings, CavityResults& results,
                std::string& error) {
    CavitySettings s;
    CavityResults r;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool haveFs = false, haveQ = false, haveEr = false, haveEi = false;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number == 1) {
            if (line != kHeader) {
                error = "This is not a cavity setup file (it does not begin with \"" +
                        std::string(kHeader) + "\").";
                return false;
            }
            continue;
        }
        std::istringstream words(line);
        std::string key, a, b, extra;
        words >> key >> a >> b >> extra;
        if (key.empty())
            continue;
        const std::string at = "The setup file is damaged at line " + std::to_string(number) + ": ";
        const bool pair = key == "ports";
        if (!extra.empty() || (!pair && !b.empty())) {
            error = at + "too many values.";
            return false;
        }
        bool ok = true;
        if (key == "start")
            ok = Number(a, s.start);
        else if (key == "stop")
            ok = Number(a, s.stop);
        else if (key == "power")
            ok = Number(a, s.power);
        else if (key == "ifbw")
            ok = Number(a, s.ifbw);
        else if (key == "points")
            ok = Integer(a, s.points);
        else if (pair)
            ok = Integer(a, s.port1) && Integer(b, s.port2);
        else if (key == "fs")
            ok = haveFs = Number(a, r.fs);
        else if (key == "q")
            ok = haveQ = Number(a, r.q);
        else if (key == "er")
            ok = haveEr = Number(a, r.er);
        else if (key == "ei")
            ok = haveEi = Number(a, r.ei);
        if (!ok) {
            error = at + "\"" + key + "\" needs a number.";
            return false;
        }
    }
    if (number == 0) {
        error = "The setup file is empty.";
        return false;
    }
    if (const std::string why = CheckSettings(s); !why.empty()) {
        error = "The setup file's sweep cannot be used. " + why;
        return false;
    }
    r.measured = haveFs && haveQ;
    r.calculated = haveEr && haveEi;
    settings = s;
    results = r;
    return true;
}

bool WriteSetupFile(const std::string& path, const CavitySettings& settings,
                    const CavityResults& results, std::string& error) {
    const auto written =
        velloran::file::writeFileAtomically(path, FormatSetup(settings, results));
    if (!written.ok()) {
        error = "The setup file \"" + path + "\" could not be written: " + written.what + ".";
        return false;
    }
    return true;
}

bool ReadSetupFile(const std::string& path, CavitySettings& settings, CavityResults& results,
                   std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "The setup file \"" + path + "\" could not be opened: " + std::strerror(errno) + ".";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseSetup(text, settings, results, error);
}

} // namespace cavity
