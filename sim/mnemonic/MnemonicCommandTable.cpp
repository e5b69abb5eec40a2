// The mnemonic command language as data: one row per mnemonic and form (command or
// query) with what it does. A mnemonic that has a row is known to the message splitter; a
// form without a row queues "SYNTAX ERROR".
#include "sim/mnemonic/MnemonicCommand.h"
#include "sim/mnemonic/MnemonicPersonality.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace velloran::sim {
namespace {

using State = AnalyzerState;

// Any receiver or source other than 1 is taken as port 2.
std::complex<double> pick(const SParameters& s, int receiver, int source) {
    if (receiver == 1)
        return source == 1 ? s.s11 : s.s12;
    return source == 1 ? s.s21 : s.s22;
}

} // namespace

// One unit being run and the means its row needs.
struct MnemonicPersonality::Command {
    // These are references, so a Command must not outlive the run() call that builds it; handlers
    // should not keep one.
    Analyzer& a;
    const MnemonicUnit& unit;
    std::vector<std::string>& replies;

    State& s() { return a.state(); }
    // The argument as an integer, -1 when it is none.
    int integer() const { return mnemonicInteger(unit.argument, -1); }
    std::optional<double> number() const { return mnemonicNumber(unit.argument); }
    // Sends the text exactly as given, which suits the blocks from outputBlock; line() is the
    // variant that ends the reply with a newline.
    void reply(std::string text) { replies.push_back(std::move(text)); }
    void line(const std::string& text) { replies.push_back(text + "\n"); }
    void flag(bool on) { replies.push_back(on ? "1\n" : "0\n"); }
    // Queues the error without adding a reply, so a unit that fails this way leaves the reply list
    // as it was.
    void syntaxError() { a.pushError(1, "SYNTAX ERROR"); }
};

namespace {

using Command = MnemonicPersonality::Command;
using Handler = MnemonicPersonality::Handler;

// What the simulator accepts and does not model: the analyzer's menus, its set-up of
// frequency ranges, sampler correction, sweep time and test-set type, autoscale.
void nothing(MnemonicPersonality&, Command&) {}

// A null handler marks a form that has no row. STAR fills both slots, while SWEM fills only the
// query slot, so a plain "SWEM" ends as a syntax error in run().
struct Forms {
    Handler command = nullptr;
    Handler query = nullptr;
};

// Indexes the rows by mnemonic on first use and keeps the result. A mnemonic may appear once as a
// command and once as a query; a second row for the same form throws from whichever call first
// needs the table, so a duplicate shows up at the first lookup.
const std::map<std::string, Forms, std::less<>>& lookup() {
    static const auto table = [] {
        std::map<std::string, Forms, std::less<>> byMnemonic;
        for (const MnemonicPersonality::Row& row : MnemonicPersonality::commandTable()) {
            // operator[] creates the entry when the mnemonic is new, and the reference lets the
            // duplicate test and the assignment work on the same slot.
            Handler& slot =
                row.query ? byMnemonic[row.mnemonic].query : byMnemonic[row.mnemonic].command;
            if (slot)
                throw std::logic_error(std::string("mnemonic command listed twice: ") +
                                       row.mnemonic);
            slot = row.handler;
        }
        return byMnemonic;
    }();
    return table;
}

} // namespace

// Derived from the same index that run() searches, so adding a row is enough to make its mnemonic
// recognisable. The names come out in the map's sorted order.
const std::vector<std::string>& MnemonicPersonality::mnemonics() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> names;
        for (const auto& [mnemonic, forms] : lookup())
            names.push_back(mnemonic);
        return names;
    }();
    return list;
}

// Runs one unit to completion, with replies appended to the caller's list. An unknown mnemonic and
// a known one lacking the requested form both leave the handler null and take the same error path.
void MnemonicPersonality::run(const MnemonicUnit& u, Analyzer& a,
                              std::vector<std::string>& replies) {
    Handler handler = nullptr;
    if (u.known)
        if (const auto it = lookup().find(u.mnemonic); it != lookup().end())
            handler = u.query ? it->second.query : it->second.command;
    Command c{a, u, replies};
    if (!handler) {
        c.syntaxError();
        return;
    }
    handler(*this, c);
}

