/*
 * Routes four command numbers through a command map to three handlers, which run the software
 * update, start the suite launcher or open the manual. The numbers come from the application's
 * resources, so these must be ready when the object is built. The update runs against a small host
 * object that passes its requests on to the application and its frame. The other two handlers find
 * their files from the folder of the running program and do their work before they return.
 */
#include "app/frame/ui/SuiteCommands.h"

#include "app/frame/FrameDocument.h"
#include "app/frame/ui/FrameApp.h"
#include "app/update/UpdateFlow.h"
#include "app/update/UpdateSettings.h"
#include "app/update/ui/QtUpdateDialogs.h"
#include "platform/operator/Operator.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/ProgramFolder.h"
#include "platform/process/SuitePrograms.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace frame {

namespace {

// Lets the update flow save, install and quit without knowing the frame application. It keeps only
// a reference, so the application must outlive it; OnCheckForUpdates makes one on the stack for a
// single run.
class AppInstallHost : public velloran::update::InstallHost {
public:
    explicit AppInstallHost(FrameApp& app) : app_(app) {}
    bool SaveModified() override { return app_.App().SaveModified(); }
    bool StartInstaller(const std::string& path) override {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool started = velloran::update::StartPackageInstaller(path);
        QApplication::restoreOverrideCursor();
        return started;
    }
    // The save question has been answered: the window goes without asking again.
    void Quit() override {
        app_.Frame().close();
        QCoreApplication::quit();
    }

private:
    FrameApp& app_;
};
} // namespace

// Both help numbers lead to the same handler. An entry whose number is 0 in the resources stays in
// the map but is never reached, because ExecuteCommand and UpdateCommand turn 0 away first.
SuiteCommands::SuiteCommands(FrameApp& app)
    : app_(app), map_{
                     velloran::ui::OnCommand(app.Resources().Commands().checkForUpdates,
                                             &SuiteCommands::OnCheckForUpdates),
                     velloran::ui::OnCommand(app.Resources().Commands().measurementMethods,
                                             &SuiteCommands::OnMeasurementMethods),
                     velloran::ui::OnCommand(app.Resources().Commands().helpTopics,
                                             &SuiteCommands::OnHelpTopics),
                     velloran::ui::OnCommand(app.Resources().Commands().help,
                                             &SuiteCommands::OnHelpTopics),
                 } {}

// Climbs from the parent of the program folder to the root and takes the first hit. For a program
// in /opt/suite/bin it tries /opt/suite/share/doc/velloran/README.md, then
// /opt/share/doc/velloran/README.md, then /share/doc/velloran/README.md.
std::string SuiteCommands::ManualPath() {
    const std::string program = velloran::process::ProgramFolder();
    if (program.empty())
        return {};
    // With an error code the file test does not throw, so a folder that cannot be read counts as
    // one without the manual and the climb goes on.
    std::error_code ec;
    for (std::filesystem::path folder = std::filesystem::path(program).parent_path();;
         folder = folder.parent_path()) {
        const std::filesystem::path manual = folder / "share" / "doc" / "velloran" / "README.md";
        if (std::filesystem::is_regular_file(manual, ec))
            return manual.lexically_normal().string();
        // The root is its own parent. The test comes after the file check, so the root is searched
        // too before the loop ends.
        if (folder == folder.parent_path())
            return {};
    }
}

void SuiteCommands::OnHelpTopics() {
    const std::string manual = ManualPath();
    const char* const caption = "Help Topics";
    if (manual.empty()) {
        velloran::op::Current().MessageBox(
            "The manual is not installed: share/doc/velloran/README.md was found in no folder "
            "above " +
                velloran::process::ProgramFolder() + ".",
            caption, velloran::op::kOk | velloran::op::kIconExclamation);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(manual)))) {
        velloran::op::Current().MessageBox("The desktop could not show the manual " + manual + ".",
                                           caption,
                                           velloran::op::kOk | velloran::op::kIconExclamation);
    }
}

std::string SuiteCommands::LauncherPath() {
    return velloran::process::SuiteLauncherPath(velloran::process::ProgramFolder());
}

void SuiteCommands::OnCheckForUpdates() {
    // The updater, the dialogs and the host are locals lent to this one run, and the settings are
    // read afresh from the profile each time.
    velloran::update::CSoftwareUpdater updater(
        velloran::update::ReadUpdateSettings(app_.App().GetProfile()));
    velloran::update::QtUpdateDialogs dialogs(&app_.Frame());
    dialogs.SetDownloadsPage(updater.Settings().downloadsPageUrl);
    AppInstallHost host(app_);
    velloran::update::RunSoftwareUpdate(updater, velloran::update::OwnProductVersion(), dialogs,
                                        host);
}

void SuiteCommands::OnMeasurementMethods() {
    const bool topmost = app_.FrameDocument() != nullptr && app_.FrameDocument()->alwaysOnTop;
    if (topmost) {
        app_.Frame().SetTopmost(false);
    }
    // Both variables go into this process's own environment, so they must be set before the
    // launcher starts. They replace earlier values and stay set afterwards.
    setenv("TamrixOptionRunning", app_.Resources().Identity().appTitle, 1);
    setenv("TamrixIgnoreDefault", "YES", 1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const velloran::process::Started launcher = velloran::process::Start(LauncherPath(), {});
    // Stays 0 when the launcher could not be started, which then counts as an ordinary return and
    // leaves the application open.
    int code = 0;
    if (launcher.ok()) {
        code = velloran::process::WaitForExit(launcher.pid);
    }
    QApplication::restoreOverrideCursor();
    if (code == 1) {
        // The normal close with its save question; a cancelled question keeps the
        // application and what it holds.
        app_.App().OnAppExit();
        return;
    }
    if (topmost) {
        app_.Frame().SetTopmost(true);
    }
}

bool SuiteCommands::ExecuteCommand(velloran::ui::CommandId id) {
    return id != 0 && map_.Execute(*this, id);
}

velloran::ui::UpdateResult SuiteCommands::UpdateCommand(velloran::ui::CommandUi& ui) {
    return ui.Id() == 0 ? velloran::ui::UpdateResult::NoHandler : map_.Update(*this, ui);
}

} // namespace frame
