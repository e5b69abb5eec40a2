/*
 * Drives a cavity measurement from choosing the analyzer to saving the results. Connect creates
 * the instrument module and opens it, SetRange only checks and stores settings, and Sweep later
 * sends them and reads the S21 trace that MeasureFandQ fits. Settings, results and the last trace
 * are shared by the operations, so changes are prepared in local copies and stored once they have
 * passed. Failures during analyzer waits are collected by wait_: an operation empties it with End
 * before talking to the analyzer and turns what has gathered into its own result through Waited.
 */
#include "methods/cavity/engine/CavityEngineCore.h"

#include "instruments/core/IMeas.h"
#include "instruments/core/IMeasWait.h"
#include "methods/cavity/engine/Perturbation.h"
#include "methods/cavity/engine/ResonanceFit.h"
#include "methods/cavity/engine/SpdrResonatorFile.h"
#include "methods/cavity/engine/SweepCsv.h"
#include "model/data/Data.h"
#include "platform/com/Creation.h"
#include "platform/registry/InstrumentKey.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace cavity {
namespace {

namespace reg = velloran::registry;
constexpr const char* kSetupFilter = "Cavity Setup Files(*.cav)";
constexpr const char* kDataFilter = "Comma Separated Values(*.csv)";
constexpr const char* kNoInstrument =
    "No instrument is connected. Choose one with Preferences > Select Instrument...";

// A value that is missing or cannot be read comes back empty, which SelectInstrument treats as no
// stored choice.
std::string Stored(const reg::Store& store, std::string_view name) {
    std::string value;
    if (store.getString(reg::kInstrumentKey, name, value) != reg::Status::Ok)
        return {};
    return value;
}

// Busy for the length of a scope.
class Busy {
public:
    explicit Busy(CavityEngineUi& ui) : ui_(ui) { ui_.SetBusy(true); }
    ~Busy() { ui_.SetBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    CavityEngineUi& ui_;
};

} // namespace

CavityEngineCore::CavityEngineCore(reg::Store store, CavityEngineUi& ui)
    : store_(std::move(store)), ui_(ui) {}

CavityEngineCore::~CavityEngineCore() {
    Release();
}

// Can be called repeatedly: the pointer is cleared with the reference, so the destructor after
// Shutdown finds nothing left to release.
void CavityEngineCore::Release() {
    if (instrument_) {
        instrument_->Release();
        instrument_ = nullptr;
    }
    instrumentId_.clear();
}

EngineResult CavityEngineCore::SelectInstrument(int flag) {
    const InstrumentChoice stored{.address = Stored(store_, reg::instrument::kInstrumentAddress),
                                  .cardClsid = Stored(store_, reg::instrument::kCardClsid),
                                  .instrumentClsid =
                                      Stored(store_, reg::instrument::kInstrumentClsid)};
    // The card class may be missing, but the module and the address are both needed to connect
    // unasked. If the stored instrument fails, that failure is returned and the operator is not
    // asked for another.
    if (flag == 1 && !stored.instrumentClsid.empty() && !stored.address.empty()) {
        const EngineResult connected = Connect(stored);
        ui_.Changed();
        return connected;
    }
    const auto choice = ui_.ChooseInstrument(stored.instrumentClsid, stored.address);
    if (!choice)
        return EngineResult::Ok(); // the operator kept what there was
    const EngineResult connected = Connect(*choice);
    // Stored only after a successful connection, so a choice that failed does not replace the one
    // remembered.
    if (connected.ok) {
        store_.createKey(reg::kInstrumentKey);
        store_.setString(reg::kInstrumentKey, reg::instrument::kInstrumentClsid,
                         choice->instrumentClsid);
        store_.setString(reg::kInstrumentKey, reg::instrument::kInstrumentAddress,
                         choice->address);
        store_.setString(reg::kInstrumentKey, reg::instrument::kCardClsid, choice->cardClsid);
    }
    // Told on failure too, because Connect lets go of the former instrument before it tries the
    // new one.
    ui_.Changed();
    return connected;
}

EngineResult CavityEngineCore::Connect(const InstrumentChoice& choice) {
    Busy busy(ui_);
    Release();
    const auto clsid = velloran::com::parseGuid(choice.instrumentClsid);
    void* object = nullptr;
    // A class id that does not parse stops here before createInstance is reached, and gives the
    // same message as a module that cannot be created.
    if (!clsid || velloran::com::createInstance(store_, *clsid, nullptr, IMeas::iid, &object) !=
                      velloran::com::S_OK ||
        !object) {
        return EngineResult::Failed("The instrument module " + choice.instrumentClsid +
                                    " is not installed.");
    }
    IMeas* meas = static_cast<IMeas*>(object);
    // Drops whatever an earlier instrument left in the wait, then watches the new module before
    // its first call, so that a failure while opening is caught.
    wait_.End();
    wait_.Watch(meas);
    // A VISA resource text names its interface itself: no card of its own.
    const std::string card = choice.cardClsid.empty() ? "{00000000-0000-0000-0000-000000000000}"
                                                      : choice.cardClsid;
    char cardAddress[260] = {};
    char address[260] = {};
    // The buffer starts zeroed and one byte is held back, so the text stays terminated; an address
    // over 259 characters is cut.
    std::strncpy(address, choice.address.c_str(), sizeof address - 1);
    const velloran::com::BStr cardText(card);
    // The order matters: card, then address, then open. The first nonzero answer skips the
    // remaining steps.
    if (meas->SetCardBSTR(cardText.get()) != 0 || meas->SetCardInst(cardAddress, address) != 0 ||
        meas->OpenCardInst() != 0) {
        // instrument_ is not set yet, so Release() would not reach this reference and it has to be
        // given back here.
        meas->Release();
        const std::string failure = wait_.End();
        return EngineResult::Failed("The selected instrument could not be initialized (" +
                                    choice.address + ")." + (failure.empty() ? "" : " " + failure));
    }
    char id[260] = {};
    meas->GetInstrumentId(id);
    meas->Preset();
    instrument_ = meas;
    instrumentId_ = id;
    // Strips a line end or padding from the reply, so "ABC,1\r\n" becomes "ABC,1". The cast is
    // needed because isspace is undefined for negative char values.
    while (!instrumentId_.empty() && std::isspace(static_cast<unsigned char>(instrumentId_.back())))
        instrumentId_.pop_back();
    int ports = 2;
    // Ports chosen for a larger analyzer may not exist on this one: with port2 at 4 and two ports
    // reported, the pair falls back to 1 and 2. If the count cannot be read, the pair is left
    // alone.
    if (instrument_->GetPortCount(&ports) == 0 &&
        (settings_.port1 > ports || settings_.port2 > ports)) {
        settings_.port1 = 1;
        settings_.port2 = 2;
    }
    return Waited(EngineResult::Ok());
}

EngineResult CavityEngineCore::Waited(EngineResult result) {
    const std::string failure = wait_.End();
    if (failure.empty())
        return result;
    return EngineResult::Failed(failure);
}

EngineResult CavityEngineCore::SetRange(double start, double stop, double power, double ifbw,
                                        int points) {
    // Works on a copy, so a refused range leaves the current settings as they were. Nothing is
    // sent to the analyzer; the next Sweep does that.
    CavitySettings s = settings_;
    s.start = start;
    s.stop = stop;
    s.power = power;
    s.ifbw = ifbw;
    s.points = points;
    if (const std::string why = CheckSettings(s); !why.empty())
        return EngineResult::Invalid(why);
    if (instrument_) {
        // Discards older wait failures, so that the check below reports only those of these limit
        // queries.
        wait_.End();
        double lo = 0, hi = 0;
        int most = 0;
        // A limit the analyzer does not report is not enforced. The frequency check needs both
        // ends, and a maximum of 0 points counts as no answer.
        const bool limits = instrument_->GetMinFreq(&lo) == 0 && instrument_->GetMaxFreq(&hi) == 0;
        const bool pointLimit = instrument_->GetMaxPoints(&most) == 0 && most > 0;
        if (const EngineResult asked = Waited(EngineResult::Ok()); !asked.ok)
            return asked;
        if (limits && (start < lo || stop > hi))
            return EngineResult::Invalid("The analyzer sweeps from " + FormatNumber(lo) +
                                         " Hz to " + FormatNumber(hi) + " Hz only.");
        if (pointLimit && points > most)
            return EngineResult::Invalid("The analyzer sweeps at most " + std::to_string(most) +
                                         " points.");
    }
    settings_ = s;
    ui_.Changed();
    return EngineResult::Ok();
}

// Sends the settings, reads back what the analyzer made of them and fetches one S21 trace. The
// stored trace is replaced only at the end, so a sweep that fails keeps the previous one.
EngineResult CavityEngineCore::Sweep() {
    if (!instrument_)
        return EngineResult::Failed(kNoInstrument);
    Busy busy(ui_);
    const CavitySettings& s = settings_;
    IMeas& m = *instrument_;
    IMeasWait* wait = nullptr;
    // The wait interface is optional: a module without it still sweeps, only its refusals carry no
    // reason. Clearing the last failure first ties any text read below to these settings.
    if (void* side = nullptr; m.QueryInterface(IMeasWait::iid, &side) == velloran::com::S_OK)
        wait = static_cast<IMeasWait*>(side);
    if (wait)
        wait->ClearLastFailure();
    const bool taken = m.SetFrequencySweep(s.start, s.stop, s.points) == 0 &&
                       m.SetPower(s.power) == 0 && m.SetIFBW(s.ifbw) == 0;
    char why[1024] = {};
    const bool named = !taken && wait && wait->GetLastFailure(why, sizeof why) == 0;
    // QueryInterface added a reference. It is returned after the failure text was read and before
    // the first return that follows.
    if (wait)
        wait->Release();
    if (!taken)
        return EngineResult::Failed(named ? "The analyzer did not take the sweep settings. " +
                                                std::string(why)
                                          : "The analyzer did not take the sweep settings.");
    m.SetPorts(s.port1, s.port2);
    // The analyzer may adjust what it was asked for, so the frequency axis is built from the
    // values it reports. The requested ones stand in where a read leaves them unchanged.
    double start = s.start, stop = s.stop;
    int points = s.points;
    m.ReadStartFrequency(&start);
    m.ReadStopFrequency(&stop);
    m.ReadNumPoints(&points);
    // Written as !(stop > start) so that a NaN is refused too. The lower limit on points also
    // keeps the divisor points - 1 below from being zero.
    if (points < 5 || !(stop > start))
        return EngineResult::Failed("The analyzer reports a sweep that cannot be used.");
    CData data;
    data.SetSize(points);
    if (m.SetS21() != 0 || m.TriggerSweep() != 0 || m.RetMeas(&data) != 0)
        return EngineResult::Failed("The analyzer's S21 sweep could not be read.");
    frequencies_.resize(static_cast<std::size_t>(points));
    s21_.resize(frequencies_.size());
    for (int i = 0; i < points; ++i) {
        // Dividing by points - 1 puts the last point exactly on stop: from 100 to 200 with 5
        // points gives 100, 125, 150, 175, 200.
        frequencies_[i] = start + (stop - start) * double(i) / double(points - 1);
        s21_[i] = {data[i].re, data[i].im};
    }
    return EngineResult::Ok();
}

EngineResult CavityEngineCore::MeasureFandQ(double& fs, double& q) {
    wait_.End();
    // Sweep runs first, then Waited looks at the wait. A wait failure replaces even Sweep's own
    // error, since it tells more closely what went wrong.
    EngineResult swept = Waited(Sweep());
    if (!swept.ok) {
        ui_.Changed();
        return swept;
    }
    const FitResult fit = FitResonance(frequencies_, s21_);
    if (!fit.ok) {
        ui_.Changed();
        return EngineResult::Failed(fit.error);
    }
    // Reached only after a good fit. When the fit fails, the new trace stays for display or
    // saving, while results_ and the caller's fs and q keep their former values.
    results_.measured = true;
    results_.fs = fit.frequency;
    results_.q = fit.q;
    fs = fit.frequency;
    q = fit.q;
    ui_.Changed();
    return EngineResult::Ok();
}

EngineResult CavityEngineCore::Zoom() {
    if (!results_.measured)
        return EngineResult::Failed("There is no resonance to zoom to: measure it first.");
    // Ten bandwidths: the fit sees the whole peak down to a hundredth of its power.
    const double span = 10.0 * results_.fs / results_.q;
    // For fs = 5 GHz and Q = 10000 the bandwidth is 500 kHz, so the span is 5 MHz and the sweep
    // runs from 4.9975 to 5.0025 GHz. SetRange may refuse this at the analyzer's limits, and then
    // nothing is measured.
    const EngineResult set = SetRange(results_.fs - span / 2.0, results_.fs + span / 2.0,
                                      settings_.power, settings_.ifbw, settings_.points);
    if (!set.ok)
        return set;
    double fs = 0, q = 0;
    return MeasureFandQ(fs, q);
}

EngineResult CavityEngineCore::Ports() {
    int ports = 2;
    // Without an analyzer, or when it does not tell its port count, two ports are assumed.
    // Cancelling the question below counts as success and changes nothing.
    if (instrument_ && instrument_->GetPortCount(&ports) != 0)
        ports = 2;
    int p1 = settings_.port1, p2 = settings_.port2;
    if (!ui_.AskPorts(p1, p2, std::max(ports, 2)))
        return EngineResult::Ok();
    CavitySettings s = settings_;
    s.port1 = p1;
    s.port2 = p2;
    if (p1 > ports || p2 > ports)
        return EngineResult::Invalid("The analyzer has " + std::to_string(ports) + " ports.");
    if (const std::string why = CheckSettings(s); !why.empty())
        return EngineResult::Invalid(why);
    // Only stored here; the analyzer gets the new pair with the next Sweep.
    settings_ = s;
    ui_.Changed();
    return EngineResult::Ok();
}

EngineResult CavityEngineCore::GoToLocal() {
    if (!instrument_)
        return EngineResult::Failed(kNoInstrument);
    if (instrument_->Local() != 0)
        return EngineResult::Failed("The analyzer could not be returned to local control.");
    return EngineResult::Ok();
}

// Er and ei are written only when the perturbation formula accepts the values; otherwise the last
// calculated result stands. The measured f and Q in results_ are not touched.
EngineResult CavityEngineCore::CalculateASTM(double vc, double fc, double qc, double vs, double fs,
                                             double qs, double& er, double& ei) {
    const Permittivity p = CavityPerturbation(vc, fc, qc, vs, fs, qs);
    if (!p.ok)
        return EngineResult::Invalid(p.error);
    results_.calculated = true;
    results_.caution = p.caution;
    er = results_.er = p.real;
    ei = results_.ei = p.imag;
    ui_.Changed();
    return EngineResult::Ok();
}

EngineResult CavityEngineCore::CalculateSPDR(double thickness, double fc, double qc, double fs,
                                             double qs, const std::string& file, double& er,
                                             double& ei) {
    SpdrResonator resonator;
    std::string why;
    // The resonator file is read before any calculation. An unreadable file is reported as Failed,
    // while values the method refuses are reported as Invalid, which blames the caller's numbers.
    if (!resonator.Read(file, why))
        return EngineResult::Failed(why);
    const Permittivity p = SplitPost(resonator, thickness, fc, qc, fs, qs);
    if (!p.ok)
        return EngineResult::Invalid(p.error);
    results_.calculated = true;
    results_.caution = p.caution;
    er = results_.er = p.real;
    ei = results_.ei = p.imag;
    ui_.Changed();
    return EngineResult::Ok();
}

std::string CavityEngineCore::OpenSetupDialog() {
    return ui_.AskOpenPath(kSetupFilter);
}

EngineResult CavityEngineCore::OpenSetupFile(const std::string& path) {
    // Read into fresh objects, so a file that fails partway does not leave a mixture of old and
    // new settings.
    CavitySettings s;
    CavityResults r;
    std::string why;
    if (!ReadSetupFile(path, s, r, why))
        return EngineResult::Failed(why);
    settings_ = s;
    results_ = r;
    // The trace in memory belongs to the settings just replaced. With it gone, SaveData refuses
    // until the resonance is measured again.
    frequencies_.clear();
    s21_.clear();
    ui_.Changed();
    return EngineResult::Ok();
}

EngineResult CavityEngineCore::SaveSetup() {
    const std::string path = ui_.AskSavePath(kSetupFilter, ".cav");
    // An empty path means the operator cancelled, which is not an error.
    if (path.empty())
        return EngineResult::Ok();
    std::string why;
    if (!WriteSetupFile(path, settings_, results_, why))
        return EngineResult::Failed(why);
    return EngineResult::Ok();
}

EngineResult CavityEngineCore::SaveData() {
    // Checked before the path is asked for, so the operator does not choose a file for nothing.
    if (frequencies_.empty())
        return EngineResult::Failed("There is no sweep to save yet: measure the resonance first.");
    const std::string path = ui_.AskSavePath(kDataFilter, ".csv");
    if (path.empty())
        return EngineResult::Ok();
    std::string why;
    if (!WriteSweepCsv(path, frequencies_, s21_, results_, why))
        return EngineResult::Failed(why);
    return EngineResult::Ok();
}

void CavityEngineCore::Shutdown() {
    // Local control has to be restored while the module is still held. Its answer is ignored, so
    // the module is released even if the analyzer does not respond.
    if (instrument_)
        instrument_->Local();
    Release();
}

std::string CavityEngineCore::StatusText() const {
    std::string id = instrumentId_;
    // Commas separate the status fields, so those inside the id become spaces: "ABC,12,3" is shown
    // as "ABC 12 3".
    std::replace(id.begin(), id.end(), ',', ' ');
    std::string text = (instrument_ ? id : std::string("No instrument")) + "," +
                       (instrument_ ? "Online" : "Offline") + ",";
    // Without a measurement the last two fields stay empty but keep their comma, so the text still
    // splits into four: "No instrument,Offline,,".
    if (results_.measured)
        text += FormatNumber(results_.fs) + "," + FormatNumber(results_.q);
    else
        text += ",";
    return text;
}

void CavityEngineCore::GetPorts(int& port1, int& port2) const {
    port1 = settings_.port1;
    port2 = settings_.port2;
}

} // namespace cavity
