#pragma once
// "Select Instrument..." in a program's real window: the analyzer modules registered in the
// test's store, the module last connected stored under the "Instrument" key, and what the
// chooser that opens shows.

#include "app/instrument/ui/InstrumentChooserDialog.h"
#include "instruments/core/KnownModules.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>
#include <string>

namespace frametest {

// What the chooser showed before the test cancelled it.
struct ChooserSeen {
    bool opened = false;
    const QWidget* parent = nullptr;
    std::string module;  // the selected module's text
    std::string address; // the address box
};

// Registers two analyzer modules and stores the second, at address, as the one last
// connected; returns its description.
inline std::string StoreTwoModules(velloran::registry::Store& store, const std::string& address) {
    namespace inst = velloran::instruments;
    namespace reg = velloran::registry;
    const inst::MeasModuleInfo infos[] = {inst::TrekmodModuleInfo(), inst::DalqmodModuleInfo()};
    for (const inst::MeasModuleInfo& info : infos) {
        velloran::com::ClassInfo c;
        c.clsid = info.clsid;
        c.description = info.clsidDescription;
        c.categories = {{inst::kNetworkAnalyzerCategory, inst::kNetworkAnalyzerCategoryName}};
        EXPECT_EQ(velloran::com::registerClass(store, c, "/nonexistent/Module.so"),
                  velloran::com::S_OK);
    }
    const std::string key(reg::kInstrumentKey);
    store.createKey(key);
    store.setString(key, reg::instrument::kInstrumentClsid,
                    velloran::com::toString(infos[1].clsid));
    store.setString(key, reg::instrument::kInstrumentAddress, address);
    return infos[1].clsidDescription;
}

// Triggers select and cancels the chooser it opens.
inline ChooserSeen CancelChooser(QAction& select) {
    ChooserSeen seen;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<instrumentui::InstrumentChooserDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
        seen.opened = true;
        seen.parent = dialog->parentWidget();
        if (const QListWidgetItem* item = dialog->Modules()->currentItem())
            seen.module = item->text().toStdString();
        seen.address = dialog->Address()->text().toStdString();
        dialog->reject();
    });
    select.trigger();
    return seen;
}

// Triggers select and cancels its chooser, which must have opened over frame with the module
// and address preselected.
inline void ExpectChooserOverWindow(QAction& select, const QWidget& frame,
                                    const std::string& module, const std::string& address) {
    const ChooserSeen seen = CancelChooser(select);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.parent, &frame);
    EXPECT_EQ(seen.module, module);
    EXPECT_EQ(seen.address, address);
}

} // namespace frametest
