/*
 * Computes what a simulated network analyzer measures and keeps its settings, error queue and
 * stored states. A sweep takes the S-parameters of the fitted sample, distorts them with the raw
 * error terms, corrects them if a complete correction is active, and averages them into
 * state_.data. Readout then starts from that trace, or from a downloaded one, and applies gate,
 * transform, trace math and display format in that order without changing the state. Nothing here
 * locks, so callers hold mutex() across a whole message.
 */
#include "sim/vna/Analyzer.h"

#include "sim/vna/TimeDomain.h"
#include "sim/vna/WindowedGate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran::sim {
namespace {

// The first index is the receiving port and the second the driving port, so receiver 2 with source
// 1 is s21. Any number other than 1 counts as port 2.
std::complex<double> pick(const SParameters& s, int receiver, int source) {
    if (receiver == 1)
        return source == 1 ? s.s11 : s.s12;
    return source == 1 ? s.s21 : s.s22;
}

// Scalar formats return their value and leave imag at zero; a format not named here returns the
// real part and passes the imaginary part through imag.
double formatValue(const std::string& format, std::complex<double> v, std::complex<double>& imag) {
    imag = 0;
    // The floor keeps the logarithm finite: a zero magnitude reads as -6000 dB.
    if (format == "MLOG")
        return 20.0 * std::log10(std::max(std::abs(v), 1e-300));
    if (format == "MLIN")
        return std::abs(v);
    if (format == "PHAS")
        return std::arg(v) * 180.0 / std::numbers::pi;
    if (format == "REAL")
        return v.real();
    if (format == "IMAG")
        return v.imag();
    if (format == "SWR") {
        const double r = std::abs(v);
        // A magnitude of 0.5 gives 3. At 1 or above the ratio is infinite or negative, so a large
        // finite number stands in.
        return r < 1.0 ? (1.0 + r) / (1.0 - r) : 1e30;
    }
    imag = v.imag(); // SMIT, POL and anything complex
    return v.real();
}

} // namespace

Analyzer::Analyzer(AnalyzerConfig config, clock::Clock& clock)
    : config_(std::move(config)), clock_(clock) {
    reset();
}

// Replacing the state first leaves resetSettings() with empty status data to carry over. The
// states in stored_ are not part of state_ and survive.
void Analyzer::reset() {
    state_ = AnalyzerState{};
    resetSettings();
}

void Analyzer::resetSettings() {
    // Builds a new state and copies across what must outlive a preset, so a new field in
    // AnalyzerState returns to its default unless it is added to this list.
    AnalyzerState fresh;
    fresh.errors = std::move(state_.errors);
    fresh.eventStatus = state_.eventStatus;
    fresh.eventEnable = state_.eventEnable;
    fresh.serviceEnable = state_.serviceEnable;
    fresh.operationEvent = state_.operationEvent;
    fresh.operationEnable = state_.operationEnable;
    fresh.questionableEvent = state_.questionableEvent;
    fresh.questionableEnable = state_.questionableEnable;
    fresh.remoteLocal = state_.remoteLocal;
    state_ = std::move(fresh);
    // Start is clamped first because it is the lower bound for stop. With a minimum of 3 GHz both
    // become 3 GHz.
    state_.start = std::clamp(1e9, config_.minFrequency, config_.maxFrequency);
    state_.stop = std::clamp(2e9, state_.start, config_.maxFrequency);
    // The data and memory traces must match the point count, since trace math compares their
    // lengths.
    state_.data.assign(static_cast<std::size_t>(state_.points), 0.0);
    state_.memory = state_.data;
}

std::vector<double> Analyzer::frequencies() const {
    const int n = state_.points;
    std::vector<double> f(static_cast<std::size_t>(n));
    if (state_.sweepType == AnalyzerState::SweepType::List && !state_.list.empty()) {
        // Points beyond the end of the list repeat its last frequency: 3 entries and 5 points give
        // the third entry three times.
        for (int i = 0; i < n; ++i)
            f[i] = state_.list[std::min<std::size_t>(i, state_.list.size() - 1)];
        return f;
    }
    for (int i = 0; i < n; ++i) {
        const double x = n > 1 ? double(i) / double(n - 1) : 0.0;
        // A logarithmic sweep from 1 MHz to 100 MHz in 3 points has 10 MHz in the middle. It needs
        // a start above zero to form the ratio, and otherwise runs linearly.
        f[i] = state_.sweepType == AnalyzerState::SweepType::Log && state_.start > 0
                   ? state_.start * std::pow(state_.stop / state_.start, x)
                   : state_.start + x * (state_.stop - state_.start);
    }
    return f;
}

