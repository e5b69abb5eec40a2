#include "sim/vna/ScpiPersonality.h"

#include "platform/text/Strings.h"
#include "sim/vna/ScpiNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace velloran::sim {
namespace {

using State = AnalyzerState;

std::string unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return std::string(s.substr(1, s.size() - 2));
    return std::string(s);
}

// Shortest text that reads back as the same double, in the "C" notation.
// Whole numbers below 1e15 without exponent, as analyzers print frequencies.
std::string number(double v) {
    char buf[64];
    const bool whole = std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15;
    const auto r = whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool parseNumber(std::string_view s, double& v) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool parseBool(std::string_view s, bool& b) {
    const std::string u = text::ToUpperAscii(s);
    if (u == "1" || u == "ON")
        b = true;
    else if (u == "0" || u == "OFF")
        b = false;
    else
        return false;
    return true;
}

void illegal(Analyzer& a) {
    a.pushError(-224, "Illegal parameter value");
}

std::string block(const std::vector<std::complex<double>>& data, State::DataFormat format,
                  bool swapped) {
    if (format == State::DataFormat::Ascii) {
        std::string out;
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (i)
                out += ',';
            out += number(data[i].real()) + ',' + number(data[i].imag());
        }
        return out;
    }
    std::string bytes;
    bytes.reserve(data.size() * 16);
    for (const auto& v : data)
        for (double d : {v.real(), v.imag()}) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &d, 8);
            // Most significant byte first unless FORM:BORD SWAP asked for the reverse.
            for (int i = 0; i < 8; ++i)
                bytes += static_cast<char>((bits >> (8 * (swapped ? i : 7 - i))) & 0xFF);
        }
    const std::string count = std::to_string(bytes.size());
    return "#" + std::to_string(count.size()) + count + bytes;
}

// Pairs of numbers (re, im) from the arguments, starting at `first`.
bool complexList(const std::vector<std::string>& args, std::size_t first,
                 std::vector<std::complex<double>>& out) {
    if (args.size() < first || (args.size() - first) % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = first; i + 1 < args.size(); i += 2) {
        double re = 0, im = 0;
        if (!parseNumber(args[i], re) || !parseNumber(args[i + 1], im))
            return false;
        out.emplace_back(re, im);
    }
    return true;
}

// A number in the unit `suffix` allows; a unit it does not take queues -131 (a command
// error), anything else that is no number -224.
bool quantity(Analyzer& a, const std::string& arg, Suffix suffix, double& value) {
    switch (parseScpiNumber(arg, suffix, value)) {
    case NumberResult::Ok:
        return true;
    case NumberResult::BadSuffix:
        a.pushError(-131, "Invalid suffix");
        return false;
    case NumberResult::NotANumber:
        break;
    }
    illegal(a);
    return false;
}

// The one argument of a numeric setting, with MIN / MAX keywords, clamped to the range;
// false with the error queued when there is none to take.
bool setting(Analyzer& a, const std::vector<std::string>& args, double lo, double hi, double& value,
             Suffix suffix = Suffix::None) {
    if (args.size() != 1) {
        illegal(a);
        return false;
    }
    const std::string u = text::ToUpperAscii(args[0]);
    if (u == "MIN" || u == "MINIMUM")
        value = lo;
    else if (u == "MAX" || u == "MAXIMUM")
        value = hi;
    else if (!quantity(a, args[0], suffix, value))
        return false;
    value = std::clamp(value, lo, hi);
    return true;
}

