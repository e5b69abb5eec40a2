#include "sim/legacy/LegacyPersonality.h"

#include "sim/legacy/LegacyCommand.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace velloran::sim {
namespace {

using State = AnalyzerState;

const std::vector<std::string>& mnemonics() {
    static const std::vector<std::string> list = {
        "OPC",      "WAIT",     "NOOP",     "ENTO",     "PRES",     "CLES",       "SRQM",
        "ESE",      "ESNB",     "OUTPIDEN", "OUTPERRO", "OUTPKEY",  "OUTPACTI",   "OUTPDATA",
        "OUTPFORM", "OUTPRAW",  "OUTPCALC", "OUTPLEAS", "INPURAW",  "INPUCALC",   "INPULEAS",
        "FORM3",    "FORM4",    "TITL",     "S11",      "S21",      "S12",        "S22",
        "LINP",     "POLA",     "LOGM",     "LINM",     "AUTO",     "DISPDATA",   "DISPMATH",
        "DATI",     "DIVI",     "AVERON",   "AVEROFF",  "IFBW",     "POWE",       "STAR",
        "STOP",     "POIN",     "LINFREQ",  "LOGFREQ",  "LISFREQ",  "RAMP",       "STEP",
        "SWEM",     "NUMS",     "EDITLIST", "EDITDONE", "CLEL",     "SADD",       "SDEL",
        "SEDI",     "SDON",     "CONT",     "HOLD",     "SING",     "MENUON",     "MENUOFF",
        "MENUCAL",  "MENUFORM", "CORRON",   "CORROFF",  "CALI",     "CALIS111",   "CALIRAI",
        "CALIRESP", "CALIFUL2", "CALIERC",  "CALITRL2", "SAVC",     "CALS",       "DELC",
        "GATEON",   "GATEOFF",  "GATEOON",  "GATEOOFF", "GATSMINI", "GATSMAXI",   "GATSWIDE",
        "GATSNORM", "GATECENT", "GATESPAN", "TIMB",     "FREQ",     "TIMDTRANON", "TIMDTRANOFF",
        "MARK",     "MARKMAXI", "MARKOFF",  "TESS",     "FREQRANG", "SAMCOFF",    "SWET",
        "DEVTEE",   "DUACON",   "DUACOFF",  "CHAN",     "EXTTON",   "EXTTOFF"};
    return list;
}

// Replies print numbers as the older analyzers do: sign, one digit, 14 decimals, exponent.
std::string replyNumber(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return (v >= 0 ? "+" : "") + s;
}

int integerArgument(const std::string& arg, int fallback) {
    int v = fallback;
    const auto r = std::from_chars(arg.data(), arg.data() + arg.size(), v);
    return r.ec == std::errc() ? v : fallback;
}

std::complex<double> pick(const SParameters& s, int receiver, int source) {
    if (receiver == 1)
        return source == 1 ? s.s11 : s.s12;
    return source == 1 ? s.s21 : s.s22;
}

// The analyzer's numbering of the two-port coefficients: array number -> term, receiver,
// source.
struct TermKey {
    const char* name;
    int receiver, source;
};
constexpr TermKey kTwoPortTerms[12] = {{"ED", 1, 1}, {"ES", 1, 1}, {"ER", 1, 1}, {"EX", 2, 1},
                                       {"EL", 2, 1}, {"ET", 2, 1}, {"ED", 2, 2}, {"ES", 2, 2},
                                       {"ER", 2, 2}, {"EX", 1, 2}, {"EL", 1, 2}, {"ET", 1, 2}};
constexpr TermKey kOnePortTerms[3] = {{"ED", 1, 1}, {"ES", 1, 1}, {"ER", 1, 1}};

int coefficientCount(LegacyPersonality::CalKind kind) {
    using K = LegacyPersonality::CalKind;
    return kind == K::TwoPort ? 12 : kind == K::OnePort ? 3 : kind == K::Response ? 2 : 0;
}

} // namespace

LegacyPersonality::LegacyPersonality(Options options) : options_(std::move(options)) {}

bool LegacyPersonality::calSetStored(int number) const {
    return number >= 1 && number <= 8 && calSets_[static_cast<std::size_t>(number)].has_value();
}