// The 0 for other sweeps also tells callers to skip the gate and transform, which need evenly
// spaced points. For 1 to 2 GHz in 201 points the result is 5 MHz.
double Analyzer::pointSpacing() const {
    if (state_.sweepType != AnalyzerState::SweepType::Linear || state_.points < 2)
        return 0.0;
    return (state_.stop - state_.start) / double(state_.points - 1);
}

// The first match wins: probe, internal standard, arch, resonator, line, fixture, bare slab. The
// braces list s11, s21, s12, s22.
SParameters Analyzer::actual(double frequency) const {
    using IS = AnalyzerState::InternalStandard;
    // The built-in standards stand in front of the probe; their port position is the probe.
    if (config_.probe.fitted &&
        (state_.internalStandard == IS::None || state_.internalStandard == IS::Thru))
        return {config_.probe.reflection(frequency), 0.0, 0.0, 0.0};
    switch (state_.internalStandard) {
    case IS::Open:
        return {1.0, 0.0, 0.0, 1.0};
    case IS::Short:
        return {-1.0, 0.0, 0.0, -1.0};
    case IS::Load:
        return {0.0, 0.0, 0.0, 0.0};
    case IS::Thru:
        return {0.0, 1.0, 1.0, 0.0};
    case IS::None:
        break;
    }
    // Arch and resonator return before the dispersion is applied, so they work from the configured
    // slab itself.
    if (config_.arch.fitted)
        return archSParameters(config_.arch, config_.slab, frequency);
    if (config_.resonator.kind != Resonator::Kind::None)
        return resonatorSParameters(config_.resonator, config_.slab.epsilon, frequency);
    // A dispersive sample is the slab of its material at this frequency.
    const Slab sample = config_.dispersion.at(config_.slab, frequency);
    if (config_.line.fitted)
        return lineSParameters(config_.line, sample, frequency);
    if (config_.fixture.fitted)
        return fixtureSParameters(config_.fixture, sample, frequency);
    return slabSParameters(sample, frequency);
}

// Wraps the sample in the analyzer's error terms, the distortion that correctedPoint() is there to
// remove.
SParameters Analyzer::raw(double frequency) const {
    return embed(config_.raw.at(frequency), actual(frequency));
}

// Terms whose length differs from the current point count are treated as absent, so changing the
// number of points switches the correction off until terms of the right length exist.
const Analyzer::Trace* Analyzer::term(const char* name, int receiver, int source) const {
    const auto it = state_.terms.find({name, receiver, source});
    if (it == state_.terms.end() || it->second.size() != static_cast<std::size_t>(state_.points))
        return nullptr;
    return &it->second;
}

// ED, ER and ES are stored under one port used twice, and EX, ET and EL under receiver and source.
// One port therefore needs three traces and two ports need twelve; a single missing one disables
// the whole correction.
bool Analyzer::correctionActive() const {
    using CK = AnalyzerState::CorrectionKind;
    if (state_.correction == CK::OnePort) {
        const int p = state_.correctionPort;
        return term("ED", p, p) && term("ER", p, p) && term("ES", p, p);
    }
    if (state_.correction == CK::TwoPort) {
        const auto [p1, p2] = state_.correctionPorts;
        for (const char* t : {"ED", "ER", "ES"})
            if (!term(t, p1, p1) || !term(t, p2, p2))
                return false;
        for (const char* t : {"EX", "ET", "EL"})
            if (!term(t, p2, p1) || !term(t, p1, p2))
                return false;
        return true;
    }
    return false;
}

