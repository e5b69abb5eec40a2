/*
 * Maps the File and Preferences commands to the document's handlers and runs the opening and
 * saving of setups. The actual reading and writing is done by installed callbacks, each tested
 * before use, so a document without one declines instead of throwing. The default setup has its
 * own way in and out, apart from OnOpenDocument and OnSaveDocument, and leaves openingFile_ empty.
 * Operator mode is read from the profile at each query, whereas always on top is held in a member
 * and also written to the profile.
 */
#include "app/frame/FrameDocument.h"

#include "model/command/CommandHistory.h"
#include "platform/file/AtomicFile.h"
#include "platform/file/RegularFile.h"
#include "platform/operator/Operator.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/FileDialog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace frame {

namespace {
namespace op = velloran::op;
using velloran::ui::CommandUi;
using D = CFrameDocument;
} // namespace

CFrameDocument::CFrameDocument(velloran::ui::Profile& profile, velloran::registry::Store store,
                               std::string defaultSetupFile,
                               const FrameDocumentCommandIds& commands)
    : velloran::ui::Document("Untitled"), profile_(profile), store_(std::move(store)),
      defaultSetupFile_(std::move(defaultSetupFile)),
      map_{
          velloran::ui::OnCommand(commands.openDataFile, &D::OnOpenDataFile),
          velloran::ui::OnCommand(commands.saveAsDefault, &D::OnSaveAsDefault),
          velloran::ui::OnCommand(commands.resetDefault, &D::OnResetDefault),
          velloran::ui::OnCommand(commands.alwaysOnTop, &D::OnAlwaysOnTop, &D::OnUpdateAlwaysOnTop),
          velloran::ui::OnCommand(commands.operatorMode, &D::OnOperator, &D::OnUpdateOperator),
          velloran::ui::OnCommand(commands.administrator, &D::OnAdministrator,
                                  &D::OnUpdateAdministrator),
      } {}

CFrameDocument::~CFrameDocument() = default;

bool CFrameDocument::IsOperatorMode() const {
    // Without an entry the mode is administrator; only exactly 1 means operator.
    return profile_.GetInt(kPreferences, "OperatorMode", 0) == 1;
}

void CFrameDocument::SetTopmost(bool on) {
    // windowHost_ is never null, because SetWindowHost puts the built-in host in place of null.
    if (windowHost_->HasMainWindow()) {
        windowHost_->SetTopmost(on);
    }
}

// ---- Default setup --------------------------------------------------------------------

std::filesystem::path CFrameDocument::DefaultSetupPath() const {
    std::filesystem::path documents = documentsFolder_;
    // A folder that was set wins over $HOME; an unset or empty HOME leaves the path empty.
    if (documents.empty()) {
        if (const char* home = std::getenv("HOME"); home && *home) {
            documents = std::filesystem::path(home) / "Documents";
        }
    }
    if (documents.empty()) {
        // A relative name, which is then resolved against the current directory.
        return defaultSetupFile_;
    }
    const std::filesystem::path folder = documents /
                                         (std::string(velloran::registry::kCompanyName) + " " +
                                          std::string(velloran::registry::kSuiteName)) /
                                         "Data and Setup";
    std::error_code ignored;
    // A failure is not reported here; it shows when the file is opened or written.
    std::filesystem::create_directories(folder, ignored);
    return folder / defaultSetupFile_;
}

void CFrameDocument::LoadDefaultSetup() {
    const std::filesystem::path path = DefaultSetupPath();
    std::string why;
    bool missing = false;
    // A named pipe in its place would hold the start for ever.
    std::ifstream file;
    if (velloran::file::isRegularFile(path, why, missing)) {
        file.open(path, std::ios::binary);
    }
    // Also taken when the path was no regular file, since the stream was then never opened.
    if (!file.is_open() || !file) {
        setupLoaded = false;
    } else if (!archiveIo_.load) {
        setupLoaded = false; // nothing here reads setup archives
    } else {
        try {
            archiveIo_.load(file);
            setupLoaded = showLoadMessages;
        } catch (...) {
            // A reader that threw midway may have left part of a setup in the document; the reset
            // below replaces it.
            setupLoaded = false;
        }
    }
    if (!setupLoaded) {
        ResetDocument();
    }
}

void CFrameDocument::OnSaveAsDefault() {
    const std::filesystem::path path = DefaultSetupPath();
    if (!archiveIo_.save) {
        return; // nothing here writes setup archives
    }
    // The archive is made in memory and then replaces the old file whole, so a failed save
    // keeps the old defaults.
    std::ostringstream archive(std::ios::binary);
    std::string error;
    try {
        archiveIo_.save(archive);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error.";
    }
    // Writes only a complete archive: an exception above has filled error, and the old file stays
    // untouched.
    if (error.empty()) {
        const velloran::file::WriteResult written =
            velloran::file::writeFileAtomically(path, archive.view());
        // A failure after the new file took the old one's place still counts as saved, because the
        // new defaults are there.
        if (!written.ok() && !written.replaced) {
            // Matches the start of the writer's message, so rewording "cannot create" there would
            // send this case to the general message below.
            if (written.what.rfind("cannot create", 0) == 0) {
                op::Current().MessageBox("Could not open default file.", "Save defaults",
                                         op::kOk | op::kIconStop);
                return;
            }
            error = velloran::file::describeFailure(path, written);
        }
    }
    if (!error.empty()) {
        op::Current().MessageBox("Could not save defaults.\r\n\r\nAdditional information: \r\n" +
                                     error,
                                 "Save defaults", op::kOk | op::kIconStop);
    }
}

