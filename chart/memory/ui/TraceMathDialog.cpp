/*
 * Builds the equation and statistics controls and ties them to a choice object that holds the rows
 * and selections. A change in a list or box goes into the choice first, and Show() then redraws
 * the lists and buttons from it. The two display buttons check the choice again, run their action
 * through the command history and reload the rows.
 */
#include "chart/memory/ui/TraceMathDialog.h"

#include "chart/memory/ui/ListRows.h"
#include "chart/memory/ui/MemoryDialogActions.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "model/containers/DataMemoryMgr.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CTraceMathDialog::CTraceMathDialog(CNewView* view, QWidget* parent)
    : CTraceMathDialog(view, parent, GetCommandHistory()) {}

// The history is kept by reference, so it must outlive the dialog.
CTraceMathDialog::CTraceMathDialog(CNewView* view, QWidget* parent, CCommandHistory& history)
    : QDialog(parent), view_(view), history_(history) {
    setWindowTitle(QStringLiteral("Trace Math"));

    auto* regular = new QGroupBox(QStringLiteral("Regular Math"), this);
    left_ = new QListWidget(regular);
    operators_ = new QListWidget(regular);
    for (const char* text : CTraceMathChoice::Operators())
        operators_->addItem(QString::fromLatin1(text));
    operators_->setMaximumWidth(60);
    right_ = new QListWidget(regular);
    equation_ = new QPushButton(QStringLiteral("Display On Screen"), regular);
    auto* regularGrid = new QGridLayout(regular);
    regularGrid->addWidget(new QLabel(QStringLiteral("Left Operand"), regular), 0, 0);
    regularGrid->addWidget(new QLabel(QStringLiteral("Operator"), regular), 0, 1);
    regularGrid->addWidget(new QLabel(QStringLiteral("Right Operand"), regular), 0, 2);
    regularGrid->addWidget(left_, 1, 0);
    regularGrid->addWidget(operators_, 1, 1);
    regularGrid->addWidget(right_, 1, 2);
    regularGrid->addWidget(equation_, 2, 2);

    auto* statistics = new QGroupBox(QStringLiteral("Statistics"), this);
    auto* statisticsRow = new QHBoxLayout(statistics);
    const char* const names[] = {"Mean", "Upper Std Dev", "Lower Std Dev"};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(QString::fromLatin1(names[i]), statistics);
        statisticsRow->addWidget(boxes_[i]);
        // The index is captured by value because the loop variable is gone when the box is
        // toggled. Show() doesn't write to the boxes, so this handler needs no filling_ check.
        connect(boxes_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            choice_.SetStatistic(static_cast<int>(i), on);
            Show();
        });
    }
    statistics_ = new QPushButton(QStringLiteral("Display On Screen"), statistics);
    statisticsRow->addWidget(statistics_);
    // Push buttons in a dialog are auto-default, so Enter in a list could otherwise press one of
    // these.
    for (QPushButton* b : {equation_, statistics_})
        b->setAutoDefault(false);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* column = new QVBoxLayout(this);
    column->addWidget(regular);
    column->addWidget(statistics);
    column->addWidget(close);

    connect(left_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Show() raises filling_ while it fills the lists; a row change it causes is not a new
        // choice and must not start Show() again.
        if (filling_)
            return;
        choice_.SelectLeft(row);
        Show();
    });
    connect(operators_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_)
            return;
        choice_.SelectOperator(row);
        Show();
    });
    connect(right_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_)
            return;
        choice_.SelectRight(row);
        Show();
    });
    connect(equation_, &QPushButton::clicked, this, &CTraceMathDialog::OnEquation);
    connect(statistics_, &QPushButton::clicked, this, &CTraceMathDialog::OnStatistics);
    // Ok and Cancel both just close the dialog with a different result; neither takes back what
    // has already been displayed.
    connect(close, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Runs last because Show() uses the lists and both buttons, which must exist by then.
    choice_.Refill(*GetScreenTraceMgr(), *GetDataMemoryMgr());
    Show();
}

CTraceMathDialog::~CTraceMathDialog() = default;

bool CTraceMathDialog::HasActiveChart() const {
    return view_ != nullptr && view_->GetActivePlotIndex() >= 0;
}

void CTraceMathDialog::Show() {
    filling_ = true;
    // Changing the left row may have replaced the right rows, so both lists are written out again
    // each time.
    ShowRows(*left_, choice_.LeftRows(), choice_.LeftSelection());
    ShowRows(*right_, choice_.RightRows(), choice_.RightSelection());
    {
        // Setting the row would emit currentRowChanged; the braces end the blocking as soon as the
        // row is set.
        const QSignalBlocker quiet(operators_);
        operators_->setCurrentRow(choice_.OperatorSelection());
    }
    filling_ = false;
    equation_->setEnabled(choice_.CanDisplayEquation(HasActiveChart()));
    statistics_->setEnabled(choice_.CanDisplayStatistics(HasActiveChart()));
}

void CTraceMathDialog::OnEquation() {
    // Passing this check means that the view, both operands and the operator are present, so the
    // pointers below can be dereferenced.
    if (!choice_.CanDisplayEquation(HasActiveChart()))
        return;
    // The operands are references into the choice's own rows, so the refill has to wait until the
    // call has returned. On failure the rows stay as they were.
    if (DisplayEquation(*view_, history_, *choice_.SelectedLeft(), choice_.Operation(),
                        *choice_.SelectedRight()))
        choice_.Refill(*GetScreenTraceMgr(), *GetDataMemoryMgr());
    Show();
}

void CTraceMathDialog::OnStatistics() {
    if (!choice_.CanDisplayStatistics(HasActiveChart()))
        return;
    DisplayStatistics(*view_, history_, choice_.Statistics());
    // Reloads the operand lists whatever the call did, so that new math traces can appear in them.
    choice_.Refill(*GetScreenTraceMgr(), *GetDataMemoryMgr());
    Show();
}
