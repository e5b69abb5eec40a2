/*
 * Stands in for the cavity engine behind its COM interface, so that a caller can be tested without
 * an analyzer. Methods that act pass their name and arguments to one logging helper, which appends
 * to the test's log and decides between success and E_FAIL. The results themselves are fixed
 * numbers or fields the test sets beforehand. The helper also remembers the last failed call, and
 * the error-info interface turns that into a description, so a caller must ask for it before
 * making another logged call.
 */
#pragma once
// A cavity engine of the table that records every call with its arguments into a shared log
// and answers from the test's script: the status text, the ports, the chosen setup path, a
// failure for a named operation.

#include "methods/cavity/engine/ICavityEngine.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace cavitytest {

// Both bases are COM interfaces, so one object answers for the engine and for its error text.
// QueryInterface leads from one to the other.
class RecordingEngine final : public ICavityEngine, public IEngineErrorInfo {
public:
    using HRESULT = velloran::com::HRESULT;
    using BSTR = velloran::com::BSTR;

    // Keeps a reference to the log, which therefore has to outlive the engine. Several recorders
    // can share one log to show the order of calls between them.
    explicit RecordingEngine(std::vector<std::string>& log) : log_(log) {}

    // Four comma-separated fields. The last two match the 2.45 GHz and 3000 that MeasureFandQ
    // answers.
    std::string status = "T4428W,Online,2450000000,3000";
    int port1 = 1, port2 = 2;
    std::string setupPath;
    std::set<std::string> failing; // operations answering E_FAIL
    // Makes the engine's window for CreateView: the handle it answers (0 when unset).
    std::function<std::int64_t(std::int64_t parent)> makeWindow;
    // Starts at 1 for the test's own reference, so a caller that releases everything it took
    // brings it back to 1.
    int refs = 1;
    // Runs inside MeasurementMethods (what the application looks like meanwhile).
    std::function<void()> duringMeasurementMethods;