// Joins the groups into one list. A new group function has to be added to the loop below, or its
// mnemonics stay unknown; the order of the groups does not matter because lookup() indexes by
// name.
const std::vector<MnemonicPersonality::Row>& MnemonicPersonality::commandTable() {
    static const std::vector<Row> table = [] {
        std::vector<Row> rows;
        for (auto* group : {&statusCommands, &transferCommands, &displayCommands, &sweepCommands,
                            &calibrationCommands, &timeDomainCommands})
            for (const Row& row : group())
                rows.push_back(row);
        return rows;
    }();
    return table;
}

// Status, errors, identification and the front panel.
std::vector<MnemonicPersonality::Row> MnemonicPersonality::statusCommands() {
    using P = MnemonicPersonality;
    return {
        {"OPC", true, [](P&, Command& c) { c.line("1"); }},
        {"OPC", false, nothing},
        {"WAIT", false, nothing},
        {"NOOP", false, nothing},
        {"SRQM", false, nothing},
        {"MENUON", false, nothing},
        {"MENUOFF", false, nothing},
        {"MENUCAL", false, nothing},
        {"MENUFORM", false, nothing},
        {"ENTO", false, [](P& p, Command&) { p.active_ = Active::None; }},
        {"PRES", false, [](P& p, Command& c) { p.preset(c.a); }},
        {"CLES", false,
         [](P& p, Command& c) {
             // Clears what has been reported so far: the sweep-done mark, the stored key, both
             // event registers and the error list. The enable masks set by ESE and ESNB are kept.
             p.sweepDone_ = false;
             p.key_.reset();
             p.eventStatus_ = p.eventStatusB_ = 0;
             c.s().errors.clear();
         }},
        {"ESE", false, [](P& p, Command& c) { p.eventEnable_ = std::max(c.integer(), 0); }},
        {"ESNB", false, [](P& p, Command& c) { p.eventEnableB_ = std::max(c.integer(), 0); }},
        {"OUTPIDEN", false, [](P&, Command& c) { c.line(c.a.config().identification); }},
        {"OUTPERRO", false,
         [](P&, Command& c) {
             // Code 0 stands for an empty queue and gets a fixed text, so the reply has the same
             // shape either way: 0,"NO ERRORS" or, after a bad unit, 1,"SYNTAX ERROR".
             const auto [code, text] = c.a.popError();
             c.line(std::to_string(code) + ",\"" + (code == 0 ? "NO ERRORS" : text) + "\"");
         }},
        {"OUTPKEY", false,
         [](P& p, Command& c) {
             // A key is reported once: reading it clears it, and the next OUTPKEY answers -1 until
             // another key is stored.
             c.line(std::to_string(p.key_.value_or(-1)));
             p.key_.reset();
         }},
        {"OUTPACTI", false, [](P& p, Command& c) { c.line(p.activeValue(c.a)); }},
        {"TESS", true, [](P& p, Command& c) { c.line(p.options_.testSet); }},
        {"DEVTEE", false, nothing},
        {"TITL", false,
         [](P& p, Command& c) {
             // Both quotes are required, and the length test stops a lone quote from counting as
             // its own partner. An empty pair of quotes clears the title; anything unquoted leaves
             // it unchanged.
             const std::string& t = c.unit.argument;
             if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
                 p.title_ = t.substr(1, t.size() - 2);
             else
                 c.syntaxError();
         }},
    };
}

