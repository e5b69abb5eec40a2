/*
 * Builds the window's widgets and turns each user action into a call on the rules object, which
 * holds the rows and the selection and runs the commands. Build creates the widgets, opens the
 * rules and connects the signals; after that the handlers call rules and then, where rows or
 * buttons may have changed, Refresh, which redraws the list from the rules. The flag filling is
 * shared by Refresh and the list handlers, so that redrawing is not mistaken for user input.
 * Closing goes through accept, which the rules may refuse.
 */
#include "app/channel/ui/ChannelsDialog.h"

#include "app/channel/ChannelMgr.h"
#include "chart/view/NewView.h"
#include "platform/operator/Operator.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace channelui {

namespace op = velloran::op;

ChannelsDialog::ChannelsDialog(IChannelSet& channels, CNewView* view, bool operatorMode,
                               QWidget* parent)
    : QDialog(parent), rules(channels, view, operatorMode) {
    Build();
}

ChannelsDialog::ChannelsDialog(CChannelMgr& channels, CNewView* view, bool operatorMode,
                               QWidget* parent)
    : QDialog(parent), rules(channels, view, operatorMode) {
    Build();
}

// Runs once, from either constructor. The signals are connected last, after the first Refresh, so
// setting the initial states and filling the list reach no handler.
void ChannelsDialog::Build() {
    setWindowTitle(QStringLiteral("Channels"));
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("channelList"));
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Description")});
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    list->setColumnWidth(0, 105);
    list->setColumnWidth(1, 360);
    // The list as wide as its two columns, so that no description is cut at the default size.
    list->setMinimumWidth(105 + 360 + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);

    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. Turning that off leaves Enter to Close, the default button.
    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    newButton = button("New", "newButton");
    copyButton = button("Copy", "copyButton");
    deleteButton = button("Delete", "deleteButton");
    descriptionButton = button("Description...", "descriptionButton");
    activateButton = button("Activate", "activateButton");
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);

    // Radio buttons with the same parent exclude each other, so making the group box the parent of
    // both is what keeps just one scope chosen.
    auto* scope = new QGroupBox(QStringLiteral("Trigger Scope"), this);
    activeScope = new QRadioButton(QStringLiteral("Active Channel"), scope);
    selectedScope = new QRadioButton(QStringLiteral("All Selected Channels"), scope);
    activeScope->setObjectName(QStringLiteral("activeScope"));
    selectedScope->setObjectName(QStringLiteral("selectedScope"));
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(activeScope);
    scopeLayout->addWidget(selectedScope);
    newChart = new QCheckBox(QStringLiteral("Create in a New Chart"), this);
    newChart->setObjectName(QStringLiteral("newChart"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {newButton, copyButton, deleteButton, descriptionButton, activateButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(buttons);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(scope);
    bottom->addWidget(newChart);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);

    (rules.CheckBoxesShown() ? selectedScope : activeScope)->setChecked(true);
    newChart->setChecked(true);
    rules.Open();
    Refresh();

    // Both signals lead to OnRowClicked: itemClicked covers the mouse, currentItemChanged also the
    // arrow keys. A click on another row fires both, which does no harm because selecting the same
    // row twice gives the same result.
    connect(list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnRowClicked(item); });
    connect(list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnRowClicked(item); });
    connect(list, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
    connect(newButton, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(descriptionButton, &QPushButton::clicked, this, [this] { OnDescription(); });
    connect(activateButton, &QPushButton::clicked, this, [this] { OnActivate(); });
    // The clicked signal comes from the user's action and not from setChecked, so showing a scope
    // never writes it back. Refresh must follow, since the scope decides whether the rows have
    // check boxes.
    connect(activeScope, &QRadioButton::clicked, this, [this] {
        rules.SetTriggerScope(0);
        Refresh();
    });
    connect(selectedScope, &QRadioButton::clicked, this, [this] {
        rules.SetTriggerScope(1);
        Refresh();
    });
    // The slot is virtual, so this reaches the override below with its refusal check, although it
    // names QDialog::accept.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Throws the items away and makes them again in the order of the rules' rows. Item index and row
// index are therefore the same number, and the handlers rely on this when they pass
// indexOfTopLevelItem to the rules. Item pointers don't survive a call.
void ChannelsDialog::Refresh() {
    // Clearing the list, setting texts and choosing the current item all emit signals. Without the
    // flag those would come back as selections and ticks and overwrite the state being drawn.
    filling = true;
    list->clear();
    const auto& rows = rules.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ChannelRow& row = rows[i];
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::fromStdString(row.id));
        item->setText(1, QString::fromStdString(row.description));
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setTextAlignment(1, Qt::AlignCenter);
        if (rules.CheckBoxesShown())
            item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        const QColor text = row.active ? kActiveText : QColor(Qt::black);
        for (int c = 0; c < 2; ++c) {
            item->setForeground(c, text);
            item->setBackground(c, Qt::white);
        }
    }
    // With no rows the selected index is -1, topLevelItem returns null and nothing is selected.
    if (QTreeWidgetItem* selected = list->topLevelItem(rules.SelectedRow())) {
        list->setCurrentItem(selected);
        selected->setSelected(true);
        list->scrollToItem(selected);
    }
    filling = false;
    setWindowTitle(QString::fromStdString(rules.Caption()));
    // These lines also take back what SetControlsEnabled(true) switched on regardless of the
    // rules. With a single channel, for example, Delete goes grey again here.
    deleteButton->setEnabled(rules.EditsAllowed() && rules.DeleteEnabled());
    activateButton->setEnabled(rules.ActivateEnabled());
    newButton->setEnabled(rules.EditsAllowed());
    copyButton->setEnabled(rules.EditsAllowed());
}

