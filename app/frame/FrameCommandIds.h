#pragma once
// The commands the frame itself serves, by the numbers of the application that shows it: the
// same number means a different command in another method application, so each application
// hands the frame its own.

#include "platform/ui/core/CommandUi.h"

namespace frame {

using velloran::ui::CommandId;

struct FrameCommandIds {
    // The main window's panes and windows.
    CommandId traceDataPane = 0;
    CommandId limitTestPane = 0;
    CommandId measurements = 0;        // the chart menu's entry
    CommandId measurementsContext = 0; // the context menu's entry
    CommandId about = 0;
    // What reaches outside the application.
    CommandId checkForUpdates = 0;
    CommandId measurementMethods = 0;
    // The View menu's bars and the File menu's printing.
    CommandId toolBar = 0;
    CommandId statusBar = 0;
    CommandId print = 0;
    CommandId printPreview = 0;
    CommandId printSetup = 0;
    // The manual: the platform's "Help Topics" and F1, which every application keeps.
    CommandId helpTopics = 57667;
    CommandId help = 57670;
};

// The document framework's commands (File and Preferences).
struct FrameDocumentCommandIds {
    CommandId openDataFile = 0;
    CommandId saveAsDefault = 0;
    CommandId resetDefault = 0;
    CommandId alwaysOnTop = 0;
    CommandId operatorMode = 0;
    CommandId administrator = 0;
};

} // namespace frame
