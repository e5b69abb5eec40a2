/*
 * Carries the state of a mnemonic-driven network analyzer: it splits messages into commands, takes
 * binary blocks, and keeps calibrations, segments and status flags in step with the simulated
 * analyzer. A message goes either to the command runner or, while a block is awaited, whole to the
 * block reader. Coefficients collect in a pending calibration, which must be complete before it is
 * saved, becomes active and is copied into the analyzer's error terms. The transmission response
 * is kept apart and applied after each sweep. Setting changes resize the trace so that it matches
 * the point count.
 */
#include "sim/mnemonic/MnemonicPersonality.h"

#include "sim/mnemonic/MnemonicCommand.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>

namespace velloran::sim {
namespace {

using State = AnalyzerState;

// The analyzer's numbering of the two-port coefficients: array number -> term, receiver,
// source.
struct TermKey {
    const char* name;
    int receiver, source;
};
// Index k holds coefficient k + 1, because the coefficient maps are keyed from 1: coefficient 8 is
// index 7, ES with receiver 2 and source 2. Reordering rows would put downloaded arrays into the
// wrong error terms.
constexpr TermKey kTwoPortTerms[12] = {{"ED", 1, 1}, {"ES", 1, 1}, {"ER", 1, 1}, {"EX", 2, 1},
                                       {"EL", 2, 1}, {"ET", 2, 1}, {"ED", 2, 2}, {"ES", 2, 2},
                                       {"ER", 2, 2}, {"EX", 1, 2}, {"EL", 1, 2}, {"ET", 1, 2}};
constexpr TermKey kOnePortTerms[3] = {{"ED", 1, 1}, {"ES", 1, 1}, {"ER", 1, 1}};

// A result of 0 means no calibration has been started, which saveCal rejects separately.
int coefficientCount(MnemonicPersonality::CalKind kind) {
    using K = MnemonicPersonality::CalKind;
    return kind == K::TwoPort ? 12 : kind == K::OnePort ? 3 : kind == K::Response ? 2 : 0;
}

} // namespace

MnemonicPersonality::MnemonicPersonality(Options options) : options_(std::move(options)) {}

// Slot 0 of the nine-element array is unused, so the number indexes directly; the range test has
// to come first to keep the index in bounds.
bool MnemonicPersonality::calSetStored(int number) const {
    return number >= 1 && number <= 8 && calSets_[static_cast<std::size_t>(number)].has_value();
}

void MnemonicPersonality::storeCalSet(int number) {
    if (number >= 1 && number <= 8)
        calSets_[static_cast<std::size_t>(number)] = Cal{CalKind::OnePort, {}};
}

// Counting starts at element 1 because slot 0 is not a cal set.
int MnemonicPersonality::calSetsTaken() const {
    return static_cast<int>(std::count_if(calSets_.begin() + 1, calSets_.end(),
                                          [](const auto& c) { return c.has_value(); }));
}

// Packs the ports into two decimal digits, receiver first: receiver 2 and source 1 give 21, the
// transmission path tested in sweepNow and calReply.
int MnemonicPersonality::parameter(const Analyzer& a) const {
    return a.state().receiverPort * 10 + a.state().sourcePort;
}

// The byte is worked out from the flags on each call and reading it clears nothing.
std::uint8_t MnemonicPersonality::statusByte(const Analyzer&) const {
    std::uint8_t stb = 0;
    if (sweepDone_ && !options_.sweepDoneNever)
        stb |= 0x10;
    if (key_)
        stb |= 0x80;
    // Any bit present in both register and mask raises the summary bit: register 1 with mask 1
    // sets 0x04, with mask 2 it does not.
    if (eventStatusB_ & eventEnableB_)
        stb |= 0x04;
    if (eventStatus_ & eventEnable_)
        stb |= 0x20;
    return stb;
}

// Drops an awaited block, so the next message is read as commands again. Settings and calibrations
// stay.
void MnemonicPersonality::deviceClear(Analyzer&) {
    pending_ = Pending::None;
}

void MnemonicPersonality::calibrateAtPanel(Analyzer& a) {
    // This has to run before the loop, which copies the analyzer's error terms into the
    // calibration.
    a.setTrueCorrection();
    Cal panel{CalKind::TwoPort, {}};
    for (int k = 0; k < 12; ++k) {
        const TermKey& t = kTwoPortTerms[k];
        panel.coefficients[k + 1] = a.state().terms[{t.name, t.receiver, t.source}];
    }
    cal_ = std::move(panel);
    response_ = Cal{};
    // Must be set before applyCal, which otherwise leaves the analyzer uncorrected.
    correctionOn_ = true;
    applyCal(a);
    a.clearAverage(); // a new correction starts the average again
}

void MnemonicPersonality::externalTrigger(Analyzer& a) {
    if (!externalWaiting_)
        return;
    // One trigger completes one waiting sweep; further triggers are ignored until another sweep
    // waits.
    externalWaiting_ = false;
    sweepNow(a);
    sweepDone_ = true;
    eventStatusB_ |= 1;
}

std::optional<std::string> MnemonicPersonality::handle(std::string_view message, Analyzer& a) {
    // While a block is awaited the whole message is its data. It must not be split, since binary
    // bytes may look like separators. Problems are reported through the error queue, not as a
    // reply.
    if (pending_ != Pending::None) {
        takeBlock(message, a);
        return std::nullopt;
    }
    std::vector<std::string> replies;
    for (const MnemonicUnit& u : splitMnemonicMessage(message, mnemonics()))
        run(u, a, replies);
    if (replies.empty())
        return std::nullopt;
    // Replies are joined with nothing between them, so each must bring its own line end; a binary
    // block has none.
    std::string out;
    for (const std::string& r : replies)
        out += r;
    return out;
}

void MnemonicPersonality::preset(Analyzer& a) {
    a.reset();
    // Copied first because assigning a fresh object to *this overwrites every member, including
    // pending blocks, calibrations and the channel.
    const Options options = options_;
    const auto sets = calSets_; // cal sets live in memory that a preset keeps
    *this = MnemonicPersonality(options);
    calSets_ = sets;
}

void MnemonicPersonality::select(Analyzer& a, int receiver, int source) {
    a.state().receiverPort = receiver;
    a.state().sourcePort = source;
    // Remembers the choice for the current channel; channels index from 1 and element 0 is unused.
    channelParameter_[static_cast<std::size_t>(channel_)] = {receiver, source};
    a.clearAverage();
    // A sweep measures all four parameters: a held analyzer shows the new one at once.
    sweepNow(a);
}

void MnemonicPersonality::sweepNow(Analyzer& a) {
    a.sweep();
    // A response calibration of the transmission path is the analyzer's own business here.
    if (correctionOn_ && response_.kind == CalKind::Response && parameter(a) == 21) {
        const Trace& ex = response_.coefficients[1];
        const Trace& et = response_.coefficients[2];
        Trace& d = a.state().data;
        // A missing coefficient gives an empty trace and a changed point count gives a different
        // size; in both cases the data stays as measured. Otherwise each point becomes (d - ex) /
        // et: 0.5 with ex 0.1 and et 0.8 gives 0.5. A zero et leaves its point alone, avoiding a
        // division by zero.
        if (ex.size() == d.size() && et.size() == d.size())
            for (std::size_t i = 0; i < d.size(); ++i)
                d[i] = et[i] == 0.0 ? d[i] : (d[i] - ex[i]) / et[i];
    }
}

// The limit is the smaller of the configured capacity and 8: with capacity 3, the error is queued
// once three sets are taken. Starting a calibration discards the coefficients gathered for the
// previous one.
void MnemonicPersonality::beginCal(Analyzer& a, CalKind kind) {
    if (calSetsTaken() >= std::min(options_.calSetCapacity, 8))
        a.pushError(28, "NO SPACE FOR NEW CAL. CLEAR REGISTERS");
    pendingCal_ = Cal{kind, {}};
}

void MnemonicPersonality::saveCal(Analyzer& a) {
    const int n = coefficientCount(pendingCal_.kind);
    const auto points = static_cast<std::size_t>(a.state().points);
    // Each coefficient from 1 to n must be present with one value per sweep point. Nothing active
    // changes until all have passed.
    for (int k = 1; k <= n; ++k) {
        const auto it = pendingCal_.coefficients.find(k);
        if (it == pendingCal_.coefficients.end() || it->second.size() != points) {
            a.pushError(64, "CALIBRATION INCOMPLETE");
            return;
        }
    }
    // With no calibration started the loop above checks nothing, so this case needs its own
    // refusal.
    if (n == 0) {
        a.pushError(64, "CALIBRATION INCOMPLETE");
        return;
    }
    // The transmission response sits beside a reflection calibration; anything else
    // replaces what was there.
    if (pendingCal_.kind == CalKind::Response) {
        response_ = pendingCal_;
    } else {
        // A two-port calibration already covers transmission. Keeping the old response would make
        // sweepNow correct parameter 21 a second time.
        cal_ = pendingCal_;
        if (cal_.kind == CalKind::TwoPort)
            response_ = Cal{};
    }
    correctionOn_ = true;
    // The calibration is active from here on; the next calSet call with a valid number stores it
    // in that slot.
    savePending_ = true;
    applyCal(a);
}

// Correction is first switched off, so a calibration of kind None leaves none active. A response
// never shows up here, since sweepNow applies it to the data.
void MnemonicPersonality::applyCal(Analyzer& a) {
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

// One number serves three actions, chosen by the pending flags: save first, then delete, otherwise
// recall. An invalid number cancels both pending actions, so a later valid one recalls.
void MnemonicPersonality::calSet(Analyzer& a, const std::string& argument) {
    const int n = mnemonicInteger(argument, 0);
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

void MnemonicPersonality::setFrequency(Analyzer& a, Active which, double value) {
    State& s = a.state();
    const auto& c = a.config();
    // While a segment is edited, values go to that segment and the sweep itself stays untouched.
    // The selection is 1-based, hence the minus one.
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
    // In the time domain start and stop set the transform window, unclamped by the frequency
    // limits. The point count still belongs to the sweep.
    if (s.transform && which != Active::Points) {
        (which == Active::Start ? s.transformStart : s.transformStop) = value;
        return;
    }
    // Moving one end past the other drags the other along, keeping start <= stop: a start of 3 GHz
    // with stop at 2 GHz makes both 3 GHz, if within the limits.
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
    // Zeros fill the trace until the next sweep, and its size always follows the point count.
    s.data.assign(static_cast<std::size_t>(s.points), 0.0);
}

void MnemonicPersonality::activateList(Analyzer& a) {
    State& s = a.state();
    std::vector<double> f;
    // Segments are expanded in table order without sorting. Both ends are included: 1 to 2 GHz
    // with 5 points steps by 0.25 GHz. A single-point segment takes its start, which avoids
    // dividing by zero.
    for (const Segment& seg : segments_)
        for (int i = 0; i < seg.points; ++i)
            f.push_back(seg.points > 1 ? seg.start + (seg.stop - seg.start) * i / (seg.points - 1)
                                       : seg.start);
    // Checked before any state changes, so a refused list leaves the current sweep as it was.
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

std::string MnemonicPersonality::outputBlock(const Trace& t) const {
    if (!form3_) {
        std::string out;
        for (const auto& v : t)
            out += mnemonicReplyNumber(v.real()) + "," + mnemonicReplyNumber(v.imag()) + "\n";
        return out;
    }
    // The length field has 16 bits and a point takes 16 bytes, so 0xFFF0 is the largest whole
    // number of points, 4095; points beyond that are left out.
    const std::size_t bytes = std::min<std::size_t>(t.size() * 16, 0xFFF0);
    std::string out = "#A";
    // High byte first: 201 points are 3216 bytes, 0x0C90, sent as 0x0C then 0x90.
    out += static_cast<char>((bytes >> 8) & 0xFF);
    out += static_cast<char>(bytes & 0xFF);
    for (std::size_t i = 0; i < bytes / 16; ++i)
        for (double d : {t[i].real(), t[i].imag()}) {
            const auto bits = std::bit_cast<std::uint64_t>(d);
            // Shifting from the top byte down gives big-endian output whatever the host's byte
            // order.
            for (int k = 7; k >= 0; --k)
                out += static_cast<char>((bits >> (8 * k)) & 0xFF);
        }
    return out; // binary: no line end
}

void MnemonicPersonality::takeBlock(std::string_view message, Analyzer& a) {
    const Pending what = pending_;
    // Cleared before any check, so a rejected block also ends the wait and the next message is
    // read as commands.
    pending_ = Pending::None;
    if (what == Pending::LearnString) {
        restoreLearnString(message, a);
        return;
    }
    if (message.size() < 4 || message[0] != '#' || message[1] != 'A') {
        a.pushError(31, "FORMAT ERROR: FORM3 BLOCK EXPECTED");
        return;
    }
    // The casts to unsigned char matter: where char is signed, a byte such as 0x90 would turn
    // negative and spoil the count.
    const std::size_t bytes = (std::size_t(static_cast<unsigned char>(message[2])) << 8) |
                              static_cast<unsigned char>(message[3]);
    // The message must hold exactly the header and the announced bytes, which also keeps the reads
    // below in bounds.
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
    if (what == Pending::Coefficient) {
        pendingCal_.coefficients[pendingIndex_] = std::move(t);
        return;
    }
    // A raw array replaces that parameter's raw data of the last sweep: every parameter read
    // until the next continuous sweep goes through the correction from the arrays put in.
    static constexpr std::pair<int, int> kRawPorts[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    // The index must be 1 to 4; 2 selects receiver 2, source 1. This assignment copies, because
    // the next line moves the trace away.
    a.state().downloaded[kRawPorts[pendingIndex_ - 1]] = t;
    a.state().data = std::move(t);
}

std::string MnemonicPersonality::learnString(const Analyzer& a) const {
    const State& s = a.state();
    std::ostringstream out;
    // The classic locale keeps the decimal point and adds no digit grouping, which would break
    // reading the string back.
    out.imbue(std::locale::classic());
    // Seventeen significant digits bring a double back exactly.
    out.precision(17);
    // restoreLearnString reads these fields in the same order, so both must change together. The
    // list size comes before the list to tell the reader how many values follow.
    out << "VLEARN1 " << s.start << ' ' << s.stop << ' ' << s.points << ' ' << s.power << ' '
        << s.averageCount << ' ' << (listActive_ ? 1 : 0) << ' ' << s.list.size();
    for (double f : s.list)
        out << ' ' << f;
    std::string text = out.str();
    text.resize(std::max<std::size_t>(text.size(), 2000), '\0'); // state files are padded
    return text;
}

void MnemonicPersonality::restoreLearnString(std::string_view bytes, Analyzer& a) {
    // Cuts the zero padding off at the first null byte; without one, the whole message is parsed.
    std::istringstream in{std::string(bytes.substr(0, bytes.find('\0')))};
    in.imbue(std::locale::classic());
    std::string tag;
    double start = 0, stop = 0, power = 0;
    int points = 0, average = 1, list = 0;
    std::size_t listSize = 0;
    // The size limit is tested before the vector is allocated, so a corrupt count cannot request
    // huge memory.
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
    // Analyzer state is touched only after every field and list value has parsed; a bad string
    // leaves the settings alone.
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

// Start and stop follow the same time-domain switch as setFrequency, so a query returns the value
// a command would set. With no active function the reply is zero.
std::string MnemonicPersonality::activeValue(const Analyzer& a) const {
    const State& s = a.state();
    switch (active_) {
    case Active::Start:
        return mnemonicReplyNumber(s.transform ? s.transformStart : s.start);
    case Active::Stop:
        return mnemonicReplyNumber(s.transform ? s.transformStop : s.stop);
    case Active::Points:
        return mnemonicReplyNumber(s.points);
    case Active::Power:
        return mnemonicReplyNumber(s.power);
    case Active::Marker:
        return mnemonicReplyNumber(s.markerX);
    case Active::IfBandwidth:
        return mnemonicReplyNumber(s.ifBandwidth);
    case Active::None:
        break;
    }
    return mnemonicReplyNumber(0);
}

// The parameter is receiver times ten plus source. A two-port calibration answers for all of them,
// a response only for 21 and a one-port only for 11; 22 with a one-port active gives "NONE".
std::string MnemonicPersonality::calReply(int parameter) const {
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

} // namespace velloran::sim