// The index must be below the point count. The check of correctionActive() is what allows the
// term() results below to be dereferenced without testing for null.
std::complex<double> Analyzer::correctedPoint(std::size_t i, const SParameters& m) const {
    using CK = AnalyzerState::CorrectionKind;
    const int r = state_.receiverPort, s = state_.sourcePort;
    if (!correctionActive())
        return pick(m, r, s);
    if (state_.correction == CK::OnePort) {
        const int p = state_.correctionPort;
        // A one-port correction applies to the reflection at its own port; every other parameter
        // passes through as measured.
        if (r != p || s != p)
            return pick(m, r, s);
        return correctOnePort(pick(m, p, p), (*term("ED", p, p))[i], (*term("ER", p, p))[i],
                              (*term("ES", p, p))[i]);
    }
    const auto [p1, p2] = state_.correctionPorts;
    ErrorTerms e;
    e.ed1 = (*term("ED", p1, p1))[i];
    e.er1 = (*term("ER", p1, p1))[i];
    e.es1 = (*term("ES", p1, p1))[i];
    e.ex21 = (*term("EX", p2, p1))[i];
    e.et21 = (*term("ET", p2, p1))[i];
    e.el21 = (*term("EL", p2, p1))[i];
    e.ed2 = (*term("ED", p2, p2))[i];
    e.er2 = (*term("ER", p2, p2))[i];
    e.es2 = (*term("ES", p2, p2))[i];
    e.ex12 = (*term("EX", p1, p2))[i];
    e.et12 = (*term("ET", p1, p2))[i];
    e.el12 = (*term("EL", p1, p2))[i];
    SParameters in = m;
    // Exchanging the ports turns s11 into s22 and s21 into s12. The same exchange after the
    // correction puts the result back in the analyzer's numbering, which pick() expects.
    if (p1 == 2) // ports swapped: the correction's port 1 is the analyzer's port 2
        in = {m.s22, m.s12, m.s21, m.s11};
    SParameters c = correctTwoPort(e, in);
    if (p1 == 2)
        c = {c.s22, c.s12, c.s21, c.s11};
    return pick(c, r, s);
}

// The correction is applied here, so switching it on or off changes the swept trace from the next
// sweep.
void Analyzer::sweep() {
    const auto f = frequencies();
    Trace t(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        t[i] = correctedPoint(i, raw(f[i]));
    // Averaging of a noiseless sample: the running mean equals each sweep.
    if (state_.averagesDone > 0 && state_.data.size() == t.size() && state_.averageCount > 1) {
        // The weight of the old trace stops growing at averageCount - 1. With a count of 4 the
        // second sweep is averaged half and half, and from the fourth on each new sweep counts for
        // a quarter.
        const double k = double(std::min(state_.averagesDone, state_.averageCount - 1));
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = (state_.data[i] * k + t[i]) / (k + 1.0);
    }
    state_.data = std::move(t);
    // Readout prefers downloaded traces, so in continuous mode they must go or they would hide the
    // new sweep.
    if (state_.continuous)
        state_.downloaded.clear();
    ++state_.averagesDone;
    ++state_.sweepsDone;
    clock_.sleep_for(config_.sweepTimePerPoint * state_.points);
    if (state_.power > config_.maxLeveledPower) {
        // A positive code sets no standard event bit, so the questionable event bit is set
        // separately.
        pushError(100, "Source Unlevel");
        state_.questionableEvent |= kQuestionablePower;
    }
}

// Follows the present power setting, whereas the event bit set by sweep() stays after the power is
// lowered.
int Analyzer::questionableCondition() const {
    return state_.power > config_.maxLeveledPower ? kQuestionablePower : 0;
}

// The gate comes before the transform because it works on frequency data. Both are skipped when
// the point spacing is 0.
Analyzer::Trace Analyzer::correctedData() const {
    Trace d = downloadedView().value_or(state_.data);
    const double df = pointSpacing();
    if (state_.gate && df > 0.0)
        d = config_.arch.fitted
                ? applyWindowedGate(d, df, state_.gateCenter, state_.gateSpan, state_.gateShape)
                : applyGate(d, df, state_.gateCenter, state_.gateSpan, state_.gateShape);
    if (state_.transform && df > 0.0)
        d = impulseResponse(d, df, stimulus());
    return d;
}

// An empty result sends the caller back to the swept data. That happens when the selected
// parameter was not downloaded or its length no longer fits the point count.
std::optional<Analyzer::Trace> Analyzer::downloadedView() const {
    const auto& raw = state_.downloaded;
    const auto n = static_cast<std::size_t>(state_.points);
    const auto it = raw.find({state_.receiverPort, state_.sourcePort});
    if (it == raw.end() || it->second.size() != n)
        return std::nullopt;
    // All four two-port parameters are needed to correct one of them; a port correction
    // needs its own reflection alone.
    auto at = [&](int r, int s, std::size_t i) -> std::complex<double> {
        const auto t = raw.find({r, s});
        return t != raw.end() && t->second.size() == n ? t->second[i] : 0.0;
    };
    bool complete = true;
    for (const auto& key : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}}) {
        const auto t = raw.find(key);
        complete = complete && t != raw.end() && t->second.size() == n;
    }
    const bool twoPort = state_.correction == AnalyzerState::CorrectionKind::TwoPort;
    // Without a usable correction the download is returned as it came. With a two-port correction
    // that includes the case where one of the four traces is missing, since zeros in its place
    // would give false values.
    if (!correctionActive() || (twoPort && !complete))
        return it->second;
    Trace d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = correctedPoint(i, {at(1, 1, i), at(2, 1, i), at(1, 2, i), at(2, 2, i)});
    return d;
}

