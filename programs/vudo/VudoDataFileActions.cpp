/*
 * Wraps each data file change in a command object and hands it to the shared command history,
 * which is what makes it undoable; nothing here changes a channel directly.
 */
#include "programs/vudo/VudoDataFileActions.h"

#include "app/channelcmd/ImportSnPCommand.h"
#include "app/channelcmd/OpenDataFileCommand.h"
#include "app/document/TamrixDoc.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"

namespace vudo {

void VudoDataFileActions::OpenDataFile(const CMyTrace& record, bool useTitle,
                                       const std::string& title, bool useSubtitle,
                                       const std::string& subtitle, const std::string& label) {
    // The flag before label is derived from it: an empty label passes false, so there is no
    // separate argument for "no label".
    GetCommandHistory().Execute(new COpenDataFileCommand(view_, doc_.channels, record, useTitle,
                                                         title, useSubtitle, subtitle,
                                                         !label.empty(), label));
}

void VudoDataFileActions::ImportSnP(const std::string& name, const CSnPData& data) {
    // Must run before the refresh below, which would otherwise show the data from before the
    // import.
    GetCommandHistory().Execute(new CImportSnPCommand(view_, doc_, name, data));
    // The imported measurement is the active trace's data now: its table shows them.
    doc_.Host().RefreshTraceData(true);
}

} // namespace vudo