// The item is null when the list loses its current item, as it does on clear. Only Activate
// depends on which row is selected, so a full Refresh isn't needed.
void ChannelsDialog::OnRowClicked(QTreeWidgetItem* item) {
    if (filling || item == nullptr)
        return;
    rules.SelectRow(list->indexOfTopLevelItem(item));
    activateButton->setEnabled(rules.ActivateEnabled());
}

// An item without a check box reports Unchecked, so when no boxes are shown the signal is ignored
// rather than clearing the channel's selected flag. The rules update their own row, so no redraw
// follows.
void ChannelsDialog::OnItemChanged(QTreeWidgetItem* item) {
    if (filling || item == nullptr || !rules.CheckBoxesShown())
        return;
    rules.SetChecked(list->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
}

// Locks the list and the command buttons while a command runs. Switching on enables all of them,
// even those the rules forbid, so a Refresh has to come after it.
void ChannelsDialog::SetControlsEnabled(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{newButton, deleteButton, copyButton, descriptionButton,
                                         activateButton, newChart, list})
        w->setEnabled(on);
}

// The handler is optional, and calling an empty std::function would throw.
void ChannelsDialog::Changed() {
    if (changed)
        changed();
}

// The order matters here and in the other command handlers: unlock first, then let Refresh apply
// the rules' restrictions, and notify last, so that the handler runs when the dialog already shows
// the new state.
void ChannelsDialog::OnNew() {
    SetControlsEnabled(false);
    rules.New(newChart->isChecked());
    SetControlsEnabled(true);
    Refresh();
    Changed();
}

void ChannelsDialog::OnCopy() {
    SetControlsEnabled(false);
    rules.Copy(newChart->isChecked());
    SetControlsEnabled(true);
    Refresh();
    Changed();
}

// Any answer other than OK leaves before a control or channel is touched.
void ChannelsDialog::OnDelete() {
    if (op::Current().MessageBox(ChannelsDialogRules::kDeleteQuestion, "Warning",
                                 op::kOkCancel | op::kIconExclamation) != op::kAnswerOk)
        return;
    SetControlsEnabled(false);
    rules.Delete();
    SetControlsEnabled(true);
    Refresh();
    Changed();
}

// Cancelling leaves ok false and the description as it was, whereas confirming an empty text does
// set an empty description. Changed isn't called, because neither the active channel nor the set
// of channels is different afterwards.
void ChannelsDialog::OnDescription() {
    if (rules.SelectedChannel() < 0)
        return;
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("Description"), QString(), QLineEdit::Normal,
                              QString::fromStdString(rules.SelectedDescription()), &ok);
    if (ok)
        rules.Describe(text.toStdString());
    Refresh();
}

void ChannelsDialog::OnActivate() {
    SetControlsEnabled(false);
    rules.Activate();
    SetControlsEnabled(true);
    Refresh();
    Changed();
}

// A non-empty refusal is shown as the message and the dialog stays open; an empty one lets the
// base class close it.
void ChannelsDialog::accept() {
    const std::string refusal = rules.CloseRefusal();
    if (!refusal.empty()) {
        op::Current().MessageBox(refusal, "Channels", op::kOk | op::kIconExclamation);
        return;
    }
    QDialog::accept();
}

} // namespace channelui
