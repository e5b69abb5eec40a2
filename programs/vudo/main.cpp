// The transmission-line and free-space application.

#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    velloran::registry::Store store = velloran::registry::Store::user();
    velloran::ui::RegistryProfile profile(velloran::registry::Profile(
        std::string(velloran::registry::kSuiteRoot), vudo::kAppTitle, store));
    vudo::VudoApp app(profile, store);
    app.Show();
    // A file named on the command line is opened as the document's file.
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString path = arguments[i].trimmed();
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('-'))) {
            app.App().OpenDocumentFile(path.toStdString());
            break;
        }
    }
    return QApplication::exec();
}