// Transformed data is spread evenly from transformStart to transformStop with both ends included,
// one time per point.
std::vector<double> Analyzer::stimulus() const {
    if (!(state_.transform && pointSpacing() > 0.0))
        return frequencies();
    const int n = state_.points;
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        t[k] = state_.transformStart + (n > 1 ? double(k) / double(n - 1) : 0.0) *
                                           (state_.transformStop - state_.transformStart);
    return t;
}

Analyzer::Trace Analyzer::formattedData() const {
    Trace d = correctedData();
    const Trace& mem = state_.memory;
    using MF = AnalyzerState::MathFunction;
    // A memory trace of another length cannot be matched point by point, so the math is left out.
    if (state_.math != MF::Normal && mem.size() == d.size()) {
        for (std::size_t i = 0; i < d.size(); ++i) {
            switch (state_.math) {
            case MF::Divide:
                // The math is done on complex values before formatting, so data 0.5 over memory
                // 0.25 shows as about 6.02 dB in MLOG. A zero in memory leaves the point as it is.
                d[i] = mem[i] == 0.0 ? d[i] : d[i] / mem[i];
                break;
            case MF::Subtract:
                d[i] -= mem[i];
                break;
            case MF::Add:
                d[i] += mem[i];
                break;
            case MF::Multiply:
                d[i] *= mem[i];
                break;
            case MF::Normal:
                break;
            }
        }
    }
    for (auto& v : d) {
        std::complex<double> imag;
        const double re = formatValue(state_.format, v, imag);
        // formatValue() stores the second value as a plain number in imag, which is why it is read
        // from the real part there.
        v = {re, imag.real()};
    }
    return d;
}

// Compares the real part, where formattedData() puts the displayed value. Among equal peaks the
// first wins, and the marker keeps a position on the axis rather than an index.
void Analyzer::markerToMaximum() {
    const Trace d = formattedData();
    const auto x = stimulus();
    if (d.empty())
        return;
    std::size_t best = 0;
    for (std::size_t i = 1; i < d.size(); ++i)
        if (d[i].real() > d[best].real())
            best = i;
    state_.markerX = x[best];
}

double Analyzer::markerValue() const {
    const Trace d = formattedData();
    const auto x = stimulus();
    if (d.empty())
        return 0.0;
    std::size_t best = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::abs(x[i] - state_.markerX) < std::abs(x[best] - state_.markerX))
            best = i;
    return d[best].real();
}

bool Analyzer::saveCollectedCorrection() {
    using CK = AnalyzerState::CorrectionKind;
    // correctionActive() looks at state_, so the pending method is put in place on trial and the
    // whole state is restored if its terms are incomplete.
    AnalyzerState saved = state_;
    state_.correction = state_.pendingMethod;
    state_.correctionPort = state_.pendingPort;
    state_.correctionPorts = state_.pendingPorts;
    if (state_.pendingMethod == CK::None || !correctionActive()) {
        state_ = std::move(saved);
        return false;
    }
    return true;
}

