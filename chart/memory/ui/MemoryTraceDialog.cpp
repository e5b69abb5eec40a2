/*
 * Builds the dialog and connects its lists and buttons to the selection model and the memory
 * actions. The lists hold no state of their own: a user's row change goes into choice_, and Show
 * then redraws both lists and sets the buttons from it. A button handler checks its condition
 * again, runs one action through the command history, refreshes the rows where memories may have
 * come or gone, and calls Show.
 */
#include "chart/memory/ui/MemoryTraceDialog.h"

#include "chart/memory/ui/ListRows.h"
#include "chart/memory/ui/MemoryDialogActions.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "model/containers/DataMemoryMgr.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

CMemoryTraceDialog::CMemoryTraceDialog(QWidget* parent, CNewView* view)
    : CMemoryTraceDialog(parent, view, GetCommandHistory()) {}

// The history is kept by reference and must outlive the dialog; the shorter constructor passes the
// application's own.
CMemoryTraceDialog::CMemoryTraceDialog(QWidget* parent, CNewView* view, CCommandHistory& history)
    : QDialog(parent), view_(view), history_(history) {
    setWindowTitle(QStringLiteral("Data To Memory"));

    auto* dataBox = new QGroupBox(QStringLiteral("Data"), this);
    data_ = new QListWidget(dataBox);
    (new QVBoxLayout(dataBox))->addWidget(data_);
    auto* memoryBox = new QGroupBox(QStringLiteral("Memory"), this);
    memories_ = new QListWidget(memoryBox);
    (new QVBoxLayout(memoryBox))->addWidget(memories_);

    new_ = new QPushButton(QStringLiteral("New >>"), this);
    overwrite_ = new QPushButton(QStringLiteral("Overwrite >>"), this);
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    display_ = new QPushButton(QStringLiteral("Display on Screen"), this);
    // Keeps the Enter key in the dialog from setting off one of these actions.
    for (QPushButton* b : {new_, overwrite_, delete_, display_})
        b->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new_);
    buttons->addWidget(overwrite_);
    buttons->addStretch();
    auto* close = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(dataBox, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(memoryBox, 0, 2);
    auto* memoryButtons = new QHBoxLayout;
    memoryButtons->addWidget(delete_);
    memoryButtons->addWidget(display_);
    grid->addLayout(memoryButtons, 1, 2);
    grid->addWidget(close, 2, 0, 1, 3);

    // Row changes made while Show fills the lists are ignored; they would call Show again from
    // within itself and overwrite the selection being displayed.
    connect(data_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_)
            return;
        choice_.SelectData(row, *GetDataMemoryMgr());
        Show();
    });
    // Selecting a memory leaves the data row alone, whereas selecting a data row above rebuilds
    // the memory list.
    connect(memories_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_)
            return;
        choice_.SelectMemory(row);
        Show();
    });
    connect(new_, &QPushButton::clicked, this, &CMemoryTraceDialog::OnNew);
    connect(overwrite_, &QPushButton::clicked, this, &CMemoryTraceDialog::OnOverwrite);
    connect(delete_, &QPushButton::clicked, this, &CMemoryTraceDialog::OnDelete);
    connect(display_, &QPushButton::clicked, this, &CMemoryTraceDialog::OnDisplay);
    // Each action has already gone through the history when its button was clicked, so closing has
    // nothing left to apply, and Cancel takes nothing back.
    connect(close, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The first fill needs the widgets created above, since Show writes to both lists and all four
    // action buttons.
    choice_.Refill(*GetScreenTraceMgr(), *GetDataMemoryMgr());
    Show();
}

CMemoryTraceDialog::~CMemoryTraceDialog() = default;

void CMemoryTraceDialog::Show() {
    filling_ = true;
    ShowRows(*data_, choice_.DataRows(), choice_.DataSelection());
    ShowRows(*memories_, choice_.MemoryRows(), choice_.MemorySelection());
    filling_ = false;
    // Without a view all four buttons are disabled. A view without an active chart disables only
    // the display button, as storing and deleting need no chart.
    const bool hasChart = view_ != nullptr && view_->GetActivePlotIndex() >= 0;
    new_->setEnabled(view_ != nullptr && choice_.CanAddMemory());
    overwrite_->setEnabled(view_ != nullptr && choice_.CanOverwrite());
    delete_->setEnabled(view_ != nullptr && choice_.CanDelete());
    display_->setEnabled(choice_.CanDisplay(hasChart));
}

void CMemoryTraceDialog::OnNew() {
    if (view_ == nullptr || !choice_.CanAddMemory())
        return;
    // The result is not needed: if the trace has gone nothing was stored, and the refill simply
    // lists what exists.
    AddMemory(*view_, history_, *choice_.SelectedData());
    choice_.RefillMemories(*GetDataMemoryMgr());
    Show();
}

void CMemoryTraceDialog::OnOverwrite() {
    if (view_ == nullptr || !choice_.CanOverwrite())
        return;
    // No memory is added or removed here, so the rows are redrawn without a refill.
    OverwriteMemory(*view_, history_, *choice_.SelectedData(), *choice_.SelectedMemory());
    Show();
}

void CMemoryTraceDialog::OnDelete() {
    if (view_ == nullptr || !choice_.CanDelete())
        return;
    // The selected row lives in the list that the refill replaces, so the action must use it
    // first. Deleting the last of three memories then leaves the second one selected.
    DeleteMemory(*view_, history_, *choice_.SelectedMemory());
    choice_.RefillMemories(*GetDataMemoryMgr());
    Show();
}

void CMemoryTraceDialog::OnDisplay() {
    // The active chart is asked for again at the click, since it may have changed after Show last
    // set the button.
    if (view_ == nullptr || !choice_.CanDisplay(view_->GetActivePlotIndex() >= 0))
        return;
    DisplayMemory(*view_, history_, *choice_.SelectedMemory());
    Show();
}