void LegacyPersonality::storeCalSet(int number) {
    if (number >= 1 && number <= 8)
        calSets_[static_cast<std::size_t>(number)] = Cal{CalKind::OnePort, {}};
}

int LegacyPersonality::calSetsTaken() const {
    return static_cast<int>(std::count_if(calSets_.begin() + 1, calSets_.end(),
                                          [](const auto& c) { return c.has_value(); }));
}

int LegacyPersonality::parameter(const Analyzer& a) const {
    return a.state().receiverPort * 10 + a.state().sourcePort;
}

std::uint8_t LegacyPersonality::statusByte(const Analyzer&) const {
    std::uint8_t stb = 0;
    if (sweepDone_ && !options_.sweepDoneNever)
        stb |= 0x10;
    if (key_)
        stb |= 0x80;
    if (eventStatusB_ & eventEnableB_)
        stb |= 0x04;
    if (eventStatus_ & eventEnable_)
        stb |= 0x20;
    return stb;
}

void LegacyPersonality::deviceClear(Analyzer&) {
    pending_ = Pending::None;
}

void LegacyPersonality::externalTrigger(Analyzer& a) {
    if (!externalWaiting_)
        return;
    externalWaiting_ = false;
    sweepNow(a);
    sweepDone_ = true;
    eventStatusB_ |= 1;
}

std::optional<std::string> LegacyPersonality::handle(std::string_view message, Analyzer& a) {
    if (pending_ != Pending::None) {
        takeBlock(message, a);
        return std::nullopt;
    }
    std::vector<std::string> replies;
    for (const LegacyUnit& u : splitLegacyMessage(message, mnemonics()))
        run(u, a, replies);
    if (replies.empty())
        return std::nullopt;
    std::string out;
    for (const std::string& r : replies)
        out += r;
    return out;
}

void LegacyPersonality::preset(Analyzer& a) {
    a.reset();
    const Options options = options_;
    const auto sets = calSets_; // cal sets live in memory that a preset keeps
    *this = LegacyPersonality(options);
    calSets_ = sets;
}

void LegacyPersonality::select(Analyzer& a, int receiver, int source) {
    a.state().receiverPort = receiver;
    a.state().sourcePort = source;
    channelParameter_[static_cast<std::size_t>(channel_)] = {receiver, source};
    a.clearAverage();
    // A sweep measures all four parameters: a held analyzer shows the new one at once.
    sweepNow(a);
}

void LegacyPersonality::sweepNow(Analyzer& a) {
    a.sweep();
    // A response calibration of the transmission path is the analyzer's own business here.
    if (correctionOn_ && response_.kind == CalKind::Response && parameter(a) == 21) {
        const Trace& ex = response_.coefficients[1];
        const Trace& et = response_.coefficients[2];
        Trace& d = a.state().data;
        if (ex.size() == d.size() && et.size() == d.size())
            for (std::size_t i = 0; i < d.size(); ++i)
                d[i] = et[i] == 0.0 ? d[i] : (d[i] - ex[i]) / et[i];
    }
}

void LegacyPersonality::beginCal(Analyzer& a, CalKind kind) {
    if (calSetsTaken() >= std::min(options_.calSetCapacity, 8))
        a.pushError(28, "NO SPACE FOR NEW CAL. CLEAR REGISTERS");
    pendingCal_ = Cal{kind, {}};
}

void LegacyPersonality::saveCal(Analyzer& a) {
    const int n = coefficientCount(pendingCal_.kind);
    const auto points = static_cast<std::size_t>(a.state().points);
    for (int k = 1; k <= n; ++k) {
        const auto it = pendingCal_.coefficients.find(k);
        if (it == pendingCal_.coefficients.end() || it->second.size() != points) {
            a.pushError(64, "CALIBRATION INCOMPLETE");
            return;
        }
    }
    if (n == 0) {
        a.pushError(64, "CALIBRATION INCOMPLETE");
        return;
    }
    // The transmission response sits beside a reflection calibration; anything else
    // replaces what was there.
    if (pendingCal_.kind == CalKind::Response) {
        response_ = pendingCal_;
    } else {
        cal_ = pendingCal_;
        if (cal_.kind == CalKind::TwoPort)
            response_ = Cal{};
    }
    correctionOn_ = true;
    savePending_ = true;
    applyCal(a);
}

