// The main window's Help > "Upload to Analyzer" submenu: every upload has its item where the
// menu puts it, the document serves it, so it is enabled, and it runs from its menu item.

#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// Where each upload sits below "Upload to Analyzer", '&' marks as Qt keeps them.
const std::pair<unsigned, const char*> kItems[] = {
    {33058, "Error Terms... > CrossTalk (1,2)"},
    {33059, "Error Terms... > Crosstalk (2,1)"},
    {33060, "Error Terms... > Directivity (1,1)"},
    {33061, "Error Terms... > Directivity (2,2)"},
    {33062, "Error Terms... > Loadmatch (1,2)"},
    {33063, "Error Terms... > Loadmatch (2,1)"},
    {33064, "Error Terms... > ReflTracking (1,1)"},
    {33065, "Error Terms... > ReflTracking (2,2)"},
    {33066, "Error Terms... > SourceMatch (1,1)"},
    {33067, "Error Terms... > SourceMatch (2,2)"},
    {33068, "Error Terms... > TransTracking (1,2)"},
    {33069, "Error Terms... > TransTracking (2.,1)"},
    {33099, "Error Terms... > GRL TransTracking (1,2)"},
    {33100, "Error Terms... > GRL TransTracking (2,1)"},
    {33098, "Error Terms... > GRL ReflTracking (1,1)"},
    {33097, "Error Terms... > GRL ReflTracking (2,2)"},
    {33096, "Error Terms... > GRL CrossTalk (1,2)"},
    {33101, "Error Terms... > GRL CrossTalk (2,1)"},
    {33094, "Error Terms... > GRL Directivity(1,1)"},
    {33095, "Error Terms... > GRL Directivity (2,2)"},
    {33116, "Error Terms... > GRL Plate... > S11..."},
    {33117, "Error Terms... > GRL Plate... > S21..."},
    {33118, "Error Terms... > GRL Plate... > S12..."},
    {33119, "Error Terms... > GRL Plate... > S22..."},
    {33120, "Error Terms... > GRL Empty... > S11..."},
    {33121, "Error Terms... > GRL Empty... > S21..."},
    {33122, "Error Terms... > GRL Empty... > S12..."},
    {33123, "Error Terms... > GRL Empty... > S22..."},
    {33071, "Two-Port Measurements... > Measured S-Parameters > S11..."},
    {33072, "Two-Port Measurements... > Measured S-Parameters > S21..."},
    {33073, "Two-Port Measurements... > Measured S-Parameters > S12..."},
    {33074, "Two-Port Measurements... > Measured S-Parameters > S22..."},
    {33076, "Two-Port Measurements... > Rotated S-Parameters > S11..."},
    {33077, "Two-Port Measurements... > Rotated S-Parameters > S21..."},
    {33078, "Two-Port Measurements... > Rotated S-Parameters > S12..."},
    {33079, "Two-Port Measurements... > Rotated S-Parameters > S22..."},
    {33081, "Two-Port Measurements... > De-embedded S-Parameters > S11..."},
    {33082, "Two-Port Measurements... > De-embedded S-Parameters > S21..."},
    {33083, "Two-Port Measurements... > De-embedded S-Parameters > S12..."},
    {33084, "Two-Port Measurements... > De-embedded S-Parameters > S22..."},
    {33105, "One-Port Measurements... > Short Backed Measurements..."},
    {33110, "One-Port Measurements... > Arb. Backed Measurements... > Sample and Backing "
            "Measurement..."},
    {33111, "One-Port Measurements... > Arb. Backed Measurements... > Backing Measurement..."},
    {33112, "One-Port Measurements... > Refl u&&e 2 Pos/2 Thk Measurements ... > Single "
            "Thickness Measurement..."},
    {33113, "One-Port Measurements... > Refl u&&e 2 Pos/2 Thk Measurements ... > Double "
            "Thickness Measurement..."},
    {33108, "Stack Tran u&&e Measurements... > Sample/Backing Measurement..."},
    {33109, "Stack Tran u&&e Measurements... > Sample/Backing/Dielectric Measurement..."},
};

