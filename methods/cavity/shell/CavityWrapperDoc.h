#pragma once
// The Cavity application's one document: it owns the cavity measurement engine, registers
// itself as the running object of Cavity.Document, forwards every menu command and
// automation method to the engine and turns the requests to open a file into engine calls.
// It stores nothing itself: the ".cav" setup files are the engine's.
//
// A failed engine operation: a menu command shows the operator the engine's description and
// the application goes on; an automation method answers the failure code to its caller.

#include "methods/cavity/engine/ICavityEngine.h"
#include "methods/cavity/shell/CavityDocHost.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/Document.h"

#include <functional>
#include <string>

namespace cavity {

using EngineFactory = std::function<ICavityEngine*()>;
// The engine class {9DEA4018-...} through the module layer (IUnknown, then ICavityEngine);
// null when it cannot be created.
ICavityEngine* CreateCavityEngine();

class CCavityWrapperDoc : public velloran::ui::Document {
public:
    using HRESULT = velloran::com::HRESULT;

    // automated: the application was started for automation. store: where the ProgID of
    // Cavity.Document is looked up.
    CCavityWrapperDoc(CavityDocHost& host, bool automated, velloran::registry::Store store,
                      EngineFactory factory = CreateCavityEngine);
    ~CCavityWrapperDoc() override;

    ICavityEngine* Engine() const { return engine_; }
    bool IsRegistered() const { return registered_; }
    // The engine's status text (empty without an engine) and ports; false without an engine.
    std::string EngineStatusText() const;
    bool EnginePorts(int& port1, int& port2) const;
    // The main window goes away: the engine's Shutdown, once.
    void ShutdownEngine();
    const std::string& PendingSetupPath() const { return pending_; }
    // The last failed engine operation's description, for the operator or a client.
    const std::string& LastError() const { return lastError_; }

    // Cavity.Document's methods: S_OK, or the engine's failure.
    HRESULT ShowDialog();
    HRESULT SetRange(float start, float stop, float power, float ifbw, std::int32_t points);
    HRESULT MeasureFandQ(float& fs, float& q);
    HRESULT Zoom();
    HRESULT CalculateSPDR(float thickness, float fc, float qc, float fs, float qs,
                          const std::string& path, float& er, float& ei);
    HRESULT CalculateASTM(float vc, float fc, float qc, float vs, float fs, float qs, float& er,
                          float& ei);
    HRESULT OpenSetupFile(const std::string& file);

    bool OnOpenDocument(const std::string& path) override;
    bool OnIdle(long count) override;
    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

private:
    // Records the failure's description; true when hr succeeded.
    bool Check(HRESULT hr, const char* operation);
    // A menu command's engine call: a failure is shown to the operator.
    void Run(HRESULT hr, const char* operation);
    void OpenSetupSteps(const std::string& path);
    void OnOpenSetup();

    CavityDocHost& host_;
    bool automated_;
    ICavityEngine* engine_ = nullptr;
    bool registered_ = false;
    bool idleDone_ = false;
    bool shutDown_ = false;
    std::string pending_;
    std::string lastError_;
};

} // namespace cavity