void LegacyPersonality::applyCal(Analyzer& a) {
    State& s = a.state();
    s.correction = State::CorrectionKind::None;
    if (!correctionOn_)
        return;
    if (cal_.kind == CalKind::OnePort) {
        for (int k = 0; k < 3; ++k)
            s.terms[{kOnePortTerms[k].name, 1, 1}] = cal_.coefficients[k + 1];
        s.correction = State::CorrectionKind::OnePort;
        s.correctionPort = 1;
    } else if (cal_.kind == CalKind::TwoPort) {
        for (int k = 0; k < 12; ++k)
            s.terms[{kTwoPortTerms[k].name, kTwoPortTerms[k].receiver, kTwoPortTerms[k].source}] =
                cal_.coefficients[k + 1];
        s.correction = State::CorrectionKind::TwoPort;
        s.correctionPorts = {1, 2};
    }
}

void LegacyPersonality::calSet(Analyzer& a, const std::string& argument) {
    const int n = integerArgument(argument, 0);
    if (n < 1 || n > 8) {
        a.pushError(2, "INVALID CAL SET");
        savePending_ = deletePending_ = false;
        return;
    }
    auto& slot = calSets_[static_cast<std::size_t>(n)];
    if (savePending_) {
        slot = cal_;
        savePending_ = false;
    } else if (deletePending_) {
        slot.reset();
        deletePending_ = false;
    } else if (slot) {
        cal_ = *slot;
        correctionOn_ = true;
        applyCal(a);
    } else {
        a.pushError(29, "CAL SET EMPTY");
    }
}

void LegacyPersonality::setFrequency(Analyzer& a, Active which, double value) {
    State& s = a.state();
    const auto& c = a.config();
    if (editing_ && segment_ > 0 && segment_ <= static_cast<int>(segments_.size())) {
        Segment& seg = segments_[static_cast<std::size_t>(segment_ - 1)];
        if (which == Active::Start)
            seg.start = std::clamp(value, c.minFrequency, c.maxFrequency);
        else if (which == Active::Stop)
            seg.stop = std::clamp(value, c.minFrequency, c.maxFrequency);
        else
            seg.points = std::clamp(static_cast<int>(value), 1, c.maxPoints);
        return;
    }
    if (s.transform && which != Active::Points) {
        (which == Active::Start ? s.transformStart : s.transformStop) = value;
        return;
    }
    if (which == Active::Start) {
        s.start = std::clamp(value, c.minFrequency, c.maxFrequency);
        s.stop = std::max(s.stop, s.start);
    } else if (which == Active::Stop) {
        s.stop = std::clamp(value, c.minFrequency, c.maxFrequency);
        s.start = std::min(s.start, s.stop);
    } else {
        s.points = std::clamp(static_cast<int>(value), c.minPoints, c.maxPoints);
    }
    if (listActive_) { // the linear sweep's settings: the analyzer leaves the list
        listActive_ = false;
        s.sweepType = State::SweepType::Linear;
        sweepText_ = stepped_ ? "STEP" : "RAMP";
    }
    s.data.assign(static_cast<std::size_t>(s.points), 0.0);
}

void LegacyPersonality::activateList(Analyzer& a) {
    State& s = a.state();
    std::vector<double> f;
    for (const Segment& seg : segments_)
        for (int i = 0; i < seg.points; ++i)
            f.push_back(seg.points > 1 ? seg.start + (seg.stop - seg.start) * i / (seg.points - 1)
                                       : seg.start);
    if (f.empty() || static_cast<int>(f.size()) > a.config().maxPoints) {
        a.pushError(3, "LIST TABLE EMPTY OR TOO LONG");
        return;
    }
    s.list = f;
    s.points = static_cast<int>(f.size());
    s.sweepType = State::SweepType::List;
    s.start = f.front();
    s.stop = f.back();
    listActive_ = true;
    sweepText_ = "LIST";
    s.data.assign(f.size(), 0.0);
}