// An 8-bit register value of the status commands, 0 .. 255.
bool registerValue(Analyzer& a, const std::vector<std::string>& args, int& value) {
    double v = 0;
    if (args.size() != 1 || !parseNumber(args[0], v)) {
        illegal(a);
        return false;
    }
    if (v < 0 || v > 255 || v != std::floor(v)) {
        a.pushError(-222, "Data out of range");
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

// A 16-bit enable register of the SCPI status system, 0 .. 32767.
bool enableValue(Analyzer& a, const std::vector<std::string>& args, int& value) {
    double v = 0;
    if (args.size() != 1 || !parseNumber(args[0], v)) {
        illegal(a);
        return false;
    }
    if (v < 0 || v > 65535 || v != std::floor(v)) {
        a.pushError(-222, "Data out of range");
        return false;
    }
    value = static_cast<int>(v) & 0x7FFF; // bit 15 is never used
    return true;
}

// Queries of a ranged value: "?", "? MIN", "? MAX".
std::string rangedAnswer(const std::vector<std::string>& args, double value, double lo, double hi) {
    if (!args.empty()) {
        const std::string u = text::ToUpperAscii(args[0]);
        if (u == "MIN" || u == "MINIMUM")
            return number(lo);
        if (u == "MAX" || u == "MAXIMUM")
            return number(hi);
    }
    return number(value);
}

} // namespace

ScpiPersonality::ScpiPersonality() {
    addCommon();
    addSense();
    addCalculate();
    addCorrection();
    addOthers();
}

void ScpiPersonality::add(std::string pattern, bool query, Handler handler) {
    table_.push_back({std::move(pattern), query, std::move(handler)});
}

std::optional<std::string> ScpiPersonality::handle(std::string_view message, Analyzer& analyzer) {
    std::vector<std::string> replies;
    std::string path; // the header path of the previous unit, for "SENS:FREQ:STAR 1;STOP 2"
    for (const ScpiUnit& unit : splitScpiMessage(message)) {
        if (unit.header.empty()) {
            analyzer.pushError(-102, "Syntax error");
            continue;
        }
        const auto run = [&](const ScpiUnit& u) {
            for (const Entry& e : table_) {
                std::vector<int> suffixes;
                if (e.query != u.query || !matchScpiHeader(e.pattern, u.header, suffixes))
                    continue;
                Context ctx{analyzer, u, splitScpiArguments(u.arguments), suffixes, replies};
                e.handler(ctx);
                return true;
            }
            return false;
        };
        bool known = run(unit);
        if (!known && !path.empty() && !unit.rooted && unit.header.front() != '*') {
            ScpiUnit relative = unit;
            relative.header = path + ":" + unit.header;
            known = run(relative);
            if (known)
                continue; // the path stays
        }
        if (!known)
            analyzer.pushError(-113, "Undefined header");
        if (unit.header.front() != '*') {
            const auto colon = unit.header.rfind(':');
            path = colon == std::string::npos ? "" : unit.header.substr(0, colon);
        }
    }
    if (replies.empty())
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (i)
            out += ';';
        out += replies[i];
    }
    return out + '\n';
}

std::uint8_t ScpiPersonality::statusByte(const Analyzer& analyzer) const {
    const State& s = analyzer.state();
    std::uint8_t stb = 0;
    if (!s.errors.empty())
        stb |= 0x04;
    if (s.questionableEvent & s.questionableEnable)
        stb |= 0x08;
    if (s.eventStatus & s.eventEnable)
        stb |= 0x20;
    if (s.operationEvent & s.operationEnable)
        stb |= 0x80;
    if (stb & s.serviceEnable & 0xBF)
        stb |= 0x40;
    return stb;
}

