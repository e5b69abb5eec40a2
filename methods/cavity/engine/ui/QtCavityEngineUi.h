#pragma once
// The engine's dialogs on Qt: the instrument chooser (the registered "Network analyzer"
// modules and the analyzer's VISA address), the ports, file choices that open where the last
// file went, the about box, the wait cursor, and the refresh of the engine's window.

#include "methods/cavity/engine/CavityEngineUi.h"
#include "platform/registry/Store.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace cavity {

class QtCavityEngineUi : public CavityEngineUi {
public:
    explicit QtCavityEngineUi(velloran::registry::Store store) : store_(std::move(store)) {}

    // The window dialogs open over, and what Changed() refreshes.
    void SetWindow(QWidget* window, std::function<void()> refresh);

    std::optional<InstrumentChoice> ChooseInstrument(const std::string& clsid,
                                                     const std::string& address) override;
    bool AskPorts(int& port1, int& port2, int portCount) override;
    std::string AskOpenPath(const std::string& filter) override;
    std::string AskSavePath(const std::string& filter, const std::string& extension) override;
    void ShowAbout() override;
    void ShowNoHelp() override;
    void SetBusy(bool busy) override;
    void Changed() override;

    // Tells the operator why an operation of the window's own controls failed. A message box
    // of this module's own: the application's operator seam is not this library's.
    void ShowFailure(const std::string& why);

    // Where the engine keeps the folder its file choosers open in ("Last Folder").
    static constexpr const char* kEngineKey = "Software\\Corvane\\Velloran\\Cavity Engine";
    static constexpr const char* kLastFolder = "Last Folder";
    // The folder of the last file chosen, empty before the first.
    std::string LastFolder() const;

private:
    std::string AskPath(bool open, const std::string& filter, const std::string& extension);

    velloran::registry::Store store_;
    QPointer<QWidget> window_;
    std::function<void()> refresh_;
};

} // namespace cavity
