#pragma once
// The document framework of the method applications: the setup file's open and save through
// the archive the setup-file module installs, the default setup below the documents folder,
// the preferences every application keeps (always on top, operator or administrator), the
// data file a PRN reader loads, and the first idle step once per process. An application's
// document derives from CFrameDocumentOf with its channel manager and adds its own commands
// in front of these.
//
// Qt-free: the main window is reached through a FrameDocumentHost, the operator through the
// operator seam, the profile through velloran::ui::Profile.

#include "app/frame/FrameCommandIds.h"
#include "app/frame/FrameDocumentHost.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/CommandTarget.h"
#include "platform/ui/core/Document.h"
#include "platform/ui/core/Profile.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace frame {

class CFrameDocument : public velloran::ui::Document {
public:
    static constexpr const char* kPreferences = "Preferences";

    // profile: the application profile; store: the settings store with the shared
    // "Instrument" key. Neither is owned. defaultSetupFile names the default setup below the
    // documents folder.
    CFrameDocument(velloran::ui::Profile& profile, velloran::registry::Store store,
                   std::string defaultSetupFile, const FrameDocumentCommandIds& commands);
    ~CFrameDocument() override;

    bool showLoadMessages = true;
    bool setupLoaded = false;
    bool alwaysOnTop = false;

    velloran::ui::Profile& GetProfile() const { return profile_; }
    const velloran::registry::Store& InstrumentStore() const { return store_; }
    // The documents folder the default setup lives under; empty: $HOME/Documents.
    void SetDocumentsFolder(std::filesystem::path folder) { documentsFolder_ = std::move(folder); }

    // ---- Default setup ------------------------------------------------------------------
    // "<documents>/Corvane Velloran/Data and Setup/<default setup file>", creating the
    // folders; the file name alone when no documents folder is known.
    std::filesystem::path DefaultSetupPath() const;
    // Loads the default setup; a missing or unreadable one resets the document.
    void LoadDefaultSetup();
    // A new setup of the application's own.
    virtual void ResetDocument() = 0;

    // ---- Framework hooks ----------------------------------------------------------------
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    bool OnIdle(long count) override;
    // The application's first idle step, once per process.
    virtual void RunFirstIdleStep() = 0;
    bool ReadPrnDataFile(const std::string& path);
    // A data file (.prn) opens into a channel and never becomes the document's file.
    static bool IsDataFileName(const std::string& path);
    // How many opens read a data file into a channel (OnOpenDocument then answers false: the
    // document's file is unchanged); a caller compares the count before and after its open.
    int DataFilesTaken() const { return dataFilesTaken_; }
    bool IsOperatorMode() const;
    // The setup file Open is reading while it runs; empty otherwise (the default setup).
    const std::string& OpeningFile() const { return openingFile_; }

    // ---- Commands ---------------------------------------------------------------------
    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

    void OnOpenDataFile();
    void OnSaveAsDefault();
    void OnResetDefault();
    void OnAlwaysOnTop();
    void OnOperator();
    void OnAdministrator();
    void OnUpdateOperatorLocked(velloran::ui::CommandUi& ui);
    void OnUpdateAlwaysOnTop(velloran::ui::CommandUi& ui);
    void OnUpdateOperator(velloran::ui::CommandUi& ui);
    void OnUpdateAdministrator(velloran::ui::CommandUi& ui);

protected:
    // The setup archive's reader and writer; the reader throws on a file it cannot read.
    struct ArchiveIo {
        std::function<void(std::istream&)> load;
        std::function<void(std::ostream&)> save;
    };
    void SetArchiveIo(ArchiveIo io) { archiveIo_ = std::move(io); }
    // Save and Save As (false when not written, reported), and what the operator is told
    // about an error that ended Open.
    struct FileHooks {
        std::function<bool(const std::string&)> saveFile;
        std::function<void(std::exception_ptr)> report;
    };
    void SetFileHooks(FileHooks hooks) { fileHooks_ = std::move(hooks); }
    void SetPrnFileReader(std::function<bool(const std::string&)> reader) {
        prnReader_ = std::move(reader);
    }
    // The window side; null: none.
    void SetWindowHost(FrameDocumentHost* host) { windowHost_ = host ? host : &noWindowHost_; }
    FrameDocumentHost& WindowHost() const { return *windowHost_; }
    void SetTopmost(bool on);

    velloran::ui::Profile& profile_;
    velloran::registry::Store store_;

private:
    std::string defaultSetupFile_;
    velloran::ui::CommandMap<CFrameDocument> map_;
    NoFrameDocumentHost noWindowHost_;
    FrameDocumentHost* windowHost_ = &noWindowHost_;
    ArchiveIo archiveIo_;
    FileHooks fileHooks_;
    std::function<bool(const std::string&)> prnReader_;
    std::filesystem::path documentsFolder_;
    std::string openingFile_;
    int dataFilesTaken_ = 0;
};

// The framework with the application's channel manager (a CChannelMgrOf of its channel
// class); owner is the document as the manager's channels know it.
template <class Manager> class CFrameDocumentOf : public CFrameDocument {
public:
    Manager channels;

protected:
    CFrameDocumentOf(typename Manager::Document* owner, velloran::ui::Profile& profile,
                     velloran::registry::Store store, std::string defaultSetupFile,
                     const FrameDocumentCommandIds& commands)
        : CFrameDocument(profile, std::move(store), std::move(defaultSetupFile), commands),
          channels(owner) {}
};

} // namespace frame