void ScpiPersonality::addCommon() {
    add("*IDN", true, [](Context& c) { c.replies.push_back(c.analyzer.config().identification); });
    add("*OPT", true, [](Context& c) { c.replies.push_back(c.analyzer.config().options); });
    add("*CLS", false, [](Context& c) {
        State& s = c.analyzer.state();
        s.errors.clear();
        s.eventStatus = s.operationEvent = s.questionableEvent = 0;
    });
    // The settings only: the error queue and the status registers with their enables stay.
    add("*RST", false, [](Context& c) { c.analyzer.resetSettings(); });
    add("*TST", true, [](Context& c) { c.replies.push_back("0"); }); // the self-test passes
    // Sweeps finish within the message that starts them, so everything is complete here.
    add("*OPC", true, [](Context& c) { c.replies.push_back("1"); });
    add("*OPC", false, [](Context& c) { c.analyzer.state().eventStatus |= 0x01; });
    add("*WAI", false, [](Context&) {});
    add("*ESR", true, [](Context& c) {
        c.replies.push_back(std::to_string(c.analyzer.state().eventStatus));
        c.analyzer.state().eventStatus = 0;
    });
    add("*ESE", false,
        [](Context& c) { registerValue(c.analyzer, c.args, c.analyzer.state().eventEnable); });
    add("*ESE", true,
        [](Context& c) { c.replies.push_back(std::to_string(c.analyzer.state().eventEnable)); });
    add("*SRE", false, [](Context& c) {
        int v = 0;
        if (registerValue(c.analyzer, c.args, v))
            c.analyzer.state().serviceEnable = v & 0xBF; // bit 6 cannot be enabled
    });
    add("*SRE", true,
        [](Context& c) { c.replies.push_back(std::to_string(c.analyzer.state().serviceEnable)); });
    add("*STB", true,
        [this](Context& c) { c.replies.push_back(std::to_string(statusByte(c.analyzer))); });
    add("SYSTem:ERRor[:NEXT]", true, [](Context& c) {
        const auto [code, text] = c.analyzer.popError();
        c.replies.push_back((code == 0 ? "+0" : std::to_string(code)) + ",\"" + text + "\"");
    });
    add("SYSTem:VERSion", true, [](Context& c) { c.replies.push_back("1999.0"); });
    // The operation and questionable registers: event (read and cleared), condition, enable.
    const auto statusRegister = [this](const char* node, int State::*event, int State::*enable,
                                       int (*condition)(const Analyzer&)) {
        const std::string base = std::string("STATus:") + node;
        add(base + "[:EVENt]", true, [event](Context& c) {
            c.replies.push_back(std::to_string(std::exchange(c.analyzer.state().*event, 0)));
        });
        add(base + ":CONDition", true, [condition](Context& c) {
            c.replies.push_back(std::to_string(condition(c.analyzer)));
        });
        add(base + ":ENABle", false,
            [enable](Context& c) { enableValue(c.analyzer, c.args, c.analyzer.state().*enable); });
        add(base + ":ENABle", true, [enable](Context& c) {
            c.replies.push_back(std::to_string(c.analyzer.state().*enable));
        });
    };
    // Sweeps end within the message that starts them: nothing is ever under way.
    statusRegister("OPERation", &State::operationEvent, &State::operationEnable,
                   [](const Analyzer&) { return 0; });
    statusRegister("QUEStionable", &State::questionableEvent, &State::questionableEnable,
                   [](const Analyzer& a) { return a.questionableCondition(); });
    add("STATus:PRESet", false, [](Context& c) {
        c.analyzer.state().operationEnable = c.analyzer.state().questionableEnable = 0;
    });
    add("INSTrument[:SELect]", false, [](Context& c) {
        if (c.args.size() == 1)
            c.analyzer.state().instrumentMode = unquote(c.args[0]);
        else
            illegal(c.analyzer);
    });
    add("INSTrument[:SELect]", true,
        [](Context& c) { c.replies.push_back("\"" + c.analyzer.state().instrumentMode + "\""); });
}

