/*
 * Exposes the measurement core as a reference-counted COM-style object. Most calls go to core_,
 * whose EngineResult Answer() turns into an HRESULT; the text of a failure stays in lastError_
 * until a later call replaces or clears it, and GetDescription hands it out. CreateView makes the
 * window on first use, on the same core_ and ui_ as the calls, so both work on one state. Results
 * are computed in double and narrowed to the float outputs only on success.
 */
#include "methods/cavity/module/CavityEngine.h"

#include "platform/operator/CallOperator.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/ProgramFolder.h"
#include "platform/process/SuitePrograms.h"

#include <QApplication>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

using namespace velloran::com;

namespace cavity {
namespace {

// The operations by name, DISPID = slot - 6.
constexpr std::array<std::string_view, 19> kNames = {
    "CreateView",      "MeasureFandQ",  "Zoom",         "SetRange",      "CalculateASTM",
    "CalculateSPDR",   "SelectInstrument", "Ports",     "OpenSetupDialog", "OpenSetupFile",
    "SaveSetup",       "SaveData",      "MeasurementMethods", "About",    "HelpTopics",
    "GetStatusText",   "GetPorts",      "Shutdown",     "GoToLocal"};

// Compares without regard to case, so "getports" finds "GetPorts". The casts to unsigned char are
// needed because std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

constexpr const char* kAppTitle = "Resonant Cavity Method";

} // namespace

// ui_ is declared before core_ in the class, so it is already built when core_ receives it, and it
// is destroyed after core_. Keep that order of members.
CCavityEngine::CCavityEngine()
    : ui_(velloran::registry::Store::user()), core_(velloran::registry::Store::user(), ui_) {}

// The window was given core_ and ui_, so it must go here, before the members are destroyed. If its
// parent has deleted it already, the QPointer is null and the delete does nothing.
CCavityEngine::~CCavityEngine() {
    core_.Shutdown();
    delete window_.data();
}

HRESULT CCavityEngine::Create(const IID& iid, void** object) {
    return createObject<CCavityEngine>(iid, object);
}

HRESULT CCavityEngine::QueryInterface(const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    // There are two interface bases, each with its own IUnknown part. IUnknown is answered through
    // ICavityEngine each time, so a caller that compares IUnknown pointers sees one object.
    if (iid == IUnknown::iid || iid == IDispatch::iid || iid == ICavityEngine::iid) {
        *object = static_cast<ICavityEngine*>(this);
    } else if (iid == IEngineErrorInfo::iid) {
        *object = static_cast<IEngineErrorInfo*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

std::uint32_t CCavityEngine::AddRef() {
    return refs_.add();
}

std::uint32_t CCavityEngine::Release() {
    // The count is kept in a local because no member may be touched after delete this.
    const std::uint32_t left = refs_.release();
    if (left == 0)
        delete this;
    return left;
}

HRESULT CCavityEngine::GetTypeInfoCount(std::uint32_t* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CCavityEngine::GetTypeInfo(std::uint32_t, std::uint32_t, void** typeInfo) {
    if (typeInfo)
        *typeInfo = nullptr;
    return E_NOTIMPL;
}

// An id is the position in kNames plus one, so the order of that table is part of the interface.
// Unknown names do not stop the loop: "Zoom" and "Nope" together give 3 and -1, with
// DISP_E_UNKNOWNNAME as the answer. A null name counts as unknown.
HRESULT CCavityEngine::GetIDsOfNames(const IID&, const char* const* names, std::uint32_t count,
                                     std::uint32_t, std::int32_t* dispIds) {
    if (!names || !dispIds)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (std::uint32_t i = 0; i < count; ++i) {
        dispIds[i] = -1;
        for (std::size_t k = 0; k < kNames.size(); ++k)
            if (names[i] && SameName(names[i], kNames[k]))
                dispIds[i] = static_cast<std::int32_t>(k + 1);
        if (dispIds[i] < 0)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Ids 1 to 19 exist but can't be called this way and answer E_NOTIMPL; 0 or 20 answers
// DISP_E_MEMBERNOTFOUND.
HRESULT CCavityEngine::Invoke(std::int32_t dispId, const IID&, std::uint32_t, std::uint16_t, void*,
                              void*, void*, std::uint32_t*) {
    // Late-bound arguments have no carrier in this object model: callers use the table.
    if (dispId < 1 || dispId > static_cast<std::int32_t>(kNames.size()))
        return DISP_E_MEMBERNOTFOUND;
    return E_NOTIMPL;
}

// Success clears the stored text, so a description read afterwards is never left over from an
// earlier failure.
HRESULT CCavityEngine::Answer(const EngineResult& result) {
    if (result.ok) {
        lastError_.clear();
        return S_OK;
    }
    return Fail(result.invalidArgument ? E_INVALIDARG : E_FAIL, result.error);
}

// Returns the code it was given, so that a method can store its reason and leave in one statement.
HRESULT CCavityEngine::Fail(HRESULT code, std::string why) {
    lastError_ = std::move(why);
    return code;
}

void CCavityEngine::NoteCaution() const {
    // What the window shows beside the result goes with the answer of a call from another
    // process, whose caller sees no window.
    if (!core_.Results().caution.empty())
        velloran::op::NoteForCall(core_.Results().caution);
}

// The parent is a QWidget pointer carried as an integer, so it has meaning only inside this
// process; 0 makes a top-level window. Later calls keep the same window and move it if the parent
// differs.
HRESULT CCavityEngine::CreateView(std::int64_t parent, std::int64_t* window, std::int32_t* width,
                                  std::int32_t* height) {
    if (!window || !width || !height)
        return Fail(E_POINTER, "CreateView needs its three results.");
    auto* parentWidget = reinterpret_cast<QWidget*>(static_cast<std::intptr_t>(parent));
    if (!window_) {
        window_ = new CavityEngineWindow(core_, ui_, parentWidget);
        // The callback holds this, and lives in ui_, a member of the same object. It tests window_
        // on its own, since the parent may have deleted the window in between.
        ui_.SetWindow(window_, [this] {
            if (window_)
                window_->Refresh();
        });
    } else if (window_->parentWidget() != parentWidget) {
        window_->setParent(parentWidget);
    }
    // Needed after a move too: QWidget::setParent hides the widget.
    window_->show();
    *window = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window_.data()));
    *width = CavityEngineWindow::kWidth;
    *height = CavityEngineWindow::kHeight;
    lastError_.clear();
    return S_OK;
}

HRESULT CCavityEngine::MeasureFandQ(float* fs, float* q) {
    if (!fs || !q)
        return Fail(E_POINTER, "MeasureFandQ needs its two results.");
    double f = 0, quality = 0;
    const HRESULT hr = Answer(core_.MeasureFandQ(f, quality));
    // On failure the caller's two outputs stay untouched.
    if (succeeded(hr)) {
        *fs = static_cast<float>(f);
        *q = static_cast<float>(quality);
    }
    return hr;
}

HRESULT CCavityEngine::Zoom() {
    return Answer(core_.Zoom());
}

HRESULT CCavityEngine::SetRange(float start, float stop, float power, float ifbw,
                                std::int32_t points) {
    return Answer(core_.SetRange(start, stop, power, ifbw, points));
}

HRESULT CCavityEngine::CalculateASTM(float vc, float fc, float qc, float vs, float fs, float qs,
                                     float* er, float* ei) {
    if (!er || !ei)
        return Fail(E_POINTER, "CalculateASTM needs its two results.");
    double r = 0, i = 0;
    const HRESULT hr = Answer(core_.CalculateASTM(vc, fc, qc, vs, fs, qs, r, i));
    if (succeeded(hr)) {
        *er = static_cast<float>(r);
        *ei = static_cast<float>(i);
        // Only a successful calculation passes on a caution; a failed one is explained by
        // lastError_.
        NoteCaution();
    }
    return hr;
}

HRESULT CCavityEngine::CalculateSPDR(float thickness, float fc, float qc, float fs, float qs,
                                     const char* path, float* er, float* ei) {
    if (!er || !ei)
        return Fail(E_POINTER, "CalculateSPDR needs its two results.");
    // A null or empty path is turned down here, so core_ is never called with one.
    if (!path || !*path)
        return Fail(E_INVALIDARG, "CalculateSPDR needs the path of the resonator file.");
    double r = 0, i = 0;
    const HRESULT hr = Answer(core_.CalculateSPDR(thickness, fc, qc, fs, qs, path, r, i));
    if (succeeded(hr)) {
        *er = static_cast<float>(r);
        *ei = static_cast<float>(i);
        NoteCaution();
    }
    return hr;
}

HRESULT CCavityEngine::SelectInstrument(std::int32_t flag) {
    return Answer(core_.SelectInstrument(flag));
}

HRESULT CCavityEngine::Ports() {
    return Answer(core_.Ports());
}

// Answers S_OK whatever core_ returns, so the outcome is in the string alone. By COM convention
// the caller frees the BSTR.
HRESULT CCavityEngine::OpenSetupDialog(BSTR* path) {
    if (!path)
        return Fail(E_POINTER, "OpenSetupDialog needs its result.");
    *path = bstrFromAnsi(core_.OpenSetupDialog());
    lastError_.clear();
    return S_OK;
}

HRESULT CCavityEngine::OpenSetupFile(BSTR path) {
    return Answer(core_.OpenSetupFile(ansiFromBstr(path)));
}

HRESULT CCavityEngine::SaveSetup() {
    return Answer(core_.SaveSetup());
}

HRESULT CCavityEngine::SaveData() {
    return Answer(core_.SaveData());
}

// Runs the suite launcher and blocks until it exits. The variables are set before Start so that
// the child inherits them, and they stay set in this process afterwards. Exit code 1 closes the
// application; after another code it carries on, and the call still answers S_OK.
HRESULT CCavityEngine::MeasurementMethods() {
    // The launcher leaves this method out of its list and does not start its remembered one.
    setenv("TamrixOptionRunning", kAppTitle, 1);
    setenv("TamrixIgnoreDefault", "YES", 1);
    const std::string launcher =
        velloran::process::SuiteLauncherPath(velloran::process::ProgramFolder());
    const velloran::process::Started started = velloran::process::Start(launcher, {});
    if (!started.ok())
        return Fail(E_FAIL, "The suite launcher (" + launcher + ") could not be started.");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int code = velloran::process::WaitForExit(started.pid);
    QApplication::restoreOverrideCursor();
    if (code == 1) {
        // Another method was started: the application closes, its main window first. Posted,
        // since the shell puts its window back on top once this call has returned.
        const QPointer<QWidget> main = window_ ? window_->window() : nullptr;
        // The lambda captures the main window as a QPointer, and not this, because the engine
        // object may be gone by the time the event loop runs it. exit(0) follows whether or not
        // there was a window to close.
        QMetaObject::invokeMethod(
            qApp,
            [main] {
                if (main)
                    main->close();
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
    lastError_.clear();
    return S_OK;
}

HRESULT CCavityEngine::About() {
    ui_.ShowAbout();
    lastError_.clear();
    return S_OK;
}

HRESULT CCavityEngine::HelpTopics() {
    ui_.ShowNoHelp();
    lastError_.clear();
    return S_OK;
}

// Leaves lastError_ alone on success, so asking for the status does not wipe out the reason of an
// earlier failure.
HRESULT CCavityEngine::GetStatusText(BSTR* text) {
    if (!text)
        return Fail(E_POINTER, "GetStatusText needs its result.");
    *text = bstrFromAnsi(core_.StatusText());
    return S_OK;
}

HRESULT CCavityEngine::GetPorts(std::int32_t* port1, std::int32_t* port2) {
    if (!port1 || !port2)
        return Fail(E_POINTER, "GetPorts needs its two results.");
    // 1 and 2 are what the caller gets if core_ leaves them unchanged.
    int p1 = 1, p2 = 2;
    core_.GetPorts(p1, p2);
    *port1 = p1;
    *port2 = p2;
    return S_OK;
}

// The destructor shuts core_ down as well, so core_ may see Shutdown twice and has to tolerate it.
HRESULT CCavityEngine::Shutdown() {
    core_.Shutdown();
    lastError_.clear();
    return S_OK;
}

HRESULT CCavityEngine::GoToLocal() {
    return Answer(core_.GoToLocal());
}

// A null pointer is answered without Fail(), which would overwrite the very text being asked for.
HRESULT CCavityEngine::GetDescription(BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = bstrFromAnsi(lastError_);
    return S_OK;
}

} // namespace cavity
