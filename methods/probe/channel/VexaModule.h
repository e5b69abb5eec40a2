#pragma once
// The calibration module chosen for one probe channel, and the only caller of the switch-state
// library. Held in memory only, never saved. The module count is shared by the application:
// the result of the last count.

#include <functional>
#include <string>
#include <vector>

namespace velloran::probe {
class VexaSwitchState;
}

class CVexaModule {
public:
    // Chooses among several module texts (module order), current preselected: true with the
    // chosen position after OK, false after Cancel.
    using Chooser = std::function<bool(const std::vector<std::string>& texts,
                                       const std::string& current, int& chosen)>;

    // The modules counted now (the shared count takes it).
    static int CountModules();
    static int ModuleCount();
    // "Model: %s, S/N %s" of module index, empty when the library cannot name it.
    static std::string GetModuleText(int index);

    // The built-in module, or the chosen index still holding the module of the stored text.
    bool IsSelected() const;
    // One module is taken at once; several go to choose (Cancel keeps the old choice).
    bool Select(const Chooser& choose);
    // Counts the modules, then selects one when there are any.
    bool Detect(const Chooser& choose);
    // Selects first when none is; switches the selected module and pauses 100 ms. False
    // when none is selected, or when the operator cancelled the wait for the switch.
    bool SetOnePortState(int port, int standard, const Chooser& choose);
    bool SetThruState(int a, int b, const Chooser& choose);
    void Forget();
    // Whether a switch the library refused (or could not confirm) came since the last reset:
    // a refresh must not take the readings of a module that did not switch.
    bool SwitchRefused() const { return m_bSwitchRefused; }
    void ResetSwitchRefused() { m_bSwitchRefused = false; }

    int m_nSelected = -1;    // index among the modules the library counts; -1 none
    std::string m_strModule; // "Model: %s, S/N %s" of the chosen module
    bool m_bBuiltIn = false; // the analyzer has a module built in

private:
    bool m_bSwitchRefused = false;
};