void ScpiPersonality::addSense() {
    const auto frequencySetting = [](bool isStart) {
        return [isStart](Context& c) {
            Analyzer& a = c.analyzer;
            double v = 0;
            if (!setting(a, c.args, a.config().minFrequency, a.config().maxFrequency, v,
                         Suffix::Hertz))
                return;
            State& s = a.state();
            (isStart ? s.start : s.stop) = v;
            if (s.start > s.stop)
                (isStart ? s.stop : s.start) = v; // the other end follows
        };
    };
    add("[SENSe]:FREQuency:STARt", false, frequencySetting(true));
    add("[SENSe]:FREQuency:STOP", false, frequencySetting(false));
    add("[SENSe]:FREQuency:STARt", true, [](Context& c) {
        const auto& cfg = c.analyzer.config();
        c.replies.push_back(
            rangedAnswer(c.args, c.analyzer.state().start, cfg.minFrequency, cfg.maxFrequency));
    });
    add("[SENSe]:FREQuency:STOP", true, [](Context& c) {
        const auto& cfg = c.analyzer.config();
        c.replies.push_back(
            rangedAnswer(c.args, c.analyzer.state().stop, cfg.minFrequency, cfg.maxFrequency));
    });
    add("[SENSe]:FREQuency:CENTer", true, [](Context& c) {
        const State& s = c.analyzer.state();
        c.replies.push_back(number((s.start + s.stop) / 2));
    });
    add("[SENSe]:FREQuency:SPAN", true, [](Context& c) {
        const State& s = c.analyzer.state();
        c.replies.push_back(number(s.stop - s.start));
    });
    add("[SENSe]:SWEep:POINts", false, [](Context& c) {
        Analyzer& a = c.analyzer;
        double v = 0;
        if (!setting(a, c.args, a.config().minPoints, a.config().maxPoints, v))
            return;
        a.state().points = static_cast<int>(v);
        a.state().data.assign(static_cast<std::size_t>(v), 0.0);
        a.clearAverage();
    });
    add("[SENSe]:SWEep:POINts", true, [](Context& c) {
        const auto& cfg = c.analyzer.config();
        c.replies.push_back(
            rangedAnswer(c.args, c.analyzer.state().points, cfg.minPoints, cfg.maxPoints));
    });
    add("[SENSe]:SWEep:TYPE", false, [](Context& c) {
        const std::string u = c.args.empty() ? "" : text::ToUpperAscii(c.args[0]);
        State& s = c.analyzer.state();
        if (u == "LIN" || u == "LINEAR")
            s.sweepType = State::SweepType::Linear;
        else if (u == "LOG" || u == "LOGARITHMIC")
            s.sweepType = State::SweepType::Log;
        else if (u == "SEGM" || u == "SEGMENT")
            s.sweepType = State::SweepType::List;
        else
            illegal(c.analyzer);
    });
    add("[SENSe]:SWEep:TYPE", true, [](Context& c) {
        static const char* names[] = {"LIN", "LOG", "SEGM"};
        c.replies.push_back(names[static_cast<int>(c.analyzer.state().sweepType)]);
    });
    add("[SENSe]:BWIDth[:RESolution]", false, [](Context& c) {
        Analyzer& a = c.analyzer;
        double v = 0;
        if (!setting(a, c.args, a.config().minIfBandwidth, a.config().maxIfBandwidth, v,
                     Suffix::Hertz))
            return;
        a.state().ifBandwidth = v;
    });
    add("[SENSe]:BWIDth[:RESolution]", true, [](Context& c) {
        const auto& cfg = c.analyzer.config();
        c.replies.push_back(rangedAnswer(c.args, c.analyzer.state().ifBandwidth, cfg.minIfBandwidth,
                                         cfg.maxIfBandwidth));
    });
    add("[SENSe]:AVERage:COUNt", false, [](Context& c) {
        double v = 0;
        if (!setting(c.analyzer, c.args, 1, 1000, v))
            return;
        c.analyzer.state().averageCount = static_cast<int>(v);
        c.analyzer.clearAverage();
    });
    add("[SENSe]:AVERage:COUNt", true,
        [](Context& c) { c.replies.push_back(std::to_string(c.analyzer.state().averageCount)); });
    add("[SENSe]:AVERage:CLEar", false, [](Context& c) { c.analyzer.clearAverage(); });
    add("INITiate:CONTinuous", false, [](Context& c) {
        bool b = false;
        if (c.args.size() == 1 && parseBool(c.args[0], b)) {
            c.analyzer.state().continuous = b;
            if (b)
                c.analyzer.state().downloaded.clear(); // measuring afresh
        } else
            illegal(c.analyzer);
    });
    add("INITiate:CONTinuous", true,
        [](Context& c) { c.replies.push_back(c.analyzer.state().continuous ? "1" : "0"); });
    add("INITiate[:IMMediate]", false, [](Context& c) { c.analyzer.sweep(); });
    add("SOURce:POWer[:LEVel][:IMMediate][:AMPLitude]", false, [](Context& c) {
        Analyzer& a = c.analyzer;
        double v = 0;
        if (!setting(a, c.args, a.config().minPower, a.config().maxPower, v,
                     Suffix::DecibelMilliwatt))
            return;
        a.state().power = v;
    });
    add("SOURce:POWer[:LEVel][:IMMediate][:AMPLitude]", true, [](Context& c) {
        const auto& cfg = c.analyzer.config();
        c.replies.push_back(
            rangedAnswer(c.args, c.analyzer.state().power, cfg.minPower, cfg.maxPower));
    });
    add("SOURce:POWer:ALC", false, [](Context& c) {
        if (c.args.size() == 1)
            c.analyzer.state().alc = text::ToUpperAscii(c.args[0]);
        else
            illegal(c.analyzer);
    });
}

