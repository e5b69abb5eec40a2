#pragma once
// The window side of a document host that every application answers the same: main window,
// panes, chart view reset, automation's show, hide and quit, the instrument chooser. Host is
// the application's document host (a frame::FrameDocumentHost); the application derives from
// this and adds its own operations.

#include "app/frame/ui/FrameApp.h"
#include "app/frame/ui/FramePanes.h"
#include "app/instrument/ui/InstrumentChooserDialog.h"
#include "chart/view/NewView.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace frame {

template <class Host> class FrameWindowHost : public Host {
public:
    explicit FrameWindowHost(FrameApp& app) : app_(app) {}

    bool HasMainWindow() const override { return true; }
    void SetTopmost(bool on) override { app_.Frame().SetTopmost(on); }
    void RemoveMenuItem(velloran::ui::CommandId id) override { app_.Frame().RemoveMenuItem(id); }
    void RefreshTraceData(bool rebuild) override {
        if (FramePanes* panes = FramePanes::Of(app_.Frame()))
            panes->RefreshTraceData(rebuild);
    }
    void RefreshLimitTest(bool force, bool reload) override {
        if (FramePanes* panes = FramePanes::Of(app_.Frame()))
            panes->RefreshLimitTest(force, reload);
    }
    void UpdateInstrumentPane() override { app_.UpdateStatusPanes(); }
    bool HasView() const override { return true; }
    void ResetView() override { app_.View().ResetView(); }
    void BringMainWindowToTop() override { app_.Frame().raise(); }
    bool ShowMainWindow() override {
        velloran::ui::MainFrame& frame = app_.Frame();
        if (frame.isMinimized()) {
            frame.showNormal();
        } else {
            frame.showMaximized();
        }
        frame.raise();
        frame.activateWindow();
        return true;
    }
    bool HideMainWindow() override {
        app_.Frame().hide();
        return true;
    }
    void PostQuit() override {
        // After the reply of the call that asked for it has gone out.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    // Modal over the main window.
    std::optional<InstrumentChoice> ChooseInstrument(const velloran::registry::Store& store,
                                                     const std::string& clsid,
                                                     const std::string& address) override {
        return instrumentui::ChooseInstrument(&app_.Frame(), store, clsid, address);
    }

protected:
    FrameApp& app_;
};

} // namespace frame
