// The Cavity window's recent file, offscreen with the real engine module: a file of a very
// long name keeps the File menu within the screen, tells its whole path and opens by it; one
// that cannot be opened leaves the list. (The document never has changes to ask about.)

#include "methods/cavity/shell/ui/CavityApp.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/app/frame/ui/RecentFilesInWindow.h"
#include "tests/methods/cavity/TestStore.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QMenuBar>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace cavityrecent {

TEST(CavityRecentFiles, ALongNameStaysWithinTheScreenAndOnlyAMissingFileLeavesTheList) {
    if (QApplication::instance() == nullptr)
        velloran::ui::test::QtApp();
    cavitytest::TestStore store;
    velloran::ui::MemoryProfile profile;
    // Cavity.Document's ProgID looked up in a store without it: this window takes no bus name.
    cavity::CavityApp app(profile, velloran::registry::Store(store.Dir() / "no-progid.txt"), false);
    ASSERT_NE(app.Document().Engine(), nullptr);
    ASSERT_EQ(app.Document().ShowDialog(), velloran::com::S_OK);
    const std::string existing = (store.Dir() / recentwindow::LongFileName(".cav")).string();
    std::ofstream(existing) << "\n";
    const std::string missing = (store.Dir() / "missing.cav").string();

    velloran::ui::RecentFileList& recent = app.App().RecentFiles();
    recent.Clear();
    recent.Add(existing);
    QMenu& file = *app.Frame().menuBar()->actions().at(0)->menu();
    recentwindow::ExpectEntryWithinTheScreen(app.Frame(), file, 0, existing);

    velloran::op::ScriptedOperator scripted; // the engine's word on a setup it cannot read
    velloran::op::ScopedOperator use(scripted);
    app.Frame().MenuAction(velloran::ui::kFileMruFirst)->trigger();
    EXPECT_EQ(app.Document().GetPathName(), existing);
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{existing}));

    recent.Add(missing);
    emit file.aboutToShow();
    app.Frame().MenuAction(velloran::ui::kFileMruFirst)->trigger();
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{existing}));
    EXPECT_EQ(app.Document().GetPathName(), existing);
}

} // namespace cavityrecent