void ScpiPersonality::addCalculate() {
    add("CALCulate:PARameter:DEFine", false, [](Context& c) {
        const std::string p = c.args.size() == 1 ? text::ToUpperAscii(unquote(c.args[0])) : "";
        const int ports = c.analyzer.config().ports;
        if (p.size() != 3 || p[0] != 'S' || p[1] < '1' || p[1] > '0' + ports || p[2] < '1' ||
            p[2] > '0' + ports) {
            illegal(c.analyzer);
            return;
        }
        c.analyzer.state().receiverPort = p[1] - '0';
        c.analyzer.state().sourcePort = p[2] - '0';
        c.analyzer.clearAverage();
    });
    add("CALCulate:PARameter:DEFine", true, [](Context& c) {
        const State& s = c.analyzer.state();
        c.replies.push_back("S" + std::to_string(s.receiverPort) + std::to_string(s.sourcePort));
    });
    add("CALCulate:PARameter:SELect", false, [](Context&) {});
    add("CALCulate:FORMat", false, [](Context& c) {
        static const char* formats[] = {"MLOG", "MLIN", "PHAS", "REAL", "IMAG",
                                        "SWR",  "SMIT", "POL",  "UPH",  "GDEL"};
        const std::string f = c.args.size() == 1 ? text::ToUpperAscii(c.args[0]) : "";
        if (std::none_of(std::begin(formats), std::end(formats),
                         [&](const char* x) { return f == x; })) {
            illegal(c.analyzer);
            return;
        }
        c.analyzer.state().format = f;
    });
    add("CALCulate:FORMat", true,
        [](Context& c) { c.replies.push_back(c.analyzer.state().format); });
    add("CALCulate:MATH:MEMorize", false,
        [](Context& c) { c.analyzer.state().memory = c.analyzer.correctedData(); });
    add("CALCulate:MATH:FUNCtion", false, [](Context& c) {
        const std::string f = c.args.size() == 1 ? text::ToUpperAscii(c.args[0]) : "";
        using MF = State::MathFunction;
        MF m;
        if (f == "NORM" || f == "NORMAL")
            m = MF::Normal;
        else if (f == "DIV" || f == "DIVIDE")
            m = MF::Divide;
        else if (f == "SUBT" || f == "SUBTRACT")
            m = MF::Subtract;
        else if (f == "ADD")
            m = MF::Add;
        else if (f == "MULT" || f == "MULTIPLY")
            m = MF::Multiply;
        else {
            illegal(c.analyzer);
            return;
        }
        c.analyzer.state().math = m;
    });
    add("CALCulate:MATH:FUNCtion", true, [](Context& c) {
        static const char* names[] = {"NORM", "DIV", "SUBT", "ADD", "MULT"};
        c.replies.push_back(names[static_cast<int>(c.analyzer.state().math)]);
    });
    const auto flag = [](bool State::*field) {
        return [field](Context& c) {
            bool b = false;
            if (c.args.size() == 1 && parseBool(c.args[0], b))
                c.analyzer.state().*field = b;
            else
                illegal(c.analyzer);
        };
    };
    // Times (s) of the gate and the transform; the marker's position is a time when the
    // trace is transformed and a frequency otherwise.
    const auto value = [](double State::*field) {
        return [field](Context& c) {
            const bool marker = field == &State::markerX;
            const Suffix suffix =
                marker && !c.analyzer.state().transform ? Suffix::Hertz : Suffix::Second;
            double v = 0;
            if (c.args.size() != 1)
                illegal(c.analyzer);
            else if (quantity(c.analyzer, c.args[0], suffix, v))
                c.analyzer.state().*field = v;
        };
    };
    const auto answer = [](double State::*field) {
        return [field](Context& c) { c.replies.push_back(number(c.analyzer.state().*field)); };
    };
    add("CALCulate:FILTer[:GATE]:TIME:STATe", false, flag(&State::gate));
    add("CALCulate:FILTer[:GATE]:TIME:STATe", true,
        [](Context& c) { c.replies.push_back(c.analyzer.state().gate ? "1" : "0"); });
    add("CALCulate:FILTer[:GATE]:TIME:CENTer", false, value(&State::gateCenter));
    add("CALCulate:FILTer[:GATE]:TIME:CENTer", true, answer(&State::gateCenter));
    add("CALCulate:FILTer[:GATE]:TIME:SPAN", false, value(&State::gateSpan));
    add("CALCulate:FILTer[:GATE]:TIME:SPAN", true, answer(&State::gateSpan));
    add("CALCulate:FILTer[:GATE]:TIME:SHAPe", false, [](Context& c) {
        const std::string s = c.args.size() == 1 ? text::ToUpperAscii(c.args[0]) : "";
        using GS = State::GateShape;
        if (s == "MAX" || s == "MAXIMUM")
            c.analyzer.state().gateShape = GS::Maximum;
        else if (s == "WIDE")
            c.analyzer.state().gateShape = GS::Wide;
        else if (s == "NORM" || s == "NORMAL")
            c.analyzer.state().gateShape = GS::Normal;
        else if (s == "MIN" || s == "MINIMUM")
            c.analyzer.state().gateShape = GS::Minimum;
        else
            illegal(c.analyzer);
    });
    add("CALCulate:FILTer[:GATE]:TIME:SHAPe", true, [](Context& c) {
        static const char* names[] = {"MAX", "WIDE", "NORM", "MIN"};
        c.replies.push_back(names[static_cast<int>(c.analyzer.state().gateShape)]);
    });
    add("CALCulate:TRANsform:TIME:STATe", false, flag(&State::transform));
    add("CALCulate:TRANsform:TIME:STATe", true,
        [](Context& c) { c.replies.push_back(c.analyzer.state().transform ? "1" : "0"); });
    add("CALCulate:TRANsform:TIME:STARt", false, value(&State::transformStart));
    add("CALCulate:TRANsform:TIME:STARt", true, answer(&State::transformStart));
    add("CALCulate:TRANsform:TIME:STOP", false, value(&State::transformStop));
    add("CALCulate:TRANsform:TIME:STOP", true, answer(&State::transformStop));
    add("CALCulate:MARKer:FUNCtion:MAXimum", false,
        [](Context& c) { c.analyzer.markerToMaximum(); });
    add("CALCulate:MARKer:FUNCtion:TRACking", false, flag(&State::markerTracking));
    add("CALCulate:MARKer:X", true, answer(&State::markerX));
    add("CALCulate:MARKer:X", false, value(&State::markerX));
    add("CALCulate:MARKer:Y", true,
        [](Context& c) { c.replies.push_back(number(c.analyzer.markerValue()) + ",0"); });
    add("CALCulate:MARKer:SET", false, [](Context& c) {
        State& s = c.analyzer.state();
        const std::string what = c.args.size() == 1 ? text::ToUpperAscii(c.args[0]) : "";
        if ((what != "CENT" && what != "CENTER") || s.transform) {
            illegal(c.analyzer);
            return;
        }
        const auto& cfg = c.analyzer.config();
        const double half = (s.stop - s.start) / 2;
        s.start = std::clamp(s.markerX - half, cfg.minFrequency, cfg.maxFrequency);
        s.stop = std::clamp(s.markerX + half, cfg.minFrequency, cfg.maxFrequency);
    });
    const auto download = [](bool memory) {
        return [memory](Context& c) {
            std::vector<std::complex<double>> points;
            if (!complexList(c.args, 0, points) ||
                points.size() != static_cast<std::size_t>(c.analyzer.state().points)) {
                illegal(c.analyzer);
                return;
            }
            State& st = c.analyzer.state();
            if (!memory)
                st.downloaded[{st.receiverPort, st.sourcePort}] = points;
            (memory ? st.memory : st.data) = std::move(points);
        };
    };
    add("CALCulate:DATA:SDATa", false, download(false));
    add("CALCulate:DATA:SMEMory", false, download(true));
    add("CALCulate:DATA:SDATa", true, [](Context& c) {
        c.replies.push_back(block(c.analyzer.correctedData(), c.analyzer.state().dataFormat,
                                  c.analyzer.state().swappedBytes));
    });
    add("TRACe[:DATA]", true, [](Context& c) {
        const std::string which = c.args.size() == 1 ? text::ToUpperAscii(c.args[0]) : "SDATA";
        const auto fmt = c.analyzer.state().dataFormat;
        const bool swapped = c.analyzer.state().swappedBytes;
        if (which == "SDATA")
            c.replies.push_back(block(c.analyzer.correctedData(), fmt, swapped));
        else if (which == "SMEM")
            c.replies.push_back(block(c.analyzer.state().memory, fmt, swapped));
        else if (which == "FDATA")
            c.replies.push_back(block(c.analyzer.formattedData(), fmt, swapped));
        else
            illegal(c.analyzer);
    });
    add("FORMat[:DATA]", false, [](Context& c) {
        const std::string f = c.args.empty() ? "" : text::ToUpperAscii(c.args[0]);
        const std::string bits = c.args.size() > 1 ? c.args[1] : "";
        if ((f == "REAL" || f == "REAL64") && (bits.empty() || bits == "64"))
            c.analyzer.state().dataFormat = State::DataFormat::Real64;
        else if (f == "ASC" || f == "ASCII")
            c.analyzer.state().dataFormat = State::DataFormat::Ascii;
        else
            illegal(c.analyzer);
    });
    add("FORMat:BORDer", false, [](Context& c) {
        const std::string b = c.args.size() == 1 ? text::ToUpperAscii(c.args[0]) : "";
        if (b == "NORM" || b == "NORMAL")
            c.analyzer.state().swappedBytes = false;
        else if (b == "SWAP" || b == "SWAPPED")
            c.analyzer.state().swappedBytes = true;
        else
            illegal(c.analyzer);
    });
    add("FORMat:BORDer", true,
        [](Context& c) { c.replies.push_back(c.analyzer.state().swappedBytes ? "SWAP" : "NORM"); });
    add("FORMat[:DATA]", true, [](Context& c) {
        c.replies.push_back(c.analyzer.state().dataFormat == State::DataFormat::Real64 ? "REAL,64"
                                                                                       : "ASC,0");
    });
}