std::string LegacyPersonality::outputBlock(const Trace& t) const {
    if (!form3_) {
        std::string out;
        for (const auto& v : t)
            out += replyNumber(v.real()) + "," + replyNumber(v.imag()) + "\n";
        return out;
    }
    const std::size_t bytes = std::min<std::size_t>(t.size() * 16, 0xFFF0);
    std::string out = "#A";
    out += static_cast<char>((bytes >> 8) & 0xFF);
    out += static_cast<char>(bytes & 0xFF);
    for (std::size_t i = 0; i < bytes / 16; ++i)
        for (double d : {t[i].real(), t[i].imag()}) {
            const auto bits = std::bit_cast<std::uint64_t>(d);
            for (int k = 7; k >= 0; --k)
                out += static_cast<char>((bits >> (8 * k)) & 0xFF);
        }
    return out; // binary: no line end
}

void LegacyPersonality::takeBlock(std::string_view message, Analyzer& a) {
    const Pending what = pending_;
    pending_ = Pending::None;
    if (what == Pending::LearnString) {
        restoreLearnString(message, a);
        return;
    }
    if (message.size() < 4 || message[0] != '#' || message[1] != 'A') {
        a.pushError(31, "FORMAT ERROR: FORM3 BLOCK EXPECTED");
        return;
    }
    const std::size_t bytes = (std::size_t(static_cast<unsigned char>(message[2])) << 8) |
                              static_cast<unsigned char>(message[3]);
    if (message.size() != 4 + bytes || bytes % 16 != 0) {
        a.pushError(31, "FORMAT ERROR: BLOCK LENGTH");
        return;
    }
    Trace t(bytes / 16);
    for (std::size_t i = 0; i < t.size(); ++i) {
        double d[2];
        for (int j = 0; j < 2; ++j) {
            std::uint64_t bits = 0;
            for (int k = 0; k < 8; ++k)
                bits = (bits << 8) | static_cast<unsigned char>(message[4 + 16 * i + 8 * j + k]);
            d[j] = std::bit_cast<double>(bits);
        }
        t[i] = {d[0], d[1]};
    }
    if (t.size() != static_cast<std::size_t>(a.state().points)) {
        a.pushError(32, "BLOCK DOES NOT MATCH THE NUMBER OF POINTS");
        return;
    }
    if (what == Pending::Coefficient)
        pendingCal_.coefficients[pendingIndex_] = std::move(t);
    else
        a.state().data = std::move(t);
}

std::string LegacyPersonality::learnString(const Analyzer& a) const {
    const State& s = a.state();
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << "VLEARN1 " << s.start << ' ' << s.stop << ' ' << s.points << ' ' << s.power << ' '
        << s.averageCount << ' ' << (listActive_ ? 1 : 0) << ' ' << s.list.size();
    for (double f : s.list)
        out << ' ' << f;
    std::string text = out.str();
    text.resize(std::max<std::size_t>(text.size(), 2000), '\0'); // state files are padded
    return text;
}

void LegacyPersonality::restoreLearnString(std::string_view bytes, Analyzer& a) {
    std::istringstream in{std::string(bytes.substr(0, bytes.find('\0')))};
    in.imbue(std::locale::classic());
    std::string tag;
    double start = 0, stop = 0, power = 0;
    int points = 0, average = 1, list = 0;
    std::size_t listSize = 0;
    if (!(in >> tag >> start >> stop >> points >> power >> average >> list >> listSize) ||
        tag != "VLEARN1" || listSize > 100000) {
        a.pushError(33, "INVALID LEARN STRING");
        return;
    }
    std::vector<double> f(listSize);
    for (double& v : f)
        if (!(in >> v)) {
            a.pushError(33, "INVALID LEARN STRING");
            return;
        }
    State& s = a.state();
    s.start = start;
    s.stop = stop;
    s.points = points;
    s.power = power;
    s.averageCount = average;
    s.list = f;
    listActive_ = list != 0;
    s.sweepType = listActive_ ? State::SweepType::List : State::SweepType::Linear;
    s.data.assign(static_cast<std::size_t>(std::max(points, 0)), 0.0);
}

std::string LegacyPersonality::activeValue(const Analyzer& a) const {
    const State& s = a.state();
    switch (active_) {
    case Active::Start:
        return replyNumber(s.transform ? s.transformStart : s.start);
    case Active::Stop:
        return replyNumber(s.transform ? s.transformStop : s.stop);
    case Active::Points:
        return replyNumber(s.points);
    case Active::Power:
        return replyNumber(s.power);
    case Active::Marker:
        return replyNumber(s.markerX);
    case Active::IfBandwidth:
        return replyNumber(s.ifBandwidth);
    case Active::None:
        break;
    }
    return replyNumber(0);
}

