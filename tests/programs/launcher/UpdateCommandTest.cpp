#include "HttpsPeer.h"
#include "StubReport.h"
#include "app/document/DocumentCommands.h"
#include "app/update/UpdateSettings.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using velloran::ui::test::QtApp;

namespace {

// Closes the next "Software Update" message that has a button of that text (the progress
// dialog before it has none) and keeps its text; gives up after about 10 s.
void Answer(const QString& button, QString& text, int triesLeft = 1000) {
    QTimer::singleShot(10, [button, &text, triesLeft] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
                if (b->text() == button && b->isVisible()) {
                    if (auto* label = modal->findChild<QLabel*>()) {
                        text = label->text();
                    }
                    b->click();
                    return;
                }
            }
        }
        if (triesLeft > 0) {
            Answer(button, text, triesLeft - 1);
        }
    });
}

} // namespace

// The menu command reads the server and its authority from the application's profile and
// runs the whole check through the application's own dialogs.
TEST(UpdateCommand, TheApplicationsCheckAgainstItsConfiguredServer) {
    QtApp();
    velloran::testing::HttpsPeer peer;
    peer.Serve("/materials/Q7360R/index.html", "v2020");
    peer.Serve("/materials/Q7360R/v2020/index.html", "Corvane_Q7360R_0.0.1.deb");
    StubFolder folder;
    velloran::registry::Store store(folder.Path() / "registry.txt");
    velloran::ui::RegistryProfile profile(
        velloran::registry::Profile("Corvane\\Velloran", vudo::kAppTitle, store));
    profile.WriteInt("Preferences", "Offline", 1);
    profile.WriteString(velloran::update::kUpdateSection, velloran::update::kServerEntry,
                        peer.HostPort());
    profile.WriteString(velloran::update::kUpdateSection, velloran::update::kAuthoritiesEntry,
                        peer.Authority().string());
    vudo::VudoApp app(profile, store);
    app.Show();

    QString text;
    Answer(QStringLiteral("OK"), text);
    ASSERT_TRUE(app.Router().Execute(vudo_cmd::kCheckForUpdates));
    EXPECT_EQ(text, QStringLiteral("You are using the latest version of Q7360R software."));
    EXPECT_NE(peer.Requests().find("/materials/Q7360R/v2020 no-cache"), std::string::npos);

    // Without the authority the server is not trusted: a communication failure.
    profile.WriteString(velloran::update::kUpdateSection, velloran::update::kAuthoritiesEntry, "");
    Answer(QStringLiteral("OK"), text);
    ASSERT_TRUE(app.Router().Execute(vudo_cmd::kCheckForUpdates));
    EXPECT_TRUE(text.startsWith(QStringLiteral("A communication failure with the web server")))
        << text.toStdString();
    EXPECT_TRUE(app.Frame().isVisible());
}
