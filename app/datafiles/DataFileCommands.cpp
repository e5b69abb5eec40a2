/*
 * Routes the data-file commands to the functions that carry them out, all working on one context.
 * Both constructors settle which dialogs to use before they call Install, which gives the document
 * its reader for PRN files.
 */
#include "app/datafiles/DataFiles.h"
#include "app/document/TamrixDoc.h"

namespace datafiles {

DataFileCommands::DataFileCommands(DataFileContext context,
                                   std::unique_ptr<DataFileDialogs> dialogs)
    : ownDialogs_(std::move(dialogs)), context_(std::move(context)) {
    if (ownDialogs_)
        context_.dialogs = ownDialogs_.get();
    if (!context_.dialogs)
        context_.dialogs = &presetDialogs_;
    // Comes last because Install copies the context; dialogs set afterwards would not reach the
    // reader.
    Install(context_);
}

DataFileCommands::DataFileCommands(DataFileContext context) : context_(std::move(context)) {
    if (!context_.dialogs)
        context_.dialogs = &presetDialogs_;
    Install(context_);
}

bool DataFileCommands::ExecuteCommand(velloran::ui::CommandId id) {
    switch (id) {
    case kSaveDataFileCommand:
        SaveDataFile(context_);
        return true;
    case kSaveSParametersCommand:
        SaveSParameters(context_, snpOptions_);
        return true;
    case kImportCommand:
        ImportTouchstone(context_);
        return true;
    default:
        return false;
    }
}

velloran::ui::UpdateResult DataFileCommands::UpdateCommand(velloran::ui::CommandUi& ui) {
    const velloran::ui::CommandId id = ui.Id();
    // These are the ids ExecuteCommand handles, so a new command has to be added in both places.
    return id == kSaveDataFileCommand || id == kSaveSParametersCommand || id == kImportCommand
               ? velloran::ui::UpdateResult::CommandOnly
               : velloran::ui::UpdateResult::NoHandler;
}

void Install(DataFileContext& context) {
    // The reader keeps its own copy, but the dialogs pointer in it must stay valid as long as the
    // document may call the reader.
    DataFileContext copy = context;
    context.document->SetPrnReader([copy](CTamrixDoc&, const std::string& path) mutable {
        return ReadPrnDataFile(copy, path);
    });
}

} // namespace datafiles