// Data, coefficients and learn strings out of and into the analyzer.
std::vector<MnemonicPersonality::Row> MnemonicPersonality::transferCommands() {
    using P = MnemonicPersonality;
    // In continuous mode a sweep is run first so that the block holds fresh data; in hold the data
    // already there is sent. The mnemonic picks corrected data for OUTPDATA and formatted data for
    // OUTPFORM.
    const Handler output = [](P& p, Command& c) {
        if (c.s().continuous)
            p.sweepNow(c.a);
        c.reply(p.outputBlock(c.unit.mnemonic == "OUTPDATA" ? c.a.correctedData()
                                                            : c.a.formattedData()));
    };
    // Only records what the coming data is for and which slot it belongs to; no data is read here.
    // A missing number becomes -1 and so fails the range test, leaving any earlier pending request
    // in place.
    const Handler input = [](P& p, Command& c) {
        const bool raw = c.unit.mnemonic == "INPURAW";
        const int n = c.integer();
        if (n < 1 || n > (raw ? 4 : 12)) {
            c.syntaxError();
            return;
        }
        p.pending_ = raw ? Pending::RawData : Pending::Coefficient;
        p.pendingIndex_ = n;
    };
    return {
        {"OUTPDATA", false, output},
        {"OUTPFORM", false, output},
        {"OUTPRAW", false,
         [](P& p, Command& c) {
             const int n = c.integer();
             // Maps the 1-based array number to receiver and source port, in the order S11, S21,
             // S12, S22. OUTPRAW2 takes entry 1, {2, 1}, and pick() then returns s21.
             static const std::pair<int, int> ports[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
             if (n < 1 || n > 4) {
                 c.syntaxError();
                 return;
             }
             Trace t;
             for (double f : c.a.frequencies())
                 t.push_back(pick(c.a.raw(f), ports[n - 1].first, ports[n - 1].second));
             c.reply(p.outputBlock(t));
         }},
        {"OUTPCALC", false,
         [](P& p, Command& c) {
             // Two calibrations can be held at once. The response one is used when there is no
             // other, or when it exists and the selected parameter is 21; so with both present,
             // S21 reads from response_ and S11 from cal_.
             const Cal& from = p.cal_.kind == CalKind::None ||
                                       (p.parameter(c.a) == 21 && p.response_.kind != CalKind::None)
                                   ? p.response_
                                   : p.cal_;
             const auto it = from.coefficients.find(c.integer());
             // With correction off, even stored coefficients are refused. An empty block still
             // goes out beside the error, so a controller waiting for data gets a reply.
             if (!p.correctionOn_ || it == from.coefficients.end()) {
                 c.a.pushError(34, "NO CALIBRATION COEFFICIENTS");
                 c.reply(p.outputBlock({}));
             } else {
                 c.reply(p.outputBlock(it->second));
             }
         }},
        {"OUTPLEAS", false, [](P& p, Command& c) { c.reply(p.learnString(c.a)); }},
        {"INPURAW", false, input},
        {"INPUCALC", false, input},
        {"INPULEAS", false, [](P& p, Command&) { p.pending_ = Pending::LearnString; }},
        {"FORM3", false, [](P& p, Command&) { p.form3_ = true; }},
        {"FORM4", false, [](P& p, Command&) { p.form3_ = false; }},
    };
}

// Measured parameter, display format and trace math, averaging, channels.
std::vector<MnemonicPersonality::Row> MnemonicPersonality::displayCommands() {
    using P = MnemonicPersonality;
    // Reads the ports from the mnemonic's own characters, so "S21" gives 2 and 1. Any row using
    // this handler must have a name with digits in those two places.
    const Handler select = [](P& p, Command& c) {
        const std::string& m = c.unit.mnemonic;
        p.select(c.a, m[1] - '0', m[2] - '0');
    };
    const Handler polar = [](P&, Command& c) { c.s().format = "POL"; };
    const Handler divide = [](P&, Command& c) { c.s().math = State::MathFunction::Divide; };
    const Handler dual = [](P& p, Command& c) { p.dual_ = c.unit.mnemonic == "DUACON"; };
    return {
        {"S11", false, select},
        {"S21", false, select},
        {"S12", false, select},
        {"S22", false, select},
        {"LINP", false, polar},
        {"POLA", false, polar},
        {"LOGM", false, [](P&, Command& c) { c.s().format = "MLOG"; }},
        {"LINM", false, [](P&, Command& c) { c.s().format = "MLIN"; }},
        {"AUTO", false, nothing},
        {"DISPDATA", false, [](P&, Command& c) { c.s().math = State::MathFunction::Normal; }},
        {"DISPMATH", false, divide},
        {"DIVI", false, divide},
        {"DATI", false, [](P&, Command& c) { c.s().memory = c.s().data; }},
        {"AVERON", false,
         [](P&, Command& c) {
             // AVERON without a number gives -1, which is raised to a count of 1. The average is
             // cleared after the count changes so that it starts again under the new setting.
             c.s().averageCount = std::max(c.integer(), 1);
             c.a.clearAverage();
         }},
        {"AVEROFF", false, [](P&, Command& c) { c.s().averageCount = 1; }},
        {"AVERREST", false, [](P&, Command& c) { c.a.clearAverage(); }},
        {"DUACON", false, dual},
        {"DUACOFF", false, dual},
        {"CHAN", false,
         [](P& p, Command& c) {
             // Each channel remembers its own parameter. Switching copies the stored ports into
             // the analyzer state, and the array is indexed directly by 1 or 2, so a rejected
             // number must return before that access.
             const int n = c.integer();
             if (n != 1 && n != 2) {
                 c.syntaxError();
                 return;
             }
             p.channel_ = n;
             const auto [receiver, source] = p.channelParameter_[static_cast<std::size_t>(n)];
             c.s().receiverPort = receiver;
             c.s().sourcePort = source;
         }},
    };
}

// Stimulus: frequencies, power, IF bandwidth, sweep types, the segment list and triggers.
std::vector<MnemonicPersonality::Row> MnemonicPersonality::sweepCommands() {
    using P = MnemonicPersonality;
    // Naming a stimulus makes it the active function even without a value, so "STAR" followed by
    // OUTPACTI works as a read. A malformed value queues an error, but the active function has
    // already changed by then.
    const Handler stimulus = [](P& p, Command& c) {
        const std::string& m = c.unit.mnemonic;
        const Active which = m == "STAR"   ? Active::Start
                             : m == "STOP" ? Active::Stop
                                           : Active::Points;
        p.active_ = which;
        if (!c.unit.argument.empty()) {
            const auto v = c.number();
            if (!v)
                c.syntaxError();
            else
                p.setFrequency(c.a, which, *v);
        }
    };
    // RAMP and STEP record the sweep mode as well as selecting a linear sweep. LINFREQ names no
    // mode, so it only replaces a "LIST" text, using stepped_ to bring back the last choice: after
    // STEP and then a list sweep, it restores "STEP".
    const Handler linear = [](P& p, Command& c) {
        const std::string& m = c.unit.mnemonic;
        if (m != "LINFREQ") {
            p.stepped_ = m == "STEP";
            p.sweepText_ = m;
        } else if (p.sweepText_ == "LIST") {
            p.sweepText_ = p.stepped_ ? "STEP" : "RAMP";
        }
        p.listActive_ = false;
        c.s().sweepType = State::SweepType::Linear;
    };
    return {
        {"IFBW", false,
         [](P& p, Command& c) {
             // A missing or unreadable value leaves the bandwidth alone without an error, and a
             // readable one is limited to the configured range. In both cases IF bandwidth becomes
             // the active function.
             if (const auto v = c.number())
                 c.s().ifBandwidth =
                     std::clamp(*v, c.a.config().minIfBandwidth, c.a.config().maxIfBandwidth);
             p.active_ = Active::IfBandwidth;
         }},
        {"POWE", false,
         [](P& p, Command& c) {
             // Handled like IFBW: out-of-range power is clamped rather than refused, and no value
             // means select only.
             if (const auto v = c.number())
                 c.s().power = std::clamp(*v, c.a.config().minPower, c.a.config().maxPower);
             p.active_ = Active::Power;
         }},
        {"STAR", false, stimulus},
        {"STOP", false, stimulus},
        {"POIN", false, stimulus},
        {"STAR", true, [](P&, Command& c) { c.line(mnemonicReplyNumber(c.s().start)); }},
        {"STOP", true, [](P&, Command& c) { c.line(mnemonicReplyNumber(c.s().stop)); }},
        {"POIN", true, [](P&, Command& c) { c.line(mnemonicReplyNumber(c.s().points)); }},
        {"FREQRANG", false, nothing},
        {"SAMCOFF", false, nothing},
        {"SWET", false, nothing},
        {"LINFREQ", false, linear},
        {"RAMP", false, linear},
        {"STEP", false, linear},
        {"LOGFREQ", false,
         [](P& p, Command& c) {
             p.listActive_ = false;
             c.s().sweepType = State::SweepType::Log;
         }},
        {"LISFREQ", false, [](P& p, Command& c) { p.activateList(c.a); }},
        {"LINFREQ", true,
         [](P& p, Command& c) {
             // The list flag is tested as well because the sweep type keeps a value of its own
             // while a list is active. At most one of the LINFREQ, LOGFREQ and LISFREQ queries
             // therefore answers 1.
             c.flag(!p.listActive_ && c.s().sweepType == State::SweepType::Linear);
         }},
        {"LOGFREQ", true,
         [](P& p, Command& c) {
             c.flag(!p.listActive_ && c.s().sweepType == State::SweepType::Log);
         }},
        {"LISFREQ", true, [](P& p, Command& c) { c.flag(p.listActive_); }},
        {"SWEM", true, [](P& p, Command& c) { c.line(p.sweepText_); }},
        {"EDITLIST", false, [](P& p, Command&) { p.editing_ = true; }},
        {"EDITDONE", false,
         [](P& p, Command&) {
             // segment_ counts from 1, and 0 means that no segment is selected.
             p.editing_ = false;
             p.segment_ = 0;
         }},
        {"CLEL", false,
         [](P& p, Command&) {
             // The selection must be reset with the list, or it would point at a segment that is
             // gone.
             p.segments_.clear();
             p.segment_ = 0;
         }},
        {"SADD", false,
         [](P& p, Command& c) {
             // The table holds at most 30 segments; a further SADD queues an error and changes
             // nothing.
             if (p.segments_.size() >= 30) {
                 c.a.pushError(4, "LIST TABLE FULL");
                 return;
             }
             // A new segment starts from the current start and stop values and becomes the
             // selected one: as numbering is 1-based, the new size is also its number.
             p.segments_.push_back({c.s().start, c.s().stop, 1});
             p.segment_ = static_cast<int>(p.segments_.size());
         }},
        {"SDEL", false,
         [](P& p, Command&) {
             if (p.segments_.empty())
                 return;
             // With nothing selected the last segment is deleted. The number is turned into a
             // 0-based index here, which is why the empty list has to be ruled out first.
             const std::size_t i =
                 p.segment_ > 0 ? static_cast<std::size_t>(p.segment_ - 1) : p.segments_.size() - 1;
             p.segments_.erase(p.segments_.begin() + static_cast<long>(i));
             // Keeps the selection within the shorter list. Deleting segment 3 of 3 moves it to 2;
             // deleting 1 of 3 leaves it at 1, which is now the former second segment.
             p.segment_ = std::min<int>(p.segment_, static_cast<int>(p.segments_.size()));
         }},
        {"SEDI", false,
         [](P& p, Command& c) {
             // The lower bound drops to 0 for an empty list because std::clamp needs its low limit
             // not to exceed the high one. With four segments, SEDI9 selects 4 and SEDI without a
             // number selects 1.
             p.segment_ = std::clamp(c.integer(), p.segments_.empty() ? 0 : 1,
                                     static_cast<int>(p.segments_.size()));
         }},
        {"SDON", false, [](P& p, Command&) { p.segment_ = 0; }},
        {"NUMS", true, [](P& p, Command& c) { c.line(std::to_string(p.segments_.size())); }},
        {"SEDI", true, [](P& p, Command& c) { c.line(std::to_string(p.segment_)); }},
        {"CONT", false,
         [](P& p, Command& c) {
             // Sweeping at once means data taken under the new mode exists before the next unit
             // runs.
             c.s().continuous = true;
             p.sweepNow(c.a);
         }},
        {"HOLD", false, [](P&, Command& c) { c.s().continuous = false; }},
        {"SING", false,
         [](P& p, Command& c) {
             // With the external trigger armed, the sweep is only marked as waiting and nothing is
             // reported as done. Otherwise it runs here, and the done mark and event bit are set
             // after it so that they describe a finished sweep.
             c.s().continuous = false;
             if (p.externalArmed_) {
                 p.externalWaiting_ = true;
             } else {
                 p.sweepNow(c.a);
                 p.sweepDone_ = true;
                 p.eventStatusB_ |= 1;
             }
         }},
        // A number of groups: that many sweeps, then hold, done as a single sweep is.
        {"NUMG", false,
         [](P& p, Command& c) {
             c.s().continuous = false;
             // The clamp guarantees at least one sweep, also when the number is missing, and stops
             // at 999, so NUMG5000 runs 999 sweeps before this unit returns.
             for (int n = std::clamp(c.integer(), 1, 999); n > 0; --n)
                 p.sweepNow(c.a);
             p.sweepDone_ = true;
             p.eventStatusB_ |= 1;
         }},
        {"EXTTON", false, [](P& p, Command&) { p.externalArmed_ = true; }},
        {"EXTTOFF", false, [](P& p, Command&) { p.externalArmed_ = p.externalWaiting_ = false; }},
    };
}

// Calibration, correction and cal sets.
std::vector<MnemonicPersonality::Row> MnemonicPersonality::calibrationCommands() {
    using P = MnemonicPersonality;
    const Handler none = [](P&, Command& c) { c.flag(false); };
    return {
        {"CORRON", false,
         [](P& p, Command& c) {
             // Correction can only be switched on when some calibration is held; otherwise CORRON
             // leaves it off. The flag is set before applyCal() is called, as it is in CORROFF.
             p.correctionOn_ = p.cal_.kind != CalKind::None || p.response_.kind != CalKind::None;
             p.applyCal(c.a);
         }},
        {"CORROFF", false,
         [](P& p, Command& c) {
             p.correctionOn_ = false;
             p.applyCal(c.a);
         }},
        {"CALIS111", false, [](P& p, Command& c) { p.beginCal(c.a, CalKind::OnePort); }},
        {"CALIRAI", false, [](P& p, Command& c) { p.beginCal(c.a, CalKind::Response); }},
        {"CALIFUL2", false, [](P& p, Command& c) { p.beginCal(c.a, CalKind::TwoPort); }},
        {"CALI", true,
         [](P& p, Command& c) { c.line("\"" + p.calReply(p.parameter(c.a)) + "\""); }},
        {"CALIFUL2", true,
         [](P& p, Command& c) { c.flag(p.correctionOn_ && p.cal_.kind == CalKind::TwoPort); }},
        {"CALIS111", true,
         [](P& p, Command& c) { c.flag(p.correctionOn_ && p.cal_.kind == CalKind::OnePort); }},
        {"CALIRAI", true,
         [](P& p, Command& c) {
             // Looks at response_, not at cal_ as the one-port and two-port queries do, so CALIRAI
             // and CALIFUL2 can both be reported active.
             c.flag(p.correctionOn_ && p.response_.kind == CalKind::Response);
         }},
        // Calibrations the simulator does not offer: never active, not to be started.
        {"CALIRESP", true, none},
        {"CALIERC", true, none},
        {"CALITRL2", true, none},
        {"SAVC", false, [](P& p, Command& c) { p.saveCal(c.a); }},
        {"CALS", false, [](P& p, Command& c) { p.calSet(c.a, c.unit.argument); }},
        {"DELC", false,
         [](P& p, Command&) {
             // Only notes that a deletion is wanted and cancels a pending save; no cal set is
             // removed by this unit.
             p.deletePending_ = true;
             p.savePending_ = false;
         }},
    };
}

// Gating, the time-domain transform and the marker.
std::vector<MnemonicPersonality::Row> MnemonicPersonality::timeDomainCommands() {
    using P = MnemonicPersonality;
    const Handler gateOn = [](P&, Command& c) { c.s().gate = true; };
    const Handler gateOff = [](P&, Command& c) { c.s().gate = false; };
    // GATSNORM is the final case, so any other mnemonic given this handler would also select the
    // normal shape; a new shape needs its own test here.
    const Handler shape = [](P&, Command& c) {
        const std::string& m = c.unit.mnemonic;
        c.s().gateShape = m == "GATSMINI"   ? State::GateShape::Minimum
                          : m == "GATSMAXI" ? State::GateShape::Maximum
                          : m == "GATSWIDE" ? State::GateShape::Wide
                                            : State::GateShape::Normal;
    };
    // The suffix scales the value to seconds, so GATESPAN with "5NS" stores 5e-9. Unlike STAR and
    // STOP, a missing value is a syntax error, since these rows do not select an active function.
    // The conditional yields a reference to the chosen field, which is then assigned.
    const Handler gateTime = [](P&, Command& c) {
        const auto v = c.number();
        if (!v)
            c.syntaxError();
        else
            (c.unit.mnemonic == "GATECENT" ? c.s().gateCenter : c.s().gateSpan) = *v;
    };
    // Switches only the transform flag; the gate has its own flag and keeps its setting when the
    // domain changes.
    const Handler timeDomain = [](P&, Command& c) { c.s().transform = true; };
    const Handler frequencyDomain = [](P&, Command& c) { c.s().transform = false; };
    return {
        {"GATEON", false, gateOn},
        {"GATEOON", false, gateOn},
        {"GATEOFF", false, gateOff},
        {"GATEOOFF", false, gateOff},
        {"GATSMINI", false, shape},
        {"GATSMAXI", false, shape},
        {"GATSWIDE", false, shape},
        {"GATSNORM", false, shape},
        {"GATECENT", false, gateTime},
        {"GATESPAN", false, gateTime},
        {"TIMB", false, timeDomain},
        {"TIMDTRANON", false, timeDomain},
        {"FREQ", false, frequencyDomain},
        {"TIMDTRANOFF", false, frequencyDomain},
        {"MARK", false, [](P& p, Command&) { p.active_ = Active::Marker; }},
        {"MARKMAXI", false,
         [](P& p, Command& c) {
             // Making the marker the active function lets a following OUTPACTI read it.
             c.a.markerToMaximum();
             p.active_ = Active::Marker;
         }},
        {"MARKOFF", false, [](P& p, Command&) { p.active_ = Active::None; }},
    };
}

} // namespace velloran::sim
