#include "methods/probe/channel/VexaModule.h"

#include "methods/probe/channel/VexaSwitchState.h"
#include "platform/operator/Operator.h"

#include <array>
#include <chrono>
#include <memory>
#include <thread>

namespace velloran::probe {
namespace {

class NoModules : public VexaSwitchState {
public:
    int GetNumberOfVexaModules() override { return 0; }
    int GetVexaModuleModelSerialNumbers(char*, char*, int) override { return 1; }
    int SetVexaOnePortState(int, int, int) override { return 1; }
    int SetVexaThruState(int, int, int) override { return 1; }
    void SetCancelCheck(CancelCheck) override {} // nothing here ever waits
};

VexaSwitchState*& Installed() {
    static VexaSwitchState* library = nullptr;
    return library;
}

} // namespace

VexaSwitchState& CurrentVexaLibrary() {
    static NoModules none;
    VexaSwitchState* library = Installed();
    return library ? *library : none;
}

VexaSwitchState* InstallVexaLibrary(VexaSwitchState* library) {
    VexaSwitchState* previous = Installed();
    Installed() = library;
    return previous;
}

} // namespace velloran::probe

namespace {

namespace op = velloran::op;

int& SharedCount() {
    static int count = 0;
    return count;
}

// The operator's way out of a module that does not answer: while a call of the library waits
// on a module longer than its ordinary pace, the windows are served every slice, and after a
// second the status window offers Cancel, which ends the wait. One per outermost module
// operation; the calls inside it share it.
class ModuleWait {
public:
    ModuleWait() : library_(velloran::probe::CurrentVexaLibrary()) {
        if (active != nullptr)
            return;
        active = this;
        library_.SetCancelCheck([this](int waitedMs) { return Ask(waitedMs); });
    }
    ~ModuleWait() {
        if (active != this)
            return;
        library_.SetCancelCheck({});
        active = nullptr;
    }
    ModuleWait(const ModuleWait&) = delete;
    ModuleWait& operator=(const ModuleWait&) = delete;

private:
    static constexpr int kServeAfterMs = 100;
    static constexpr int kOfferCancelAfterMs = 1000;

    bool Ask(int waitedMs) {
        if (waitedMs < kServeAfterMs)
            return false;
        if (!window_ && waitedMs >= kOfferCancelAfterMs) {
            window_ = op::Current().CreateStatusWindow(173);
            window_->SetTitle("Vexa Check");
            window_->SetText("Waiting for the Vexa module...");
            window_->SetCancelVisible(true);
            window_->Center();
            window_->Show();
        }
        op::Current().PumpMessages();
        return window_ && window_->CancelPressed();
    }

    static inline ModuleWait* active = nullptr;
    velloran::probe::VexaSwitchState& library_;
    std::unique_ptr<op::StatusWindow> window_;
};

// The module settles after a switch before anything is measured.
void SettleAfterSwitch() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace

int CVexaModule::CountModules() {
    velloran::op::WaitCursor wait;
    ModuleWait module;
    SharedCount() = velloran::probe::CurrentVexaLibrary().GetNumberOfVexaModules();
    return SharedCount();
}

int CVexaModule::ModuleCount() {
    return SharedCount();
}

std::string CVexaModule::GetModuleText(int index) {
    using velloran::probe::VexaSwitchState;
    std::array<char, VexaSwitchState::kTextSize> model{};
    std::array<char, VexaSwitchState::kTextSize> serial{};
    ModuleWait module;
    if (velloran::probe::CurrentVexaLibrary().GetVexaModuleModelSerialNumbers(
            model.data(), serial.data(), index) != 0)
        return {};
    // The library's texts end within their buffers, whatever it wrote.
    model.back() = '\0';
    serial.back() = '\0';
    return std::string("Model: ") + model.data() + ", S/N " + serial.data();
}

bool CVexaModule::IsSelected() const {
    if (m_bBuiltIn)
        return true;
    ModuleWait module;
    if (m_nSelected < 0 || m_nSelected >= SharedCount())
        return false;
    return GetModuleText(m_nSelected) == m_strModule;
}

bool CVexaModule::Select(const Chooser& choose) {
    ModuleWait module;
    const int count = SharedCount();
    if (count <= 0)
        return false;
    if (count == 1) {
        m_nSelected = 0;
        m_strModule = GetModuleText(0);
        return true;
    }
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(GetModuleText(i));
    int chosen = 0;
    if (!choose || !choose(texts, m_strModule, chosen) || chosen < 0 ||
        chosen >= static_cast<int>(texts.size()))
        return false;
    m_nSelected = chosen;
    m_strModule = texts[static_cast<std::size_t>(chosen)];
    return true;
}

bool CVexaModule::Detect(const Chooser& choose) {
    ModuleWait module;
    if (CountModules() <= 0)
        return false;
    return Select(choose);
}

bool CVexaModule::SetOnePortState(int port, int standard, const Chooser& choose) {
    ModuleWait module;
    if (!IsSelected())
        Select(choose);
    if (!IsSelected())
        return false;
    // The switch's result does not stop the sequence, unless the operator gave its wait up:
    // the module may then be in any state. A refusal is remembered for the refresh.
    const int result =
        velloran::probe::CurrentVexaLibrary().SetVexaOnePortState(port, standard, m_nSelected);
    if (result == velloran::probe::VexaSwitchState::kCancelled)
        return false;
    m_bSwitchRefused = m_bSwitchRefused || result != 0;
    SettleAfterSwitch();
    return true;
}

bool CVexaModule::SetThruState(int a, int b, const Chooser& choose) {
    ModuleWait module;
    if (!IsSelected())
        Select(choose);
    if (!IsSelected())
        return false;
    const int result = velloran::probe::CurrentVexaLibrary().SetVexaThruState(a, b, m_nSelected);
    if (result == velloran::probe::VexaSwitchState::kCancelled)
        return false;
    m_bSwitchRefused = m_bSwitchRefused || result != 0;
    SettleAfterSwitch();
    return true;
}

void CVexaModule::Forget() {
    m_nSelected = -1;
    m_strModule.clear();
    m_bBuiltIn = false;
}
