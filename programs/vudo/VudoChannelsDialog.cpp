#include "programs/vudo/VudoChannelsDialog.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
// clang-format off
#include "app/document/TamrixDoc.h"
#include "app/channel/ui/ChannelsDialog.h"
#include "programs/vudo/VudoApp.h"
// clang-format on

namespace vudo {

bool RunChannelsDialog(VudoApp& app) {
    CTamrixDoc& doc = app.Document();
    channelui::ChannelsDialog dialog(doc.channels, &app.View(), doc.IsOperatorMode(), &app.Frame());
    dialog.SetChannelsChangedHandler([&app] { app.UpdateStatusPanes(); });
    dialog.exec();
    return true;
}

} // namespace vudo
