/*
 * Shows one marker slot at a time and turns each operation of a control into a call on the rules
 * object, followed by a repaint of the view. Choosing a slot makes the rules return its control
 * states, which Show copies into the widgets. The position field has no button of its own: an
 * event filter applies it on Enter or when the user leaves it. Changes take effect as they are
 * made, not on OK.
 */
#include "chart/marker/ui/MarkerDialog.h"

#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The view is dereferenced here and must not be null. The rules get the plot active at this
// moment, and the dialog never hands them another.
CMarkerDialog::CMarkerDialog(CNewView* view, QWidget* parent)
    : QDialog(parent), view(view), rules(view->GetActivePlot(), *view, GetCommandHistory()) {
    setWindowTitle(QStringLiteral("Marker"));
    slotBox = new QComboBox(this);
    // Filled before the signals are connected: the first item added makes itself current, which
    // would otherwise already run Select.
    for (const std::string& name : CMarkerDialogRules::SlotNames())
        slotBox->addItem(QString::fromStdString(name));
    setAt = new QLineEdit(this);
    setAt->installEventFilter(this);
    on = new QCheckBox(QStringLiteral("On"), this);
    delta = new QCheckBox(QStringLiteral("Delta Marker"), this);
    discrete = new QCheckBox(QStringLiteral("Discrete"), this);
    coupled = new QCheckBox(QStringLiteral("Coupled Markers"), this);
    coupled->setChecked(rules.IsCouplingOn());
    allOff = new QPushButton(QStringLiteral("All Off"), this);
    // Push buttons in a dialog are auto-default; without this, Enter could press All Off.
    allOff->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout;
    grid->addWidget(slotBox, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Set At:"), this), 1, 0);
    grid->addWidget(setAt, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("MHz"), this), 1, 2);
    grid->addWidget(on, 2, 0);
    grid->addWidget(delta, 2, 1);
    grid->addWidget(discrete, 3, 0);
    grid->addWidget(coupled, 3, 1);
    grid->addWidget(allOff, 4, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // clicked, not toggled: showing a slot's state must not run commands.
    connect(slotBox, &QComboBox::currentIndexChanged, this,
            [this](int slot) { Show(rules.Select(slot)); });
    connect(on, &QCheckBox::clicked, this, [this](bool checked) {
        // Switching takes along the typed position and both boxes, so the rules receive what the
        // dialog shows at that moment.
        rules.SwitchOn(slotBox->currentIndex(), checked, setAt->text().toStdString(),
                       delta->isChecked(), discrete->isChecked());
        Changed();
    });
    connect(delta, &QCheckBox::clicked, this, [this](bool checked) {
        rules.SwitchDelta(slotBox->currentIndex(), checked);
        Changed();
    });
    connect(discrete, &QCheckBox::clicked, this, [this](bool checked) {
        rules.SwitchDiscrete(slotBox->currentIndex(), checked);
        Changed();
    });
    connect(coupled, &QCheckBox::clicked, this, [this](bool checked) {
        // Coupling takes no slot number, yet nothing is switched while no slot is selected.
        if (slotBox->currentIndex() < 0)
            return;
        rules.SwitchCoupling(checked);
        Changed();
    });
    connect(allOff, &QPushButton::clicked, this, [this] {
        // The slot shown may have changed too, so its controls are refilled from the result.
        Show(rules.AllOff(slotBox->currentIndex()));
        Changed();
    });
    // Both buttons just close the dialog with their result code; reject does not take back here
    // what the controls have already done.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const int initial = rules.InitialSlot();
    // setCurrentIndex emits nothing when the index stays the same. If the initial slot is 0, which
    // the box already shows, the controls must be filled directly; any other slot fills them
    // through the signal.
    if (slotBox->currentIndex() == initial)
        Show(rules.Select(initial));
    else
        slotBox->setCurrentIndex(initial);
}

CMarkerDialog::~CMarkerDialog() {
    // The edit is a child widget, deleted by the base class after this body, so its late events
    // must no longer come through this dialog's filter.
    setAt->removeEventFilter(this);
}

void CMarkerDialog::Show(const std::optional<MarkerControls>& controls) {
    // Without a result the controls keep what they show.
    if (!controls)
        return;
    setAt->setText(QString::fromStdString(controls->setAt));
    on->setChecked(controls->on);
    delta->setChecked(controls->delta);
    delta->setEnabled(controls->deltaEnabled);
    discrete->setChecked(controls->discrete);
    view->update();
}

void CMarkerDialog::ApplySetAt() {
    // The field is rewritten only if the rules return a text; otherwise the typed one stays.
    if (const auto shown = rules.SetAt(slotBox->currentIndex(), setAt->text().toStdString()))
        setAt->setText(QString::fromStdString(*shown));
    Changed();
}

void CMarkerDialog::Changed() {
    view->update();
}

bool CMarkerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == setAt) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ApplySetAt();
                // Consuming the key keeps it from reaching the dialog, where it would press the
                // default button and close it. The focus stays in the edit, so leaving it later
                // applies the text shown once more.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && isVisible()) {
            // Only the user leaving the edit; the window losing the focus or closing (also on
            // Cancel) moves nothing.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Tabbing to another control applies the text; opening a popup such as the edit's
            // context menu does not.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                ApplySetAt();
        }
    }
    return QDialog::eventFilter(watched, event);
}
