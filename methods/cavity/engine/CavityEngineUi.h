#pragma once
// What the cavity engine asks of its window side: its dialogs, file choices and a refresh of
// the window after a change. The Qt module implements it (methods/cavity/engine/ui); tests
// script it.

#include "instruments/core/InstrumentChoice.h"

#include <optional>
#include <string>

namespace cavity {

using ::InstrumentChoice;

class CavityEngineUi {
public:
    virtual ~CavityEngineUi() = default;
    // The module and address; nothing after Cancel. Preselected: the stored choice.
    virtual std::optional<InstrumentChoice> ChooseInstrument(const std::string& clsid,
                                                             const std::string& address) = 0;
    // The two ports (1 to portCount); false after Cancel.
    virtual bool AskPorts(int& port1, int& port2, int portCount) = 0;
    // A path to open or to save a file of that filter ("Cavity Setup Files(*.cav)"); empty
    // after Cancel.
    virtual std::string AskOpenPath(const std::string& filter) = 0;
    virtual std::string AskSavePath(const std::string& filter, const std::string& extension) = 0;
    virtual void ShowAbout() = 0;
    virtual void ShowNoHelp() = 0;
    // Work that takes a while starts and ends (the wait cursor).
    virtual void SetBusy(bool busy) = 0;
    // The engine's state changed: the window redraws its curve and results.
    virtual void Changed() = 0;
};

} // namespace cavity
