/*
 * Turns the sweep settings and last results into setup text and back, and decides which settings
 * can be swept. Writing formats the text and hands it to the atomic writer without checking the
 * settings first; reading loads a size-limited regular file and passes its text to ParseSetup. The
 * parser works line by line on local copies, then checks completeness and finally calls
 * CheckSettings, so the caller's objects change only once everything has passed. Nothing is kept
 * between calls, and failures come back as false with a sentence in the error argument.
 */
#include "methods/cavity/engine/CavitySetup.h"

#include "platform/file/AtomicFile.h"
#include "platform/file/RegularFile.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

namespace cavity {
namespace {

constexpr const char* kHeader = "VELLORAN CAVITY SETUP 1";
// A setup is a few hundred bytes; a file far longer is none.
constexpr std::size_t kMaxSetupBytes = 64 * 1024;
// What an analyzer of the suite can be asked for.
constexpr double kMaxFrequency = 1e12;             // Hz
constexpr double kMinPower = -150, kMaxPower = 50; // dBm
constexpr int kMaxPort = 64;
// The records every setup written holds.
constexpr const char* kSweepKeys[] = {"start", "stop", "power", "ifbw", "points", "ports"};

// from_chars ignores the locale and stops at the first character it cannot use, so the end pointer
// must reach the end of the word: "12x" is refused. It also accepts "inf" and "nan", which the
// finiteness test turns away. A missing value arrives as an empty word and fails here.
bool Number(const std::string& word, double& v) {
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    return !word.empty() && r.ec == std::errc() && r.ptr == word.data() + word.size() &&
           std::isfinite(v);
}

// Takes whole numbers only: for "401.0" parsing stops at the point and the word is refused, and a
// value too large for int sets the error code.
bool Integer(const std::string& word, int& v) {
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    return !word.empty() && r.ec == std::errc() && r.ptr == word.data() + word.size();
}

} // namespace

// Without a precision to_chars gives the shortest text that restores the double, such as "2.3e+09"
// for 2.3e9. That needs at most 24 characters, so the buffer cannot run out and the error code is
// left unread.
std::string FormatNumber(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string CheckSettings(const CavitySettings& s) {
    // The tests on doubles state what must hold and negate it, because NaN makes these comparisons
    // false and so ends up refused.
    if (!(std::isfinite(s.start) && std::isfinite(s.stop) && s.start > 0.0 && s.stop > s.start))
        return "The stop frequency must lie above the start frequency, both above 0 Hz.";
    if (!(s.stop <= kMaxFrequency))
        return "The stop frequency must lie at or below 1 THz.";
    // FitResonance refuses curves of fewer than 5 points, so a shorter sweep could give no
    // resonance.
    if (s.points < 5 || s.points > 100001)
        return "The number of points must lie between 5 and 100001.";
    if (!(std::isfinite(s.ifbw) && s.ifbw > 0.0 && s.ifbw <= kMaxFrequency))
        return "The IF bandwidth must be greater than 0 Hz and at most 1 THz.";
    if (!(s.power >= kMinPower && s.power <= kMaxPower))
        return "The power must lie between -150 dBm and 50 dBm.";
    if (s.port1 < 1 || s.port2 < 1 || s.port1 > kMaxPort || s.port2 > kMaxPort ||
        s.port1 == s.port2)
        return "The two ports must be different ports, numbered from 1 to 64.";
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
    // The flags decide on whole pairs, which keeps the rule ParseSetup enforces: fs is not written
    // without q, nor er without ei.
    if (r.measured)
        out += "fs " + FormatNumber(r.fs) + "\nq " + FormatNumber(r.q) + "\n";
    if (r.calculated)
        out += "er " + FormatNumber(r.er) + "\nei " + FormatNumber(r.ei) + "\n";
    return out;
}

bool ParseSetup(const std::string& text, CavitySettings& settings, CavityResults& results,
                std::string& error, const std::string& name) {
    const std::string file = name.empty() ? "The setup file" : "The setup file \"" + name + "\"";
    CavitySettings s;
    CavityResults r;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool haveFs = false, haveQ = false, haveEr = false, haveEi = false;
    std::set<std::string> seen;
    while (std::getline(lines, line)) {
        ++number;
        // getline drops only the line feed, so a file with Windows line ends would leave a
        // carriage return that breaks the header comparison.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number == 1) {
            if (line != kHeader) {
                error = file + " is not a cavity setup file (it does not begin with \"" +
                        std::string(kHeader) + "\").";
                return false;
            }
            continue;
        }
        std::istringstream words(line);
        std::string key, a, b, extra;
        // Words that are not there stay empty. The fourth word exists only to detect surplus:
        // "start 1 2" fills b and "ports 1 2 3" fills extra, and both are refused.
        words >> key >> a >> b >> extra;
        if (key.empty())
            continue;
        const std::string at = file + " is damaged at line " + std::to_string(number) + ": ";
        const bool pair = key == "ports";
        if (!extra.empty() || (!pair && !b.empty())) {
            error = at + "too many values.";
            return false;
        }
        // insert reports false for a key already in the set, so a repeated record is refused
        // instead of overriding the first. The set later shows which sweep records are missing.
        if (!seen.insert(key).second) {
            error = at + "a second \"" + key + "\" record.";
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
        else {
            error = at + "\"" + key + "\" is no record of a cavity setup.";
            return false;
        }
        if (!ok) {
            error = at + "\"" + key + "\" needs a number.";
            return false;
        }
        // What a measurement or a calculation can have given.
        const char* range = nullptr;
        // Results are checked as they are read since each limit stands alone. The sweep values
        // wait for CheckSettings after the loop, as start and stop can only be judged together.
        if (key == "fs" && !(r.fs > 0.0 && r.fs <= kMaxFrequency))
            range = "the resonant frequency must lie above 0 Hz and at most 1 THz.";
        else if (key == "q" && !(r.q > 0.0))
            range = "the Q value must be greater than 0.";
        else if (key == "er" && !(r.er >= 1.0))
            range = "e' must be at least 1.";
        if (range) {
            error = at + range;
            return false;
        }
    }
    // Only an empty text yields no line at all. This has to come before the look at the last
    // character, since back() on an empty string is undefined.
    if (number == 0) {
        error = file + " is empty.";
        return false;
    }
    // Every line written ends in a line end: a last one without is what is left of a cut file,
    // its last number maybe cut too.
    if (text.back() != '\n') {
        error = file + " is incomplete: its last line (line " + std::to_string(number) +
                ") has no line end, the file was cut short.";
        return false;
    }
    for (const char* key : kSweepKeys) {
        // The message points at the line after the last one read, where the missing record could
        // stand.
        if (!seen.count(key)) {
            error = file + " is damaged: it has no \"" + std::string(key) + "\" record (line " +
                    std::to_string(number + 1) + ").";
            return false;
        }
    }
    if (haveFs != haveQ || haveEr != haveEi) {
        error = file + " is damaged: " +
                std::string(haveFs != haveQ ? "\"fs\" and \"q\"" : "\"er\" and \"ei\"") +
                " come as a pair (line " + std::to_string(number + 1) + ").";
        return false;
    }
    if (const std::string why = CheckSettings(s); !why.empty()) {
        error = file + " holds a sweep that cannot be used. " + why;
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
    const auto written = velloran::file::writeFileAtomically(path, FormatSetup(settings, results));
    if (!written.ok()) {
        error = "The setup file \"" + path + "\" could not be written: " + written.what + ".";
        return false;
    }
    return true;
}

bool ReadSetupFile(const std::string& path, CavitySettings& settings, CavityResults& results,
                   std::string& error) {
    std::string text, why;
    if (!velloran::file::readRegularFile(path, kMaxSetupBytes, text, why)) {
        error = "The setup file could not be opened: " + why + ".";
        return false;
    }
    // The path serves as the name, so a parse error tells the operator which file it concerns.
    return ParseSetup(text, settings, results, error, path);
}

} // namespace cavity
