#include "app/frame/ui/FrameMain.h"

#include "app/frame/FrameDocument.h"
#include "app/frame/ui/FrameApp.h"
#include "app/frame/ui/SplashScreen.h"
#include "platform/automation/BusClient.h"
#include "platform/automation/LocalServer.h"
#include "platform/operator/ModalLoop.h"
#include "platform/process/Usage.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/RegistryProfile.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace frame {

namespace {

namespace au = velloran::automation;

// Show, then OpenSetupFile with the file when one is named. The file's opening is not waited
// for: a message the running instance shows about it must not hold this process.
void HandOver(const FrameIdentity& identity, const std::string& file) {
    const au::BusClient running(identity.clsid, QString::fromLatin1(identity.progId));
    std::vector<au::Value> none;
    std::int32_t result = 0;
    running.Invoke(identity.showDispId, none, result);
    if (!file.empty()) {
        running.Post(identity.openSetupFileDispId, {au::Value::String(file)});
        // A round trip to the bus delivers the call before this process ends.
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    }
}

} // namespace

int RunFrameMain(int argc, char** argv, const FrameIdentity& identity, const MakeFrameApp& make) {
    // Every argument is read before the window system starts, which ends the program where no
    // display can be reached: --help, --version and one not taken are answered there as well.
    const std::string program = velloran::process::ProgramName(argv[0]);
    const std::string usage = "usage: " + program + " [-Embedding | -Automation] [setup file]";
    bool automated = false;
    std::string file;
    const std::vector<std::string> arguments = velloran::process::OwnArguments(argc, argv);
    for (const std::string& argument : arguments) {
        const std::string a = velloran::process::TrimmedArgument(argument);
        const std::string option = velloran::process::SwitchName(a);
        if (option == "embedding" || option == "automation") {
            automated = true;
        } else if (!a.empty() && !a.starts_with('-') && file.empty()) {
            file = a;
        } else if (!a.empty()) {
            // Neither a switch of ours nor the one setup file: never taken for a file name.
            if (arguments.size() == 1)
                if (const auto answered =
                        velloran::process::AnswerHelpOrVersion(std::cout, program, argument, usage))
                    return *answered;
            return velloran::process::RefuseArgument(std::cerr, program, argument, usage);
        }
    }
    QApplication qt(argc, argv);
    velloran::registry::Store store = velloran::registry::Store::user();
    velloran::ui::RegistryProfile profile(velloran::registry::Profile(
        std::string(velloran::registry::kSuiteRoot), identity.appTitle, store));
    std::unique_ptr<FrameApp> app = make(profile, store);
    if (app->RegisterAutomation() == au::BusServer::Registration::NameTaken) {
        // The running instance has a current folder of its own: a relative name is made
        // absolute here, where it was meant.
        std::error_code ec;
        const std::filesystem::path absolute =
            file.empty() ? std::filesystem::path() : std::filesystem::absolute(file, ec);
        HandOver(identity, ec || file.empty() ? file : absolute.string());
        return 0;
    }
    // At every start, so that automation clients find the program of the document's class
    // (failures leave the program running without it).
    au::RegisterLocalServer(store, identity.clsid, identity.progId,
                            QCoreApplication::applicationFilePath().toStdString());
    if (!automated) {
        SplashScreen splash(QString::fromStdString(FrameTitle(identity)));
        // The splash's loop runs before the main one: a call served inside it would run
        // before the window is up, and a Quit would end only the splash. Calls wait for the
        // main loop.
        const velloran::op::ModalLoop splashing;
        splash.exec();
    }
    app->HoldCallsUntilStarted();
    // A setup file that cannot be opened ends the start: the open has told the operator why,
    // before the window and its first idle step (which may ask for an analyzer) come up. A data
    // file is read into a channel of the default setup, which the window then shows, read or
    // not (its reader told why).
    if (!file.empty() && !app->App().OpenDocumentFile(file) &&
        !CFrameDocument::IsDataFileName(file)) {
        app.reset();
        return 1;
    }
    app->Show(automated);
    const int code = QApplication::exec();
    app.reset(); // before the profile and the Qt application it uses
    return code;
}

} // namespace frame
