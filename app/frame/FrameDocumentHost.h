#pragma once
// What a method application's document asks of its main window and chart view, whatever its
// channels are. The application's document host derives from it and adds its own. Every
// operation is answered by the application; a program without windows answers through
// NoWindowHost, so a forgotten operation does not compile.

#include "instruments/core/InstrumentChoice.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/CommandUi.h"

#include <optional>
#include <string>

namespace frame {

class FrameDocumentHost {
public:
    virtual ~FrameDocumentHost() = default;

    // Main window.
    virtual bool HasMainWindow() const = 0;
    virtual void SetTopmost(bool on) = 0;
    virtual void RemoveMenuItem(velloran::ui::CommandId id) = 0;
    // The trace-data pane (WM_USER+4) and the limit-test pane (WM_USER+5) refreshes.
    virtual void RefreshTraceData(bool rebuild) = 0;
    virtual void RefreshLimitTest(bool force, bool reload) = 0;
    virtual void UpdateInstrumentPane() = 0;

    // Chart view; false when the document has no view.
    virtual bool HasView() const = 0;
    virtual void ResetView() = 0; // one default chart, empty data managers

    // Back on top after the analyzer took the focus.
    virtual void BringMainWindowToTop() = 0;
    // What automation asks of the window side; false when there is no window to show or hide.
    // Shows the main window (restored when minimised, else maximised) in front.
    virtual bool ShowMainWindow() = 0;
    virtual bool HideMainWindow() = 0;
    // Ends the message loop with exit code 0 without asking to save.
    virtual void PostQuit() = 0;

    // The operator's analyzer among the modules registered in store, the module clsid and the
    // address preselected; nothing when none was chosen.
    virtual std::optional<InstrumentChoice> ChooseInstrument(const velloran::registry::Store& store,
                                                             const std::string& clsid,
                                                             const std::string& address) = 0;
};

// The host of a document without windows: the frame's operations do nothing. An application's
// own host without windows derives from NoWindowHost<its host> and adds only its own.
template <class Host = FrameDocumentHost>
class NoWindowHost : public Host {
public:
    bool HasMainWindow() const override { return false; }
    void SetTopmost(bool) override {}
    void RemoveMenuItem(velloran::ui::CommandId) override {}
    void RefreshTraceData(bool) override {}
    void RefreshLimitTest(bool, bool) override {}
    void UpdateInstrumentPane() override {}
    bool HasView() const override { return false; }
    void ResetView() override {}
    void BringMainWindowToTop() override {}
    bool ShowMainWindow() override { return false; }
    bool HideMainWindow() override { return false; }
    // Without a message loop of its own the program ends when its work does.
    void PostQuit() override {}
    // Nobody to choose one: the document stays without an analyzer.
    std::optional<InstrumentChoice> ChooseInstrument(const velloran::registry::Store&,
                                                     const std::string&,
                                                     const std::string&) override {
        return std::nullopt;
    }
};
using NoFrameDocumentHost = NoWindowHost<>;

} // namespace frame
