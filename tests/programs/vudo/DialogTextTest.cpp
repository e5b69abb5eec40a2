// The program's own dialogs at their default size, offscreen: every label, button, list entry
// and address shows whole.

#include "instruments/core/KnownModules.h"
#include "app/instrument/ui/InstrumentChooserDialog.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/platform/ui/TextFits.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

TEST(DialogText, SelectInstrumentShowsEveryModuleAndTheAddressWhole) {
    velloran::ui::test::QtApp();
    namespace inst = velloran::instruments;
    std::vector<InstrumentModule> modules;
    // The dialog takes class ids as text, so each one is converted; the list order makes
    // modules[1] the second entry here.
    for (const inst::MeasModuleInfo& info :
         {inst::TrekmodModuleInfo(), inst::DalqmodModuleInfo(), inst::OsselmodModuleInfo()}) {
        modules.push_back({velloran::com::toString(info.clsid), info.clsidDescription});
    }
    // Addresses of different forms and lengths, since a field wide enough for a short socket
    // address could still cut a longer one.
    for (const std::string address :
         {"TCPIP0::127.0.0.1::5025::SOCKET", "TCPIP0::192.168.100.200::hislip0,4880::INSTR",
          "USB0::0x2A8D::0x5C18::MY12345678::0::INSTR"}) {
        SCOPED_TRACE(address);
        // A new dialog for each address, so its default size is worked out afresh with that text
        // in it.
        instrumentui::InstrumentChooserDialog dialog(modules, modules[1].clsid, address);
        dialog.show();
        EXPECT_EQ(dialog.Modules()->count(), 3);
        const auto cut = velloran::ui::test::CutTexts(&dialog);
        // On failure the message lists the cut texts, and the trace above names the address.
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    }
}

} // namespace