void CFrameDocument::OnResetDefault() {
    LoadDefaultSetup();
}

// ---- Framework hooks ------------------------------------------------------------------

bool CFrameDocument::ReadPrnDataFile(const std::string& path) {
    return prnReader_ ? prnReader_(path) : false;
}

bool CFrameDocument::IsDataFileName(const std::string& path) {
    // The file's own extension decides, not a folder's name on its way.
    const std::string extension = std::filesystem::path(path).extension().string();
    // "/a.prn/setup" has no extension and is no data file. Only these two spellings count, so
    // "x.Prn" is opened as a setup.
    return extension == ".prn" || extension == ".PRN";
}

bool CFrameDocument::OnOpenDocument(const std::string& path) {
    if (IsDataFileName(path)) {
        if (ReadPrnDataFile(path)) {
            // A data file answers false whether it was read or not; this count is what tells the
            // two apart.
            ++dataFilesTaken_;
        }
        return false; // a data file never becomes the document's file
    }
    // A named pipe or a device is refused before it is opened: opening one blocks for ever.
    std::string why;
    bool missing = false;
    if (!velloran::file::isRegularFile(path, why, missing)) {
        if (fileHooks_.report) {
            // Wrapped as an exception, so the hook receives these refusals in the same form as an
            // error thrown by the reader.
            fileHooks_.report(std::make_exception_ptr(std::runtime_error(why)));
        }
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (fileHooks_.report) {
            fileHooks_.report(
                std::make_exception_ptr(std::runtime_error(path + ": " + std::strerror(errno))));
        }
        return false;
    }
    if (!archiveIo_.load) {
        return false;
    }
    // Set before the load, so that code running within it can ask OpeningFile. Both ways out must
    // clear it, or a later load of the default setup would seem to come from this file.
    openingFile_ = path;
    try {
        archiveIo_.load(file);
    } catch (...) {
        if (fileHooks_.report) {
            // Runs before the name is cleared, so the hook can still ask which file failed.
            fileHooks_.report(std::current_exception());
        }
        openingFile_.clear();
        return false;
    }
    openingFile_.clear();
    // Comes after the load, so changes marked while reading do not leave a freshly opened setup
    // modified.
    SetModifiedFlag(false);
    return true;
}

bool CFrameDocument::OnSaveDocument(const std::string& path) {
    // On failure the modified flag stays as it was, so unsaved changes still count as unsaved.
    if (!fileHooks_.saveFile || !fileHooks_.saveFile(path)) {
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CFrameDocument::OnIdle(long) {
    static bool done = false; // once per process
    if (!done) {
        // Set before the step runs: if the step itself leads to another idle call, it is not
        // started twice. Being static, the flag is shared by all documents of the process.
        done = true;
        RunFirstIdleStep();
    }
    return false;
}

// ---- Commands ---------------------------------------------------------------------------

bool CFrameDocument::ExecuteCommand(velloran::ui::CommandId id) {
    // 0 is the default of an id the application did not set, and several rows of the map may carry
    // it, so it must not reach the map.
    return id != 0 && map_.Execute(*this, id);
}

velloran::ui::UpdateResult CFrameDocument::UpdateCommand(CommandUi& ui) {
    return ui.Id() == 0 ? velloran::ui::UpdateResult::NoHandler : map_.Update(*this, ui);
}

void CFrameDocument::OnOpenDataFile() {
    velloran::ui::FileRequest request;
    request.open = true;
    request.defaultExt = "prn";
    request.filter = "PRN Files (*.prn)|*.prn|All Files (*.*)|*.*||";
    // Nothing happens when no file is chosen. The file goes straight to the reader, so its
    // extension is not tested and dataFilesTaken_ does not change.
    if (const auto path = velloran::ui::CurrentFileChooser().Choose(request)) {
        ReadPrnDataFile(*path);
    }
}

void CFrameDocument::OnAlwaysOnTop() {
    alwaysOnTop = !alwaysOnTop;
    // Stored before the window is touched, so the choice is kept even without a main window.
    profile_.WriteInt(kPreferences, "AlwaysOnTop", alwaysOnTop ? 1 : 0);
    SetTopmost(alwaysOnTop);
}

void CFrameDocument::OnOperator() {
    // Written before the views are updated, because IsOperatorMode reads the profile and a view
    // asking during the update must get the new mode.
    profile_.WriteInt(kPreferences, "OperatorMode", 1);
    UpdateAllViews(nullptr); // the Define Measurement sheet follows the mode
}

void CFrameDocument::OnAdministrator() {
    profile_.WriteInt(kPreferences, "OperatorMode", 0);
    UpdateAllViews(nullptr);
}

void CFrameDocument::OnUpdateOperatorLocked(CommandUi& ui) {
    ui.Enable(!IsOperatorMode());
}

void CFrameDocument::OnUpdateAlwaysOnTop(CommandUi& ui) {
    ui.SetCheck(alwaysOnTop);
}

// Reads the same value as the administrator's handler, which negates it, so exactly one of the two
// entries is checked.
void CFrameDocument::OnUpdateOperator(CommandUi& ui) {
    ui.SetCheck(IsOperatorMode());
}

void CFrameDocument::OnUpdateAdministrator(CommandUi& ui) {
    ui.SetCheck(!IsOperatorMode());
}

} // namespace frame