// Opens every submenu below menu, as the operator walking through it does, and notes the path
// of each command item.
void Walk(QMenu* menu, const QString& path, std::map<const QAction*, QString>& paths) {
    // Emitted by hand, as no menu is really opened here: slots connected to the signal can then
    // refresh the items before they are read.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            continue;
        }
        // The start menu passes an empty path, so its own items get no leading separator. "Error
        // Terms..." then becomes "Error Terms... > GRL Plate..." one level down and "Error
        // Terms... > GRL Plate... > S11..." below that, the form kItems uses.
        const QString here = path.isEmpty() ? a->text() : path + QStringLiteral(" > ") + a->text();
        if (a->menu()) {
            Walk(a->menu(), here, paths);
        } else {
            // Keyed by the action and not by its text, because "S11..." and its like occur under
            // several submenus. An action found in two places would keep the path walked last.
            paths[a] = here;
        }
    }
}

class VudoUploadMenu : public vudotest::OfflineWindow {
protected:
    void SetUp() override { Open("velloran-vudo-upload-", true); }
    void TearDown() override { Close(); }
    // Finds the submenu by its texts, so renaming either one makes this return null, and so does
    // an item that opens no submenu. Callers must check the result before walking it.
    QMenu* UploadMenu() {
        for (QAction* top : app->Frame().menuBar()->actions()) {
            if (top->text() != QStringLiteral("&Help")) {
                continue;
            }
            for (QAction* a : top->menu()->actions()) {
                if (a->text() == QStringLiteral("Upload to Analyzer")) {
                    return a->menu();
                }
            }
        }
        return nullptr;
    }
};

// Walks the submenu first, then looks up each id in the frame and compares the action it gets with
// those found by walking. Agreement shows that the id, the place and the text belong to one and
// the same item.
TEST_F(VudoUploadMenu, EveryUploadHasItsEnabledItem) {
    QMenu* uploads = UploadMenu();
    ASSERT_NE(uploads, nullptr);
    std::map<const QAction*, QString> paths;
    // Must come before the checks: it fills paths and also sends aboutToShow through the submenus,
    // so isEnabled below reads the state a user would see on opening them.
    Walk(uploads, QString(), paths);
    for (const auto& [id, path] : kItems) {
        SCOPED_TRACE(id);
        QAction* action = app->Frame().MenuAction(id);
        // A failed assertion ends the test, so the ids after a missing one are not tried.
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        // Asked with count first, as operator[] would insert an empty path for an action that lies
        // elsewhere.
        ASSERT_TRUE(paths.count(action)) << path; // inside "Upload to Analyzer"
        EXPECT_EQ(paths[action].toStdString(), path);
    }
}

// Offline no module is chosen, none with upload support: the items run and say nothing. With
// such a module but no analyzer each says so under its caption.
TEST_F(VudoUploadMenu, TheItemsRunTheDocumentsUploads) {
    velloran::op::ScriptedOperator ops;
    // Declared after ops, so it is destroyed first and does not outlive the operator it refers to.
    velloran::op::ScopedOperator use(ops);
    // The silence expected after the loop rests on this condition, so it is checked before an item
    // runs.
    ASSERT_TRUE(app->Document().UploadsUnsupported());
    for (const auto& [id, path] : kItems) {
        QAction* action = app->Frame().MenuAction(id);
        ASSERT_NE(action, nullptr) << path;
        action->trigger();
    }
    EXPECT_TRUE(ops.Messages().empty());

    // Writing the class id into the document picks a module without connecting an analyzer. It
    // comes after the loop, since from here on an upload reports the missing analyzer.
    std::strcpy(app->Document().instrumentClsid, "{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}");
    app->Frame().MenuAction(33059)->trigger();
    app->Frame().MenuAction(33109)->trigger();
    // The loop left the list empty, so 33059 must give entry 0 and 33109 entry 1. The size is
    // asserted before either is indexed.
    ASSERT_EQ(ops.Messages().size(), 2u);
    EXPECT_EQ(ops.Messages()[0].text, "An instrument is required for this function.");
    EXPECT_EQ(ops.Messages()[0].caption, "Upload crosstalk (2,1)");
    EXPECT_EQ(ops.Messages()[1].caption, "Upload sample,backing and dielectric measurement");
}

} // namespace
