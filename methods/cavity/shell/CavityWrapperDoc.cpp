/*
 * Carries menu commands, automation calls and file opens to the cavity engine and keeps the text
 * of its latest failure. Operation results pass through Check, which sets or clears that text;
 * menu commands add a message box through Run, while automation methods return the code to their
 * caller. The status and port queries leave the text alone. A file opened before the engine's
 * window exists waits in pending_ for the first idle step. Without an engine, menu commands are
 * still taken but do nothing, and automation methods answer S_OK.
 */
#include "methods/cavity/shell/CavityWrapperDoc.h"

#include "methods/cavity/shell/CavityShellIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Creation.h"
#include "platform/file/RegularFile.h"
#include "platform/operator/Operator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace cavity {
namespace {

namespace com = velloran::com;
namespace op = velloran::op;
using velloran::ui::CommandId;

// Text of nothing but blanks gives an empty string. For "  a.cav" followed by a line end, the
// first kept index is 2 and the last is 6, so 6 - 2 + 1 = 5 characters remain.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The error_code overload keeps an unreadable path from throwing; it simply counts as no file.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace

ICavityEngine* CreateCavityEngine() {
    void* object = nullptr;
    if (com::CoCreateInstance(kEngineClsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IUnknown::iid,
                              &object) != com::S_OK ||
        !object)
        return nullptr;
    auto* unknown = static_cast<com::IUnknown*>(object);
    void* engine = nullptr;
    const com::HRESULT hr = unknown->QueryInterface(ICavityEngine::iid, &engine);
    // A successful QueryInterface added a reference of its own, so the creation reference is given
    // back in both cases; the caller owns the one that remains.
    unknown->Release();
    return hr == com::S_OK ? static_cast<ICavityEngine*>(engine) : nullptr;
}

// Registration comes before engine creation, and the start-up lock is released last, even when
// either of them failed, so the next instance waits until both were tried. An automated start
// selects the instrument here and only records a failure; an ordinary start leaves that to the
// first idle step.
CCavityWrapperDoc::CCavityWrapperDoc(CavityDocHost& host, bool automated,
                                     velloran::registry::Store store, EngineFactory factory)
    : Document("Cavity Setup"), host_(host), automated_(automated) {
    // The class the registry gives for the ProgID is the one served; without it the
    // document stays unregistered, silently.
    com::CLSID clsid{};
    if (com::clsidFromProgId(store, kDocumentProgId, clsid) == com::S_OK)
        registered_ = host_.RegisterActiveObject(com::toString(clsid), *this);
    engine_ = factory ? factory() : nullptr;
    if (!engine_)
        host_.PostQuit();
    else if (automated_)
        Check(engine_->SelectInstrument(1), "SelectInstrument");
    host_.ReleaseStartupLock();
}

// The registration goes first, so that no client is still offered a document whose engine has been
// released.
CCavityWrapperDoc::~CCavityWrapperDoc() {
    if (registered_)
        host_.RevokeActiveObject();
    if (engine_)
        engine_->Release();
}

// Must directly follow the operation it judges, since the engine is asked for the description of
// its failure afterwards. Success clears the previous text, so LastError speaks for the latest
// checked operation only.
bool CCavityWrapperDoc::Check(HRESULT hr, const char* operation) {
    if (com::succeeded(hr)) {
        lastError_.clear();
        return true;
    }
    std::string description;
    void* info = nullptr;
    if (engine_ && engine_->QueryInterface(IEngineErrorInfo::iid, &info) == com::S_OK && info) {
        com::BStr text;
        static_cast<IEngineErrorInfo*>(info)->GetDescription(text.put());
        static_cast<IEngineErrorInfo*>(info)->Release();
        description = text.ansi();
    }
    char code[16];
    // Used when the engine gives no description: Zoom failing with 0x80004005 reads "The cavity
    // engine's Zoom failed (0x80004005)." The code takes 10 characters and a terminator, which
    // fits the buffer.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    lastError_ = description.empty()
                     ? std::string("The cavity engine's ") + operation + " failed (" + code + ")."
                     : description;
    return false;
}

void CCavityWrapperDoc::Run(HRESULT hr, const char* operation) {
    if (!Check(hr, operation))
        op::Current().MessageBox(lastError_, kAppTitle, op::kOk | op::kIconExclamation);
}

std::string CCavityWrapperDoc::EngineStatusText() const {
    if (!engine_)
        return {};
    com::BStr text;
    if (com::failed(engine_->GetStatusText(text.put())))
        return {};
    return text.ansi();
}

// The ports are written only on success; otherwise the caller's values stay as they were.
bool CCavityWrapperDoc::EnginePorts(int& port1, int& port2) const {
    std::int32_t p1 = 0, p2 = 0;
    if (!engine_ || com::failed(engine_->GetPorts(&p1, &p2)))
        return false;
    port1 = p1;
    port2 = p2;
    return true;
}

void CCavityWrapperDoc::ShutdownEngine() {
    if (engine_ && !shutDown_) {
        // Set before the call, so a second request that arrives while the engine is shutting down
        // does nothing. The engine object itself lives on until the destructor releases it.
        shutDown_ = true;
        engine_->Shutdown();
    }
}

// A visible main window means there is nothing to do. Otherwise the frame is shown first, then the
// engine creates its window inside the view, and the size it reports becomes the view's scroll
// extent. If CreateView fails, the frame remains shown and nothing is embedded.
CCavityWrapperDoc::HRESULT CCavityWrapperDoc::ShowDialog() {
    if (host_.IsMainWindowVisible() || !engine_)
        return com::S_OK;
    host_.ShowMainFrame();
    const std::int64_t view = host_.ViewWindow();
    if (view == 0)
        return com::S_OK;
    std::int64_t window = 0;
    std::int32_t width = 0, height = 0;
    const HRESULT hr = engine_->CreateView(view, &window, &width, &height);
    if (!Check(hr, "CreateView"))
        return hr;
    host_.EmbedEngineWindow(window, width, height);
    return com::S_OK;
}

CCavityWrapperDoc::HRESULT CCavityWrapperDoc::SetRange(float start, float stop, float power,
                                                       float ifbw, std::int32_t points) {
    if (!engine_)
        return com::S_OK;
    const HRESULT hr = engine_->SetRange(start, stop, power, ifbw, points);
    return Check(hr, "SetRange") ? com::S_OK : hr;
}

// The engine writes through the caller's references. Without an engine they keep their incoming
// values, although the answer is S_OK.
CCavityWrapperDoc::HRESULT CCavityWrapperDoc::MeasureFandQ(float& fs, float& q) {
    if (!engine_)
        return com::S_OK;
    const HRESULT hr = engine_->MeasureFandQ(&fs, &q);
    return Check(hr, "MeasureFandQ") ? com::S_OK : hr;
}

CCavityWrapperDoc::HRESULT CCavityWrapperDoc::Zoom() {
    if (!engine_)
        return com::S_OK;
    const HRESULT hr = engine_->Zoom();
    return Check(hr, "Zoom") ? com::S_OK : hr;
}

CCavityWrapperDoc::HRESULT CCavityWrapperDoc::CalculateSPDR(float thickness, float fc, float qc,
                                                            float fs, float qs,
                                                            const std::string& path, float& er,
                                                            float& ei) {
    if (!engine_)
        return com::S_OK;
    const HRESULT hr = engine_->CalculateSPDR(thickness, fc, qc, fs, qs, path.c_str(), &er, &ei);
    return Check(hr, "CalculateSPDR") ? com::S_OK : hr;
}

CCavityWrapperDoc::HRESULT CCavityWrapperDoc::CalculateASTM(float vc, float fc, float qc, float vs,
                                                            float fs, float qs, float& er,
                                                            float& ei) {
    if (!engine_)
        return com::S_OK;
    const HRESULT hr = engine_->CalculateASTM(vc, fc, qc, vs, fs, qs, &er, &ei);
    return Check(hr, "CalculateASTM") ? com::S_OK : hr;
}

CCavityWrapperDoc::HRESULT CCavityWrapperDoc::OpenSetupFile(const std::string& file) {
    if (!engine_)
        return com::S_OK;
    const com::BStr copy(file);
    const HRESULT hr = engine_->OpenSetupFile(copy.get());
    return Check(hr, "OpenSetupFile") ? com::S_OK : hr;
}

bool CCavityWrapperDoc::OnOpenDocument(const std::string& path) {
    // The platform's own open: the file must open for reading; nothing is read. A named pipe
    // would hold the open for ever, and a folder is no setup.
    std::string why;
    bool missing = false;
    if (!velloran::file::isRegularFile(path, why, missing) ||
        !std::ifstream(path, std::ios::binary)) {
        // The reason is added only when there is one beyond the file being missing; a missing
        // file, or one that merely cannot be read, gets the first sentence alone.
        op::Current().MessageBox("Cannot open the file \"" + path + "\"." +
                                     (why.empty() || missing ? "" : " " + why + "."),
                                 kAppTitle, op::kOk | op::kIconExclamation);
        return false;
    }
    // The setup goes to the engine at once only when its window is up; otherwise the path is kept,
    // a later one replacing an earlier one. True means the file was accepted: an engine failure is
    // shown to the operator but does not change the answer.
    if (host_.IsMainWindowVisible() && host_.ViewWindow() != 0 && host_.HasLiveEngineWindow()) {
        OpenSetupSteps(path);
    } else {
        pending_ = path;
    }
    return true;
}

void CCavityWrapperDoc::OpenSetupSteps(const std::string& path) {
    if (engine_ && FileExists(path)) {
        const com::BStr text(path);
        Run(engine_->OpenSetupFile(text.get()), "OpenSetupFile");
    }
}

bool CCavityWrapperDoc::OnIdle(long count) {
    const bool more = Document::OnIdle(count);
    if (idleDone_)
        return more;
    // Set before the steps, because pumping messages and showing message boxes can run other
    // events, and the start-up steps must not begin twice.
    idleDone_ = true;
    // An automated start keeps its window hidden and has already selected the instrument in the
    // constructor.
    if (!automated_) {
        ShowDialog();
        op::Current().PumpMessages();
        if (engine_) {
            op::WaitCursor wait;
            Run(engine_->SelectInstrument(1), "SelectInstrument");
        }
    }
    if (!pending_.empty()) {
        // Copied and cleared before the open, so the path is used once even if a message box lets
        // other events run meanwhile.
        const std::string path = pending_;
        pending_.clear();
        OpenSetupSteps(path);
    }
    return more;
}

// Needs an engine, which ExecuteCommand has checked. The choice goes through the application's
// open rather than straight to the engine, so the recent-file list and the title follow. An empty
// or nonexistent choice ends without a message.
void CCavityWrapperDoc::OnOpenSetup() {
    com::BStr chosen;
    if (!Check(engine_->OpenSetupDialog(chosen.put()), "OpenSetupDialog")) {
        op::Current().MessageBox(lastError_, kAppTitle, op::kOk | op::kIconExclamation);
        return;
    }
    const std::string path = Trim(chosen.ansi());
    if (FileExists(path))
        host_.OpenDocumentFile(path);
}

// The first switch only decides whether the command belongs to the document; false leaves it to
// other command targets. A new command therefore needs an entry here, in the second switch and in
// UpdateCommand.
bool CCavityWrapperDoc::ExecuteCommand(CommandId id) {
    switch (id) {
    case kCmdOpenSetup:
    case kCmdSaveSetup:
    case kCmdSaveData:
    case kCmdSelectInstrument:
    case kCmdPorts:
    case kCmdGoToLocal:
    case kCmdMeasurementMethods:
    case kCmdHelpTopics:
    case kCmdAbout:
        break;
    default:
        return false;
    }
    if (!engine_)
        return true;
    switch (id) {
    case kCmdOpenSetup:
        OnOpenSetup();
        break;
    case kCmdSaveSetup:
        Run(engine_->SaveSetup(), "SaveSetup");
        break;
    case kCmdSaveData:
        Run(engine_->SaveData(), "SaveData");
        break;
    case kCmdSelectInstrument:
        Run(engine_->SelectInstrument(0), "SelectInstrument");
        break;
    case kCmdPorts:
        Run(engine_->Ports(), "Ports");
        break;
    case kCmdGoToLocal:
        Run(engine_->GoToLocal(), "GoToLocal");
        break;
    case kCmdMeasurementMethods: {
        // The frame gives up its topmost place while the engine's call runs. The result is held
        // back so that the place is restored on failure too, before any message box appears.
        host_.SetTopmost(false);
        const HRESULT hr = engine_->MeasurementMethods();
        host_.SetTopmost(true);
        Run(hr, "MeasurementMethods");
        break;
    }
    case kCmdHelpTopics:
        Run(engine_->HelpTopics(), "HelpTopics");
        break;
    case kCmdAbout:
        Run(engine_->About(), "About");
        break;
    default:
        break;
    }
    return true;
}

velloran::ui::UpdateResult CCavityWrapperDoc::UpdateCommand(velloran::ui::CommandUi& ui) {
    switch (ui.Id()) {
    case kCmdOpenSetup:
    case kCmdSaveSetup:
    case kCmdSaveData:
    case kCmdSelectInstrument:
    case kCmdPorts:
    case kCmdGoToLocal:
    case kCmdMeasurementMethods:
    case kCmdHelpTopics:
    case kCmdAbout:
        return velloran::ui::UpdateResult::CommandOnly;
    default:
        return velloran::ui::UpdateResult::NoHandler;
    }
}

} // namespace cavity