void ScpiPersonality::addCorrection() {
    add("[SENSe]:CORRection[:STATe]", false, [](Context& c) {
        bool b = false;
        if (c.args.size() != 1 || !parseBool(c.args[0], b)) {
            illegal(c.analyzer);
            return;
        }
        if (!b)
            c.analyzer.state().correction = State::CorrectionKind::None;
    });
    add("[SENSe]:CORRection[:STATe]", true,
        [](Context& c) { c.replies.push_back(c.analyzer.correctionActive() ? "1" : "0"); });
    const auto userState = [](Context& c) {
        bool b = false;
        if (c.args.size() != 1 || !parseBool(c.args[0], b)) {
            illegal(c.analyzer);
            return;
        }
        State& s = c.analyzer.state();
        if (!b) {
            s.correction = State::CorrectionKind::None;
        } else if (s.correction == State::CorrectionKind::None) {
            // Turns the last collected correction back on when its terms still fit.
            if (!c.analyzer.saveCollectedCorrection())
                c.analyzer.pushError(-221, "Settings conflict");
        }
    };
    add("[SENSe]:CORRection:USER[:STATe]", false, userState);
    add("[SENSe]:CORRection:USER[:STATe]", true,
        [](Context& c) { c.replies.push_back(c.analyzer.correctionActive() ? "1" : "0"); });
    add("[SENSe]:CORRection:COEFficient[:DATA]", false, [](Context& c) {
        std::vector<std::complex<double>> points;
        double r = 0, s = 0;
        const std::string term = c.args.empty() ? "" : text::ToUpperAscii(c.args[0]);
        static const char* names[] = {"ED", "ER", "ES", "EX", "ET", "EL"};
        if (c.args.size() < 3 ||
            std::none_of(std::begin(names), std::end(names),
                         [&](const char* n) { return term == n; }) ||
            !parseNumber(c.args[1], r) || !parseNumber(c.args[2], s) ||
            !complexList(c.args, 3, points) ||
            points.size() != static_cast<std::size_t>(c.analyzer.state().points)) {
            illegal(c.analyzer);
            return;
        }
        c.analyzer.state().terms[{term, static_cast<int>(r), static_cast<int>(s)}] =
            std::move(points);
    });
    add("[SENSe]:CORRection:COEFficient[:DATA]", true, [](Context& c) {
        double r = 0, s = 0;
        const std::string term = c.args.empty() ? "" : text::ToUpperAscii(c.args[0]);
        const State& st = c.analyzer.state();
        const auto it = c.args.size() == 3 && parseNumber(c.args[1], r) && parseNumber(c.args[2], s)
                            ? st.terms.find({term, static_cast<int>(r), static_cast<int>(s)})
                            : st.terms.end();
        if (it == st.terms.end()) {
            c.analyzer.pushError(-221, "Settings conflict");
            c.replies.push_back(block({}, st.dataFormat, st.swappedBytes));
            return;
        }
        c.replies.push_back(block(it->second, st.dataFormat, st.swappedBytes));
    });
    add("[SENSe]:CORRection:COLLect:CONNection", false, [](Context&) {});
    add("[SENSe]:CORRection:COLLect:CKIT:LABel", false, [](Context&) {});
    add("[SENSe]:CORRection:COLLect:METHod:SOLT", false, [](Context& c) {
        double p = 0;
        const int port = c.suffixes.size() > 4 ? c.suffixes[4] : 1;
        if (port != 1 || c.args.size() != 1 || !parseNumber(c.args[0], p) || p < 1 ||
            p > c.analyzer.config().ports) {
            illegal(c.analyzer);
            return;
        }
        c.analyzer.state().pendingMethod = State::CorrectionKind::OnePort;
        c.analyzer.state().pendingPort = static_cast<int>(p);
    });
    add("[SENSe]:CORRection:COLLect:METHod:QSOLt", false, [](Context& c) {
        double p1 = 0, p2 = 0;
        const int ports = c.analyzer.config().ports;
        if (c.args.size() != 2 || !parseNumber(c.args[0], p1) || !parseNumber(c.args[1], p2) ||
            p1 < 1 || p2 < 1 || p1 > ports || p2 > ports || p1 == p2) {
            illegal(c.analyzer);
            return;
        }
        c.analyzer.state().pendingMethod = State::CorrectionKind::TwoPort;
        c.analyzer.state().pendingPorts = {static_cast<int>(p1), static_cast<int>(p2)};
    });
    add("[SENSe]:CORRection:COLLect:SAVE", false, [](Context& c) {
        if (!c.analyzer.saveCollectedCorrection())
            c.analyzer.pushError(-221, "Settings conflict");
    });
    add("DIAGnostic:INCal", false, [](Context& c) {
        const std::string s = c.args.size() == 1 ? text::ToUpperAscii(c.args[0]) : "";
        using IS = State::InternalStandard;
        if (s == "OPEN")
            c.analyzer.state().internalStandard = IS::Open;
        else if (s == "SHORT")
            c.analyzer.state().internalStandard = IS::Short;
        else if (s == "LOAD")
            c.analyzer.state().internalStandard = IS::Load;
        else if (s == "PORT")
            c.analyzer.state().internalStandard = IS::Thru;
        else if (s == "NONE" || s == "OFF")
            c.analyzer.state().internalStandard = IS::None;
        else
            illegal(c.analyzer);
    });
}