    // IUnknown is answered through the ICavityEngine base, the same pointer each time, since COM
    // compares identity by that pointer. A refused interface leaves null and takes no reference.
    HRESULT QueryInterface(const velloran::com::IID& iid, void** object) override {
        if (iid == IEngineErrorInfo::iid) {
            *object = static_cast<IEngineErrorInfo*>(this);
        } else if (iid == ICavityEngine::iid || iid == velloran::com::IUnknown::iid ||
                   iid == velloran::com::IDispatch::iid) {
            *object = static_cast<ICavityEngine*>(this);
        } else {
            *object = nullptr;
            return velloran::com::E_NOINTERFACE;
        }
        ++refs;
        return velloran::com::S_OK;
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; } // the test owns it
    // The four IDispatch methods are stubs: calls must come through the interface's own methods,
    // not by name or dispatch id.
    HRESULT GetTypeInfoCount(std::uint32_t*) override { return velloran::com::E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, void**) override {
        return velloran::com::E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(const velloran::com::IID&, const char* const*, std::uint32_t,
                          std::uint32_t, std::int32_t*) override {
        return velloran::com::E_NOTIMPL;
    }
    HRESULT Invoke(std::int32_t, const velloran::com::IID&, std::uint32_t, std::uint16_t, void*,
                   void*, void*, std::uint32_t*) override {
        return velloran::com::E_NOTIMPL;
    }

    HRESULT CreateView(std::int64_t parent, std::int64_t* window, std::int32_t* width,
                       std::int32_t* height) override {
        *window = makeWindow ? makeWindow(parent) : 0;
        *width = 640;
        *height = 480;
        // A real window handle differs from run to run, so the log says only whether there was a
        // parent: "CreateView(view)" or "CreateView(0)".
        return Log("CreateView(" + std::string(parent != 0 ? "view" : "0") + ")");
    }
    // The outputs are written before Log decides the result, so they hold these values even when
    // the call is told to fail.
    HRESULT MeasureFandQ(float* fs, float* q) override {
        *fs = 2.45e9f;
        *q = 3000;
        return Log("MeasureFandQ");
    }
    HRESULT Zoom() override { return Log("Zoom"); }
    HRESULT SetRange(float start, float stop, float power, float ifbw, std::int32_t points) override {
        return Log("SetRange(" + N(start) + "," + N(stop) + "," + N(power) + "," + N(ifbw) + "," +
                   std::to_string(points) + ")");
    }
    HRESULT CalculateASTM(float vc, float fc, float qc, float vs, float fs, float qs, float* er,
                          float* ei) override {
        *er = 2.5f;
        *ei = 0.25f;
        return Log("CalculateASTM(" + N(vc) + "," + N(fc) + "," + N(qc) + "," + N(vs) + "," +
                   N(fs) + "," + N(qs) + ")");
    }
    HRESULT CalculateSPDR(float thickness, float fc, float qc, float fs, float qs, const char* path,
                          float* er, float* ei) override {
        *er = 3.5f;
        *ei = 0.35f;
        return Log("CalculateSPDR(" + N(thickness) + "," + N(fc) + "," + N(qc) + "," + N(fs) +
                   "," + N(qs) + "," + path + ")");
    }
    HRESULT SelectInstrument(std::int32_t flag) override {
        return Log("SelectInstrument(" + std::to_string(flag) + ")");
    }
    HRESULT Ports() override { return Log("Ports"); }
    HRESULT OpenSetupDialog(BSTR* path) override {
        *path = velloran::com::bstrFromAnsi(setupPath);
        return Log("OpenSetupDialog");
    }
    HRESULT OpenSetupFile(BSTR path) override {
        return Log("OpenSetupFile(" + velloran::com::ansiFromBstr(path) + ")");
    }
    HRESULT SaveSetup() override { return Log("SaveSetup"); }
    HRESULT SaveData() override { return Log("SaveData"); }
    HRESULT MeasurementMethods() override {
        // The hook runs before the call is logged, so anything it adds to the same log stands
        // ahead of "MeasurementMethods".
        if (duringMeasurementMethods)
            duringMeasurementMethods();
        return Log("MeasurementMethods");
    }
    HRESULT About() override { return Log("About"); }
    HRESULT HelpTopics() override { return Log("HelpTopics"); }
    // GetStatusText and GetPorts bypass Log: they leave no entry, cannot be made to fail and do
    // not disturb the remembered failure.
    HRESULT GetStatusText(BSTR* text) override {
        *text = velloran::com::bstrFromAnsi(status);
        return velloran::com::S_OK;
    }
    HRESULT GetPorts(std::int32_t* p1, std::int32_t* p2) override {
        *p1 = port1;
        *p2 = port2;
        return velloran::com::S_OK;
    }
    HRESULT Shutdown() override { return Log("Shutdown"); }
    HRESULT GoToLocal() override { return Log("GoToLocal"); }
    // After a failed Zoom this answers "Zoom went wrong."; after a logged call that succeeded, an
    // empty string.
    HRESULT GetDescription(BSTR* text) override {
        *text = velloran::com::bstrFromAnsi(lastFailure_.empty() ? "" : lastFailure_ + " went wrong.");
        return velloran::com::S_OK;
    }

private:
    // %g keeps six significant digits, which hides float rounding: 2.45e9f is logged as
    // "2.45e+09".
    static std::string N(float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
        return b;
    }
    HRESULT Log(const std::string& call) {
        log_.push_back(call);
        // Cuts the arguments off, so `failing` holds bare names: "SetRange(1,2,...)" is looked up
        // as "SetRange". Without a parenthesis find gives npos and the whole text is the name.
        const std::string name = call.substr(0, call.find('('));
        if (failing.count(name)) {
            lastFailure_ = name;
            return velloran::com::E_FAIL;
        }
        lastFailure_.clear();
        return velloran::com::S_OK;
    }

    std::vector<std::string>& log_;
    std::string lastFailure_;
};

} // namespace cavitytest
