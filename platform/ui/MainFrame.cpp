#include "platform/ui/MainFrame.h"

#include "platform/ui/MenuEntryFit.h"
#include "platform/ui/ToolPictures.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

namespace velloran::ui {

namespace {
constexpr const char* kCommandProperty = "velloranCommand";

// Menu texts keep their '&' mnemonics and their tab, which Qt reads the same way: the part
// after the tab is shown as the shortcut text (the accelerator table carries the keys).
QString LabelOf(const MenuItem& item) {
    return QString::fromStdString(item.text);
}

// The widest a text set by an update handler may make its menu: readable at a glance, as
// desktop programs keep their recent files, and never beyond a third of the screen.
int EntryWidth(const QFontMetrics& metrics, const QScreen* screen) {
    const int readable = 60 * metrics.averageCharWidth();
    return screen ? std::min(readable, screen->availableGeometry().width() / 3) : readable;
}
} // namespace

MainFrame::MainFrame(const CommandRouter& router, const StringTable& strings, QWidget* parent)
    : QMainWindow(parent), router_(router), strings_(strings) {
    statusBar()->showMessage(QString());
}

MainFrame::~MainFrame() = default;

QMenu* MainFrame::BuildMenu(const MenuItem& popup, QWidget* parent) {
    auto* menu = new QMenu(LabelOf(popup), parent);
    for (const MenuItem& item : popup.items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::Popup:
            menu->addMenu(BuildMenu(item, menu));
            break;
        case MenuItem::Kind::Command: {
            QAction* action = menu->addAction(LabelOf(item));
            action->setProperty(kCommandProperty, static_cast<qulonglong>(item.id));
            action->setStatusTip(QString::fromStdString(strings_.Prompt(item.id)));
            const CommandId id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
            menuActions_.emplace(item.id, action);
            break;
        }
        }
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    return menu;
}

void MainFrame::SetMenu(const MenuTable& menu) {
    menu_ = menu;
    menuActions_.clear();
    QMenuBar* bar = menuBar();
    bar->clear();
    for (const MenuItem& popup : menu_.Popups()) {
        bar->addMenu(BuildMenu(popup, bar));
    }
}

void MainFrame::SetToolBar(const ToolBarTable& buttons) {
    if (toolBar_) {
        removeToolBar(toolBar_);
        delete toolBar_;
    }
    toolActions_.clear();
    toolBar_ = addToolBar(QStringLiteral("Standard"));
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    // Small pictures, their names in the tips: the whole bar fits a window of 1024 pixels.
    toolBar_->setIconSize(QSize(kToolPictureSize, kToolPictureSize));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolButton& button : buttons) {
        const CommandId id = button.id;
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        const QString tip = QString::fromStdString(strings_.ToolTip(id));
        const QString name = tip.isEmpty() ? QString::number(id) : tip;
        QAction* action = toolBar_->addAction(ToolIcon(button.picture, name), name);
        action->setToolTip(tip);
        action->setStatusTip(QString::fromStdString(strings_.Prompt(id)));
        action->setProperty(kCommandProperty, static_cast<qulonglong>(id));
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        toolActions_.emplace(id, action);
    }
}

void MainFrame::SetAccelerators(const AcceleratorTable& accelerators) {
    for (QShortcut* shortcut : shortcuts_) {
        delete shortcut;
    }
    shortcuts_.clear();
    for (const Accelerator& accelerator : accelerators) {
        const QKeySequence key(QString::fromStdString(accelerator.key));
        if (key.isEmpty()) {
            continue;
        }
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Named like the actions' so that a walk of the window finds every way to a command.
        shortcut->setProperty(kCommandProperty, static_cast<qulonglong>(accelerator.id));
        const CommandId id = accelerator.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            // An accelerator of a disabled command does nothing, as its menu item would.
            if (router_.Query(id).IsEnabled()) {
                RunCommand(id);
            }
        });
        shortcuts_.push_back(shortcut);
    }
}

void MainFrame::AddStatusPane(std::uint32_t id, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("pane%1").arg(id));
    statusBar()->addPermanentWidget(label);
    panes_[id] = label;
}

void MainFrame::SetStatusPaneText(std::uint32_t id, const QString& text) {
    if (QLabel* label = StatusPane(id)) {
        label->setText(text);
    }
}

QLabel* MainFrame::StatusPane(std::uint32_t id) const {
    const auto it = panes_.find(id);
    return it == panes_.end() ? nullptr : it->second;
}

void MainFrame::RemoveMenuItem(CommandId id) {
    menu_.Remove(id);
    const auto range = menuActions_.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        delete it->second; // removes it from its menu
    }
    menuActions_.erase(id);
}

QAction* MainFrame::MenuAction(CommandId id) const {
    const auto it = menuActions_.find(id);
    return it == menuActions_.end() ? nullptr : it->second;
}

QAction* MainFrame::ToolAction(CommandId id) const {
    const auto it = toolActions_.find(id);
    return it == toolActions_.end() ? nullptr : it->second;
}

void MainFrame::ApplyState(QAction* action, CommandId id) {
    CommandUi ui(id);
    router_.Update(ui);
    if (ui.EnableSet()) {
        action->setEnabled(ui.IsEnabled());
    }
    if (ui.CheckSet()) {
        action->setCheckable(true);
        action->setChecked(ui.IsChecked());
    }
    auto* menu = qobject_cast<QMenu*>(action->parent());
    if (ui.Text()) {
        const QString text = QString::fromStdString(*ui.Text());
        action->setText(
            menu && !text.contains(u'\t')
                ? FitMenuEntry(text, menu->fontMetrics(), EntryWidth(menu->fontMetrics(), screen()))
                : text);
    }
    if (ui.Tip()) {
        // The whole text (a recent file's full path) where the entry may show only part of it.
        const QString tip = QString::fromStdString(*ui.Tip());
        action->setToolTip(tip);
        action->setStatusTip(tip.isEmpty() ? QString::fromStdString(strings_.Prompt(id)) : tip);
        if (menu && !tip.isEmpty()) {
            menu->setToolTipsVisible(true);
        }
    }
    if (ui.VisibleSet()) {
        action->setVisible(ui.IsVisible());
    }
}

void MainFrame::UpdateMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        const QVariant id = action->property(kCommandProperty);
        if (id.isValid()) {
            ApplyState(action, static_cast<CommandId>(id.toULongLong()));
        }
    }
}

void MainFrame::UpdateToolBar() {
    for (const auto& [id, action] : toolActions_) {
        ApplyState(action, id);
    }
}

void MainFrame::UpdateAll() {
    for (const auto& [id, action] : menuActions_) {
        ApplyState(action, id);
    }
    UpdateToolBar();
}

void MainFrame::SetTopmost(bool on) {
    if (IsTopmost() == on) {
        return;
    }
    const QRect geometry = this->geometry();
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    setGeometry(geometry);
    if (visible) {
        show(); // changing the flags hides the window
    }
}

bool MainFrame::IsTopmost() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool MainFrame::RunCommand(CommandId id) {
    return router_.Execute(id);
}

} // namespace velloran::ui