void ScpiPersonality::addOthers() {
    add("DIAGnostic:SPM", false, [](Context& c) {
        bool b = false;
        if (c.args.size() == 1 && parseBool(c.args[0], b))
            c.analyzer.state().spm = b;
        else
            illegal(c.analyzer);
    });
    add("DISPlay:WINDow:TRACe:Y[:SCALe]:AUTO", false, [](Context&) {});
    const auto scale = [](double State::*field) {
        return [field](Context& c) {
            double v = 0;
            if (c.args.size() == 1 && parseNumber(c.args[0], v))
                c.analyzer.state().*field = v;
            else
                illegal(c.analyzer);
        };
    };
    add("DISPlay:WINDow:TRACe:Y[:SCALe]:PDIVision", false, scale(&State::scalePerDivision));
    add("DISPlay:WINDow:TRACe:Y[:SCALe]:RLEVel", false, scale(&State::referenceLevel));
    add("DISPlay:WINDow:TRACe:Y[:SCALe]:RPOSition", false, scale(&State::referencePosition));
    // Catalogue in the usual form: used bytes, free bytes, then "name,type,size" per file.
    add("MMEMory:CATalog", true, [](Context& c) {
        const auto files = c.analyzer.stateFileNames();
        std::string list = std::to_string(files.size() * 4096) + ",1000000";
        for (const std::string& name : files)
            list += ",\"" + name + ",,4096\"";
        c.replies.push_back(list);
    });
    add("MMEMory:STORe:STATe", false, [](Context& c) {
        const std::string name = c.args.size() == 1 ? unquote(c.args[0]) : "";
        if (name.empty())
            illegal(c.analyzer);
        else
            c.analyzer.storeState(name);
    });
    add("MMEMory:LOAD:STATe", false, [](Context& c) {
        if (c.args.size() != 1 || !c.analyzer.recallState(unquote(c.args[0])))
            c.analyzer.pushError(-256, "File name not found");
    });
}

} // namespace velloran::sim
