// The resonant-cavity application: a shell around the cavity measurement engine.
//   cavity [file.cav]                 the window, handing the setup file to the engine
//   cavity -Embedding|-Automation     started for automation: the window stays hidden
//   cavity -Regserver|-Register       writes the automation registration and ends
//   cavity -Unregserver|-Unregister   removes it and ends
// A second start hands its file over to the instance that runs (Cavity.Document's ShowDialog
// and OpenSetupFile) and ends.

#include "app/frame/ui/SplashScreen.h"
#include "methods/cavity/shell/CavityShellIds.h"
#include "methods/cavity/shell/ui/CavityApp.h"
#include "methods/cavity/shell/ui/CavityResources.h"
#include "methods/cavity/shell/ui/ServerRegistration.h"
#include "methods/cavity/shell/ui/StartupLock.h"
#include "platform/automation/ActiveObject.h"
#include "platform/automation/BusClient.h"
#include "platform/process/Usage.h"
#include "platform/com/ServerModule.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/RegistryProfile.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace au = velloran::automation;

enum class Command { Run, Register, Unregister };

// Shows the running instance's window, then hands it the file. The opening is not waited
// for: a message the running instance shows about the file must not hold this process.
void HandOver(const std::string& file) {
    const au::BusClient running(cavity::kDocumentClsid, QString::fromLatin1(cavity::kDocumentProgId));
    std::vector<au::Value> none;
    std::int32_t result = 0;
    running.Invoke(cavity::kShowDialog, none, result);
    if (!file.empty()) {
        running.Post(cavity::kOpenSetupFile, {au::Value::String(file)});
        // A round trip to the bus delivers the call before this process ends.
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    }
}

} // namespace

constexpr const char* kUsage =
    "usage: cavity [-Embedding | -Automation | -Regserver | -Unregserver] [file.cav]";

int main(int argc, char** argv) {
    // Every argument is read before the window system starts, which ends the program where no
    // display can be reached: --help, --version and one not taken are answered there as well.
    bool automated = false;
    Command command = Command::Run;
    std::string file;
    const std::vector<std::string> arguments = velloran::process::OwnArguments(argc, argv);
    for (const std::string& argument : arguments) {
        const std::string a = velloran::process::TrimmedArgument(argument);
        const std::string option = velloran::process::SwitchName(a);
        if (option == "embedding" || option == "automation")
            automated = true;
        else if (option == "regserver" || option == "register")
            command = Command::Register;
        else if (option == "unregserver" || option == "unregister")
            command = Command::Unregister;
        // A switch is one of the names above; anything else after a slash is a path.
        else if (!a.starts_with('-') && file.empty())
            file = a; // blanks only count as no file
        else if (!a.empty()) {
            if (arguments.size() == 1)
                if (const auto answered =
                        velloran::process::AnswerHelpOrVersion(std::cout, "cavity", argument, kUsage))
                    return *answered;
            return velloran::process::RefuseArgument(std::cerr, "cavity", argument, kUsage);
        }
    }
    QApplication qt(argc, argv);
    cavity::StartupLock lock(cavity::kStartupMutex);
    lock.Acquire();
    if (au::IsClassRunning(cavity::kDocumentClsid)) {
        // The running instance has a current folder of its own: a relative name is made
        // absolute here, where it was meant.
        std::error_code ec;
        const std::filesystem::path absolute =
            file.empty() ? std::filesystem::path() : std::filesystem::absolute(file, ec);
        HandOver(ec || file.empty() ? file : absolute.string());
        return 0;
    }
    velloran::registry::Store store = velloran::registry::Store::user();
    if (!automated && command == Command::Unregister)
        return cavity::UnregisterServer(store) ? 0 : 1;
    if (!automated) {
        cavity::RegisterServer(store, velloran::com::ServerModule::libraryPath());
        if (command == Command::Register)
            return 0;
        frame::SplashScreen splash(QString::fromStdString(cavity::FrameTitle()));
        splash.exec();
    }
    velloran::ui::RegistryProfile profile(
        velloran::registry::Profile(std::string(velloran::registry::kSuiteRoot), "Cavity", store));
    cavity::CavityApp app(profile, store, automated, [&lock] { lock.Release(); });
    if (app.QuitPosted())
        return 0; // no engine: nothing to serve
    if (!file.empty() && !app.App().OpenDocumentFile(file))
        return 1;
    app.Start();
    return QApplication::exec();
}
