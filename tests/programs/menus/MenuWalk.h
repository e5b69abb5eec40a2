#pragma once
// Every menu item, tool-bar button and keyboard shortcut of the transmission-line, probe, arch
// and cavity windows, offscreen, built as their programs build them: each item is run through
// the window's command routing, with an operator who takes each message box's default button,
// a file dialog that is cancelled and every modal window closed, and must reach a handler that
// does not answer that its window was never built. The few items left
// without one on purpose stand in a named list with the reason; a listed item that gains a
// handler or leaves the window fails too, so the list stays true.

#include "app/update/UpdateSettings.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/Profile.h"
#include "platform/ui/core/RegistryProfile.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace menuwalk {

using velloran::ui::CommandId;

// Items of a window that have no handler on purpose, each with the reason.
using Unhandled = std::map<CommandId, std::string>;

// Where the operator meets a command: "menu &File > E&xit", "tool bar Open", "shortcut Ctrl+N".
struct Reach {
    CommandId id;
    std::string where;
};

inline void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The command an action or shortcut of a main frame carries (the frame's own property).
inline CommandId CommandOf(const QObject& item) {
    const QVariant id = item.property("velloranCommand");
    return id.isValid() ? static_cast<CommandId>(id.toULongLong()) : 0;
}

inline void WalkMenu(QMenu& menu, const std::string& path, std::vector<Reach>& out) {
    emit menu.aboutToShow(); // the update handlers run as before the menu opens
    for (QAction* action : menu.actions()) {
        const std::string text = path + " > " + action->text().toStdString();
        if (QMenu* sub = action->menu())
            WalkMenu(*sub, text, out);
        else if (const CommandId id = CommandOf(*action); id != 0 && action->isVisible())
            out.push_back({id, "menu " + text});
    }
}

// Every command the window offers: its menus, its tool bar and its shortcuts.
inline std::vector<Reach> WalkWindow(velloran::ui::MainFrame& frame) {
    std::vector<Reach> out;
    for (QAction* top : frame.menuBar()->actions())
        if (QMenu* menu = top->menu())
            WalkMenu(*menu, top->text().toStdString(), out);
    if (QToolBar* bar = frame.ToolBar())
        for (QAction* button : bar->actions())
            if (const CommandId id = CommandOf(*button))
                out.push_back({id, "tool bar " + button->toolTip().toStdString()});
    for (QShortcut* shortcut : frame.findChildren<QShortcut*>())
        if (const CommandId id = CommandOf(*shortcut))
            out.push_back({id, "shortcut " + shortcut->key().toString().toStdString()});
    return out;
}

// What runs a command: the operator takes the default buttons and the file dialog is cancelled
// (both replace the application's seams while the walk lasts), every modal window and
// pop-up is closed as soon as it shows, and the desktop is asked to show nothing.
class Walker {
public:
    Walker() {
        closer_.setInterval(20);
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        closer_.start();
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop_, "setSource");
    }
    ~Walker() {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // The message boxes shown so far.
    const std::vector<velloran::op::ScriptedOperator::Message>& Messages() const {
        return operator_.Messages();
    }

private:
    velloran::op::ScriptedOperator operator_;
    velloran::op::ScopedOperator useOperator_{operator_};
    velloran::ui::ScriptedFileChooser files_;
    velloran::ui::ScopedFileChooser useFiles_{files_};
    QTimer closer_;
    QTextBrowser desktop_;
};

// How a handler says that the window behind it was never built.
inline constexpr const char* kUnbuilt = "is not available in this version";

// Runs every item of the window once (those of last after all others, since they end the
// window) and fails for each that reaches no handler unless listed, for each whose handler
// answers that its window is not built, and for each listed item that does reach a handler or
// is no longer in the window.
inline void ExpectEveryItemHandled(const std::string& application, velloran::ui::MainFrame& frame,
                                   const std::function<bool(CommandId)>& run,
                                   const Unhandled& listed, const std::set<CommandId>& last) {
    const std::vector<Reach> items = WalkWindow(frame);
    ASSERT_FALSE(items.empty()) << application;
    std::map<CommandId, std::vector<std::string>> where;
    std::vector<CommandId> order;
    for (const Reach& item : items) {
        if (where[item.id].empty() && last.count(item.id) == 0)
            order.push_back(item.id);
        where[item.id].push_back(item.where);
    }
    for (CommandId id : last)
        if (where.count(id))
            order.push_back(id);
    Walker walker;
    std::set<CommandId> handled;
    std::map<CommandId, std::string> refused;
    for (CommandId id : order) {
        const std::size_t shown = walker.Messages().size();
        if (run(id))
            handled.insert(id);
        Wait(1); // what the handler posted
        // The suite's answer of a seam the application has not built.
        for (std::size_t k = shown; k < walker.Messages().size(); ++k)
            if (walker.Messages()[k].text.find(kUnbuilt) != std::string::npos)
                refused[id] = walker.Messages()[k].text;
    }
    const auto places = [&where](CommandId id) {
        std::string out;
        for (const std::string& w : where[id])
            out += " (" + w + ")";
        return out;
    };
    std::ostringstream missing;
    for (CommandId id : order)
        if (!handled.count(id) && !listed.count(id))
            missing << "\n  " << application << ": command " << id << places(id);
    EXPECT_EQ(missing.str(), "") << "items that reach no handler";
    std::ostringstream refusals;
    for (const auto& [id, text] : refused)
        refusals << "\n  " << application << ": command " << id << places(id) << ": " << text;
    EXPECT_EQ(refusals.str(), "") << "items whose handler refuses as unbuilt";
    for (const auto& [id, reason] : listed) {
        EXPECT_TRUE(where.count(id)) << application << ": listed command " << id
                                     << " is in no menu, tool bar or shortcut (" << reason << ")";
        EXPECT_FALSE(handled.count(id))
            << application << ": listed command " << id << " has a handler now (" << reason << ")";
    }
}

class MenuWalk : public ::testing::Test {
protected:
    void SetUp() override {
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              ("velloran-menu-walk-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The application profile of a method, offline as on a machine without an analyzer, its
    // update check pointed at a port of this machine where nothing answers.
    velloran::ui::RegistryProfile& Profile(const char* title) {
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            velloran::registry::Profile("Corvane\\Velloran", title, *store));
        profile->WriteInt("Preferences", "Offline", 1);
        profile->WriteString(velloran::update::kUpdateSection, velloran::update::kServerEntry,
                             "127.0.0.1:9");
        return *profile;
    }

    // Walks a method window of the framework (vudo, Vovur, Dera): made on the offline profile
    // with its documents in the test's folder, shown, then every item run, Exit last.
    template <class App>
    void WalkFrameApplication(const char* application, const char* title, const Unhandled& listed) {
        App app(Profile(title), *store);
        app.Document().SetDocumentsFolder(dir / "Documents");
        app.Show(true);
        EXPECT_TRUE(velloran::ui::test::WaitForIdleStep(app)) << "the first idle step";
        ExpectEveryItemHandled(
            application, app.Frame(),
            [&app](velloran::ui::CommandId id) { return app.Router().Execute(id); }, listed,
            {velloran::ui::kAppExit});
    }

    std::filesystem::path dir;
    std::unique_ptr<velloran::registry::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
};

} // namespace menuwalk
