#pragma once
// "Channels...": the Channels dialog on the document's channels and the window's chart view.

class CNewView;
class CTamrixDoc;
class QWidget;

namespace vudo {

class VudoApp;

// Runs the dialog modally; the status panes follow every change it makes. Always true.
bool RunChannelsDialog(VudoApp& app);

} // namespace vudo
