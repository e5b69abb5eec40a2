#pragma once
// The cavity measurement engine's work, without its window: the analyzer through the suite's
// instrument modules (the stored "Instrument" choice, the modules by class id), the S21 sweep
// around the resonance, the fit of f and Q, the permittivity methods and the engine's files.
// Each operation answers an EngineResult; a failed one says why in a sentence for the
// operator and changes nothing it has not done.

#include "instruments/wait/AnalyzerWait.h"
#include "methods/cavity/engine/CavityEngineUi.h"
#include "methods/cavity/engine/CavitySetup.h"
#include "platform/registry/Store.h"

#include <complex>
#include <string>
#include <vector>

class IMeas;

namespace cavity {

struct EngineResult {
    bool ok = true;
    bool invalidArgument = false; // the caller's values were refused (not the analyzer)
    std::string error;
    static EngineResult Ok() { return {}; }
    static EngineResult Failed(std::string why) { return {false, false, std::move(why)}; }
    static EngineResult Invalid(std::string why) { return {false, true, std::move(why)}; }
};

class CavityEngineCore {
public:
    // store: the settings store of the "Instrument" key and of the module registry.
    CavityEngineCore(velloran::registry::Store store, CavityEngineUi& ui);
    ~CavityEngineCore();
    CavityEngineCore(const CavityEngineCore&) = delete;
    CavityEngineCore& operator=(const CavityEngineCore&) = delete;

    // flag 1: the stored choice when there is one (asking only when there is none), 0: asks.
    EngineResult SelectInstrument(int flag);
    EngineResult SetRange(double start, double stop, double power, double ifbw, int points);
    EngineResult MeasureFandQ(double& fs, double& q);
    EngineResult Zoom();
    EngineResult Ports();
    EngineResult GoToLocal();
    EngineResult CalculateASTM(double vc, double fc, double qc, double vs, double fs, double qs,
                               double& er, double& ei);
    EngineResult CalculateSPDR(double thickness, double fc, double qc, double fs, double qs,
                               const std::string& resonatorFile, double& er, double& ei);
    // The path the operator chose, empty after Cancel.
    std::string OpenSetupDialog();
    EngineResult OpenSetupFile(const std::string& path);
    EngineResult SaveSetup();
    EngineResult SaveData();
    // Releases the analyzer (after returning it to local control).
    void Shutdown();

    // "<instrument id>,<Online|Offline>,<fs Hz>,<Q>".
    std::string StatusText() const;
    void GetPorts(int& port1, int& port2) const;

    bool Connected() const { return instrument_ != nullptr; }
    const std::string& InstrumentId() const { return instrumentId_; }
    const CavitySettings& Settings() const { return settings_; }
    const CavityResults& Results() const { return results_; }
    const std::vector<double>& SweepFrequencies() const { return frequencies_; }
    const std::vector<std::complex<double>>& SweepS21() const { return s21_; }

private:
    EngineResult Connect(const InstrumentChoice& choice);
    void Release();
    EngineResult Sweep();
    // `result`, unless a wait on the analyzer failed since the last look: then that failure.
    // The wait's window goes either way.
    EngineResult Waited(EngineResult result);

    velloran::registry::Store store_;
    CavityEngineUi& ui_;
    AnalyzerWait wait_; // outlives instrument_, which holds it as its observer
    IMeas* instrument_ = nullptr;
    std::string instrumentId_;
    CavitySettings settings_;
    CavityResults results_;
    std::vector<double> frequencies_;
    std::vector<std::complex<double>> s21_;
};

} // namespace cavity