std::string LegacyPersonality::calReply(int parameter) const {
    // What the active calibration of the measured parameter is.
    if (!correctionOn_)
        return "NONE";
    if (cal_.kind == CalKind::TwoPort)
        return "FULL 2-PORT";
    if (parameter == 21 && response_.kind == CalKind::Response)
        return "RESPONSE & ISOL'N";
    if (parameter == 11 && cal_.kind == CalKind::OnePort)
        return "S11 1-PORT";
    return "NONE";
}

void LegacyPersonality::run(const LegacyUnit& u, Analyzer& a, std::vector<std::string>& replies) {
    State& s = a.state();
    const std::string& m = u.mnemonic;
    const auto flag = [&](bool on) { replies.push_back(on ? "1\n" : "0\n"); };
    const auto number = [&]() { return legacyNumber(u.argument); };
    if (!u.known) {
        a.pushError(1, "SYNTAX ERROR");
        return;
    }
    if (u.query) {
        if (m == "OPC")
            replies.push_back("1\n");
        else if (m == "STAR")
            replies.push_back(replyNumber(s.start) + "\n");
        else if (m == "STOP")
            replies.push_back(replyNumber(s.stop) + "\n");
        else if (m == "POIN")
            replies.push_back(replyNumber(s.points) + "\n");
        else if (m == "TESS")
            replies.push_back(options_.testSet + "\n");
        else if (m == "CALI")
            replies.push_back("\"" + calReply(parameter(a)) + "\"\n");
        else if (m == "CALIFUL2")
            flag(correctionOn_ && cal_.kind == CalKind::TwoPort);
        else if (m == "CALIS111")
            flag(correctionOn_ && cal_.kind == CalKind::OnePort);
        else if (m == "CALIRAI")
            flag(correctionOn_ && response_.kind == CalKind::Response);
        else if (m == "CALIRESP" || m == "CALIERC" || m == "CALITRL2")
            flag(false);
        else if (m == "SWEM")
            replies.push_back(sweepText_ + "\n");
        else if (m == "NUMS")
            replies.push_back(std::to_string(segments_.size()) + "\n");
        else if (m == "SEDI")
            replies.push_back(std::to_string(segment_) + "\n");
        else if (m == "LINFREQ")
            flag(!listActive_ && s.sweepType == State::SweepType::Linear);
        else if (m == "LOGFREQ")
            flag(!listActive_ && s.sweepType == State::SweepType::Log);
        else if (m == "LISFREQ")
            flag(listActive_);
        else
            a.pushError(1, "SYNTAX ERROR");
        return;
    }
    const int arg = integerArgument(u.argument, -1);
    if (m == "OPC" || m == "WAIT" || m == "NOOP" || m == "SRQM" || m == "MENUON" ||
        m == "MENUOFF" || m == "MENUCAL" || m == "MENUFORM" || m == "FREQRANG" || m == "SAMCOFF" ||
        m == "SWET" || m == "DEVTEE" || m == "AUTO") {
        // accepted; nothing that the simulator models
    } else if (m == "ENTO") {
        active_ = Active::None;
    } else if (m == "PRES") {
        preset(a);
    } else if (m == "CLES") {
        sweepDone_ = false;
        key_.reset();
        eventStatus_ = eventStatusB_ = 0;
        s.errors.clear();
    } else if (m == "ESE") {
        eventEnable_ = std::max(arg, 0);
    } else if (m == "ESNB") {
        eventEnableB_ = std::max(arg, 0);
    } else if (m == "OUTPIDEN") {
        replies.push_back(a.config().identification + "\n");
    } else if (m == "OUTPERRO") {
        const auto [code, text] = a.popError();
        replies.push_back(std::to_string(code) + ",\"" + (code == 0 ? "NO ERRORS" : text) + "\"\n");
    } else if (m == "OUTPKEY") {
        replies.push_back(std::to_string(key_.value_or(-1)) + "\n");
        key_.reset();
    } else if (m == "OUTPACTI") {
        replies.push_back(activeValue(a) + "\n");
    } else if (m == "OUTPDATA" || m == "OUTPFORM") {
        if (s.continuous)
            sweepNow(a);
        replies.push_back(outputBlock(m == "OUTPDATA" ? a.correctedData() : a.formattedData()));
    } else if (m == "OUTPRAW") {
        const int n = arg;
        static const std::pair<int, int> ports[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
        if (n < 1 || n > 4) {
            a.pushError(1, "SYNTAX ERROR");
            return;
        }
        Trace t;
        for (double f : a.frequencies())
            t.push_back(pick(a.raw(f), ports[n - 1].first, ports[n - 1].second));
        replies.push_back(outputBlock(t));
    } else if (m == "OUTPCALC") {
        const Cal& from =
            cal_.kind == CalKind::None || (parameter(a) == 21 && response_.kind != CalKind::None)
                ? response_
                : cal_;
        const auto it = from.coefficients.find(arg);
        if (!correctionOn_ || it == from.coefficients.end()) {
            a.pushError(34, "NO CALIBRATION COEFFICIENTS");
            replies.push_back(outputBlock({}));
        } else {
            replies.push_back(outputBlock(it->second));
        }
    } else if (m == "OUTPLEAS") {
        replies.push_back(learnString(a));
    } else if (m == "INPURAW" || m == "INPUCALC") {
        if (arg < 1 || arg > (m == "INPURAW" ? 4 : 12)) {
            a.pushError(1, "SYNTAX ERROR");
            return;
        }
        pending_ = m == "INPURAW" ? Pending::RawData : Pending::Coefficient;
        pendingIndex_ = arg;
    } else if (m == "INPULEAS") {
        pending_ = Pending::LearnString;
    } else if (m == "FORM3") {
        form3_ = true;
    } else if (m == "FORM4") {
        form3_ = false;
    } else if (m == "TITL") {
        std::string t = u.argument;
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
            title_ = t.substr(1, t.size() - 2);
        else
            a.pushError(1, "SYNTAX ERROR");
    } else if (m == "S11" || m == "S21" || m == "S12" || m == "S22") {
        select(a, m[1] - '0', m[2] - '0');
    } else if (m == "LINP" || m == "POLA") {
        s.format = "POL";
    } else if (m == "LOGM") {
        s.format = "MLOG";
    } else if (m == "LINM") {
        s.format = "MLIN";
    } else if (m == "DISPDATA") {
        s.math = State::MathFunction::Normal;
    } else if (m == "DISPMATH" || m == "DIVI") {
        s.math = State::MathFunction::Divide;
    } else if (m == "DATI") {
        s.memory = s.data;
    } else if (m == "AVERON") {
        s.averageCount = std::max(arg, 1);
        a.clearAverage();
    } else if (m == "AVEROFF") {
        s.averageCount = 1;
    } else if (m == "IFBW") {
        if (const auto v = number())
            s.ifBandwidth = std::clamp(*v, a.config().minIfBandwidth, a.config().maxIfBandwidth);
        active_ = Active::IfBandwidth;
    } else if (m == "POWE") {
        if (const auto v = number())
            s.power = std::clamp(*v, a.config().minPower, a.config().maxPower);
        active_ = Active::Power;
    } else if (m == "STAR" || m == "STOP" || m == "POIN") {
        const Active which = m == "STAR"   ? Active::Start
                             : m == "STOP" ? Active::Stop
                                           : Active::Points;
        active_ = which;
        if (!u.argument.empty()) {
            const auto v = number();
            if (!v)
                a.pushError(1, "SYNTAX ERROR");
            else
                setFrequency(a, which, *v);
        }
    } else if (m == "LINFREQ" || m == "RAMP" || m == "STEP") {
        if (m != "LINFREQ") {
            stepped_ = m == "STEP";
            sweepText_ = m;
        } else if (sweepText_ == "LIST") {
            sweepText_ = stepped_ ? "STEP" : "RAMP";
        }
        listActive_ = false;
        s.sweepType = State::SweepType::Linear;
    } else if (m == "LOGFREQ") {
        listActive_ = false;
        s.sweepType = State::SweepType::Log;
    } else if (m == "LISFREQ") {
        activateList(a);
    } else if (m == "EDITLIST") {
        editing_ = true;
    } else if (m == "EDITDONE") {
        editing_ = false;
        segment_ = 0;
    } else if (m == "CLEL") {
        segments_.clear();
        segment_ = 0;
    } else if (m == "SADD") {
        if (segments_.size() >= 30) {
            a.pushError(4, "LIST TABLE FULL");
            return;
        }
        segments_.push_back({s.start, s.stop, 1});
        segment_ = static_cast<int>(segments_.size());
    } else if (m == "SDEL") {
        if (!segments_.empty()) {
            const std::size_t i =
                segment_ > 0 ? static_cast<std::size_t>(segment_ - 1) : segments_.size() - 1;
            segments_.erase(segments_.begin() + static_cast<long>(i));
            segment_ = std::min<int>(segment_, static_cast<int>(segments_.size()));
        }
    } else if (m == "SEDI") {
        segment_ = std::clamp(arg, segments_.empty() ? 0 : 1, static_cast<int>(segments_.size()));
    } else if (m == "SDON") {
        segment_ = 0;
    } else if (m == "CONT") {
        s.continuous = true;
        sweepNow(a);
    } else if (m == "HOLD") {
        s.continuous = false;
    } else if (m == "SING") {
        s.continuous = false;
        if (externalArmed_) {
            externalWaiting_ = true;
        } else {
            sweepNow(a);
            sweepDone_ = true;
            eventStatusB_ |= 1;
        }
    } else if (m == "EXTTON") {
        externalArmed_ = true;
    } else if (m == "EXTTOFF") {
        externalArmed_ = externalWaiting_ = false;
    } else if (m == "CORRON") {
        correctionOn_ = cal_.kind != CalKind::None || response_.kind != CalKind::None;
        applyCal(a);
    } else if (m == "CORROFF") {
        correctionOn_ = false;
        applyCal(a);
    } else if (m == "CALIS111") {
        beginCal(a, CalKind::OnePort);
    } else if (m == "CALIRAI") {
        beginCal(a, CalKind::Response);
    } else if (m == "CALIFUL2") {
        beginCal(a, CalKind::TwoPort);
    } else if (m == "CALI" || m == "CALIRESP" || m == "CALIERC" || m == "CALITRL2") {
        a.pushError(1, "SYNTAX ERROR");
    } else if (m == "SAVC") {
        saveCal(a);
    } else if (m == "CALS") {
        calSet(a, u.argument);
    } else if (m == "DELC") {
        deletePending_ = true;
        savePending_ = false;
    } else if (m == "GATEON" || m == "GATEOON") {
        s.gate = true;
    } else if (m == "GATEOFF" || m == "GATEOOFF") {
        s.gate = false;
    } else if (m == "GATSMINI" || m == "GATSMAXI" || m == "GATSWIDE" || m == "GATSNORM") {
        s.gateShape = m == "GATSMINI"   ? State::GateShape::Minimum
                      : m == "GATSMAXI" ? State::GateShape::Maximum
                      : m == "GATSWIDE" ? State::GateShape::Wide
                                        : State::GateShape::Normal;
    } else if (m == "GATECENT" || m == "GATESPAN") {
        const auto v = number();
        if (!v)
            a.pushError(1, "SYNTAX ERROR");
        else
            (m == "GATECENT" ? s.gateCenter : s.gateSpan) = *v;
    } else if (m == "TIMB" || m == "TIMDTRANON") {
        s.transform = true;
    } else if (m == "FREQ" || m == "TIMDTRANOFF") {
        s.transform = false;
    } else if (m == "MARK") {
        active_ = Active::Marker;
    } else if (m == "MARKMAXI") {
        a.markerToMaximum();
        active_ = Active::Marker;
    } else if (m == "MARKOFF") {
        active_ = Active::None;
    } else if (m == "DUACON" || m == "DUACOFF") {
        dual_ = m == "DUACON";
    } else if (m == "CHAN") {
        if (arg != 1 && arg != 2) {
            a.pushError(1, "SYNTAX ERROR");
            return;
        }
        channel_ = arg;
        const auto [r, src] = channelParameter_[static_cast<std::size_t>(arg)];
        s.receiverPort = r;
        s.sourcePort = src;
    } else {
        a.pushError(1, "SYNTAX ERROR");
    }
}

} // namespace velloran::sim