void Analyzer::setTrueCorrection() {
    const auto f = frequencies();
    const auto n = f.size();
    static const char* names[] = {"ED", "ER", "ES", "EX", "ET", "EL"};
    for (const char* t : names) {
        // All four port pairs are created for every name, though just two of each are filled
        // below; the others stay zero and correctionActive() does not look at them.
        state_.terms[{t, 1, 1}].assign(n, 0.0);
        state_.terms[{t, 2, 2}].assign(n, 0.0);
        state_.terms[{t, 2, 1}].assign(n, 0.0);
        state_.terms[{t, 1, 2}].assign(n, 0.0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const ErrorTerms e = config_.raw.at(f[i]);
        state_.terms[{"ED", 1, 1}][i] = e.ed1;
        state_.terms[{"ER", 1, 1}][i] = e.er1;
        state_.terms[{"ES", 1, 1}][i] = e.es1;
        state_.terms[{"EX", 2, 1}][i] = e.ex21;
        state_.terms[{"ET", 2, 1}][i] = e.et21;
        state_.terms[{"EL", 2, 1}][i] = e.el21;
        state_.terms[{"ED", 2, 2}][i] = e.ed2;
        state_.terms[{"ER", 2, 2}][i] = e.er2;
        state_.terms[{"ES", 2, 2}][i] = e.es2;
        state_.terms[{"EX", 1, 2}][i] = e.ex12;
        state_.terms[{"ET", 1, 2}][i] = e.et12;
        state_.terms[{"EL", 1, 2}][i] = e.el12;
    }
    state_.correction = AnalyzerState::CorrectionKind::TwoPort;
    state_.correctionPorts = {1, 2};
    // Turned off and on again, the recalled correction comes back like a collected one.
    state_.pendingMethod = state_.correction;
    state_.pendingPorts = state_.correctionPorts;
}

void Analyzer::storeState(const std::string& name) {
    // An existing name is overwritten in place and so keeps its position in the listing.
    for (auto& [stored, state] : stored_) {
        if (stored == name) {
            state = state_;
            return;
        }
    }
    stored_.emplace_back(name, state_);
}

std::vector<std::string> Analyzer::stateFileNames() const {
    std::vector<std::string> names;
    for (const StateFile& file : config_.stateFiles)
        names.push_back(file.name);
    for (const auto& [name, state] : stored_)
        names.push_back(name);
    return names;
}

// Stored states are searched before the configured files, so a stored name hides a configured one
// that is the same.
bool Analyzer::recallState(const std::string& name) {
    for (const auto& [stored, s] : stored_) {
        if (stored != name)
            continue;
        // Copies just the sweep and the correction; format, power, markers and status stay as they
        // are. The point count and the terms must be restored together because the terms are
        // matched by length.
        state_.sweepType = s.sweepType;
        state_.start = s.start;
        state_.stop = s.stop;
        state_.points = s.points;
        state_.list = s.list;
        // The old trace belongs to the previous sweep, so it becomes zeros of the recalled length.
        state_.data.assign(static_cast<std::size_t>(s.points), 0.0);
        state_.downloaded.clear();
        state_.terms = s.terms;
        state_.correction = s.correction;
        state_.correctionPort = s.correctionPort;
        state_.correctionPorts = s.correctionPorts;
        state_.pendingMethod = s.pendingMethod;
        state_.pendingPort = s.pendingPort;
        state_.pendingPorts = s.pendingPorts;
        return true;
    }
    for (const StateFile& file : config_.stateFiles) {
        if (file.name != name)
            continue;
        // A configured file holds no term data; the correction is computed for the frequencies set
        // at this moment.
        if (file.userCorrection)
            setTrueCorrection();
        else
            state_.correction = AnalyzerState::CorrectionKind::None;
        return true;
    }
    return false;
}

void Analyzer::pushError(int code, const std::string& text) {
    if (code <= -100 && code > -500) {
        static constexpr int bits[] = {kCommandError, kExecutionError, kDeviceError, kQueryError};
        // The hundreds digit selects the bit: -113 gives index 0, a command error, and -410 gives
        // index 3, a query error. The range test above keeps the index within the four entries.
        state_.eventStatus |= bits[(-code) / 100 - 1];
    }
    // At 100 entries the newest one is replaced by the overflow report and the new error is
    // dropped, though its event bit has been set already.
    if (state_.errors.size() >= 100) {
        state_.errors.back() = {-350, "Queue overflow"};
        state_.eventStatus |= kDeviceError;
        return;
    }
    state_.errors.emplace_back(code, text);
}

// Takes the oldest error first; an empty queue answers with code 0, so a reader can poll until it
// sees that.
std::pair<int, std::string> Analyzer::popError() {
    if (state_.errors.empty())
        return {0, "No error"};
    auto e = state_.errors.front();
    state_.errors.pop_front();
    return e;
}

} // namespace velloran::sim
