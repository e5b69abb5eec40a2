// The transmission-line application.
//   vudo [file]            the window (after the splash), opening file
//   vudo -Embedding|-Automation   started for automation: hidden, no splash
// A second start hands its file over to the instance that runs and ends.

#include "app/document/DocumentAutomation.h"
#include "platform/automation/BusClient.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/SplashScreen.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

namespace {

namespace au = velloran::automation;

// Show, then OpenSetupFile with the file when one is named. The file's opening is not waited
// for: a message the running instance shows about it must not hold this process.
void HandOver(const std::string& file) {
    const au::BusClient running(dadu::kClsid, QString::fromLatin1(dadu::kProgId));
    std::vector<au::Value> none;
    std::int32_t result = 0;
    running.Invoke(dadu::kShow, none, result);
    if (!file.empty()) {
        running.Post(dadu::kOpenSetupFile, {au::Value::String(file)});
        // A round trip to the bus delivers the call before this process ends.
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    bool automated = false;
    std::string file;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString a = arguments[i].trimmed();
        const QString option = a.mid(1).toLower();
        if ((a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/'))) &&
            (option == QStringLiteral("embedding") || option == QStringLiteral("automation"))) {
            automated = true;
        } else if (!a.isEmpty() && !a.startsWith(QLatin1Char('-')) && file.empty()) {
            file = a.toStdString();
        }
    }
    velloran::registry::Store store = velloran::registry::Store::user();
    velloran::ui::RegistryProfile profile(velloran::registry::Profile(
        std::string(velloran::registry::kSuiteRoot), vudo::kAppTitle, store));
    vudo::VudoApp app(profile, store);
    // Owning the class's bus name is the single-instance check; without a bus the program
    // runs without automation.
    if (app.RegisterAutomation() == au::BusServer::Registration::NameTaken) {
        HandOver(file);
        return 0;
    }
    if (!automated) {
        vudo::SplashScreen splash;
        splash.exec();
    }
    app.Show(automated);
    if (!file.empty()) {
        app.App().OpenDocumentFile(file);
    }
    return QApplication::exec();
}
