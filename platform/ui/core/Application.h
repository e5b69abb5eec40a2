#pragma once

#include "platform/ui/core/CommandTarget.h"
#include "platform/ui/core/DocTemplate.h"
#include "platform/ui/core/Document.h"
#include "platform/ui/core/Profile.h"
#include "platform/ui/core/RecentFileList.h"

#include <functional>
#include <string>

namespace velloran::ui {

// Identifiers of the standard frame commands.
enum StandardCommand : CommandId {
    kFileNew = 57600,
    kFileOpen = 57601,
    kFileClose = 57602,
    kFileSave = 57603,
    kFileSaveAs = 57604,
    kFilePrintSetup = 57606,
    kFileMruFirst = 57616,
    kFileMruLast = 57631,
    kAppAbout = 57664,
    kAppExit = 57665,
};

// The application base of a single-document program: its profile, its recent-file list and
// the standard file commands (new, open, save, save as, recent files, exit) on its one
// document. Qt-free; the Qt application (QtApplication) runs it.
class Application : public CommandTarget {
public:
    Application(DocTemplate docTemplate, Profile& profile);
    ~Application() override;

    const DocTemplate& Template() const { return template_; }
    Profile& GetProfile() { return profile_; }
    const Profile& GetProfile() const { return profile_; }
    RecentFileList& RecentFiles() { return recent_; }

    // The profile's standard settings: the recent-file list with that many entries.
    void LoadStdProfileSettings(int recentCount = 8);
    void SaveStdProfileSettings();

    void SetDocument(Document* document) { document_ = document; }
    Document* GetDocument() const { return document_; }

    // Opens path as the document's file; true when the document took it (then its path,
    // title and the recent-file list follow). A document that loads a file without making it
    // its own (a data file) returns false and changes none of them.
    bool OpenDocumentFile(const std::string& path);
    // Asks to save a modified document: Yes saves, No goes on, Cancel stops. True to go on.
    bool SaveModified();
    // Saves to path, or asks for a path when it is empty; true when saved.
    bool DoSave(const std::string& path);

    // What Exit does after the save question; the Qt application closes its main window.
    void SetQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnRecentFile(CommandId id);
    void OnUpdateRecentFile(CommandUi& ui);
    void OnAppExit();

    bool ExecuteCommand(CommandId id) override;
    UpdateResult UpdateCommand(CommandUi& ui) override;

private:
    enum class Opening {
        Opened,
        Kept,   // the document stays: the save question was cancelled or its save failed
        Failed, // the document did not take the file
    };
    Opening Open(const std::string& path);

    DocTemplate template_;
    Profile& profile_;
    RecentFileList recent_;
    Document* document_ = nullptr;
    std::function<void()> quit_;
};

} // namespace velloran::ui
