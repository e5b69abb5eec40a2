/*
 * Shows the active trace's values as rows and keeps the selected row and the active marker in
 * step, in both directions. UpdateTable pulls the chart into table_, resets the model when the
 * columns were rebuilt, then SyncSelection selects the marker's row. The other way, a click or a
 * selection key ends in RowChosen, which asks the table to move the marker. Two flags keep these
 * paths apart: keyboardSelection_ marks a row change caused by a key, syncing_ one caused by
 * SyncSelection.
 */
#include "app/tracedata/ui/ShowDataDlg.h"

#include "app/tracedata/ui/TraceDataModel.h"
#include "chart/view/NewView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tracedata {

namespace {
const QColor kSelectedBack(49, 106, 197);

// Keys that may change the current row; eventFilter arms keyboardSelection_ for these alone.
bool MovesSelection(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}
} // namespace

CShowDataDlg::CShowDataDlg(CNewView* view, QWidget* parent) : QWidget(parent), view_(view) {
    model_ = new TraceDataModel(table_, this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("TraceDataList"));
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    // Scrolling by item makes the scroll bar's value a row number, which SyncSelection relies on
    // when it sets the new top row.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    list_->horizontalHeader()->setStretchLastSection(false);
    QPalette colours = list_->palette();
    // Both groups get the same colours, so the marker's row stays as visible when the focus is
    // elsewhere, for example in the chart.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, kSelectedBack);
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
        colours.setColor(group, QPalette::Base, Qt::white);
        colours.setColor(group, QPalette::Text, Qt::black);
    }
    list_->setPalette(colours);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);

    choices_ = new QWidget(this);
    // The label above the boxes, the permittivity's three beside each other and the
    // permeability's below them: a pane beside the charts stays narrow.
    auto* row = new QGridLayout(choices_);
    row->setContentsMargins(4, 2, 4, 2);
    label_ = new QLabel(QStringLiteral("Columns Displayed:"), choices_);
    row->addWidget(label_, 0, 0, 1, 3);
    for (int c = 0; c < TraceDataTable::kChoiceCount; ++c) {
        auto* box = new QCheckBox(QString::fromUtf8(TraceDataTable::ChoiceTexts()[c]), choices_);
        // Ticked before the connect, so setting up a box starts no rebuild; the table also begins
        // with all six choices ticked.
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this, c](bool on) {
            table_.SetChoiceChecked(c, on);
            UpdateTable(true);
        });
        boxes_[static_cast<std::size_t>(c)] = box;
        // Row 0 holds the label, so choice 4 lands in row 2, column 1.
        row->addWidget(box, 1 + c / 3, c % 3);
    }
    // The empty fourth column takes the spare width and keeps the boxes together at the left.
    row->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(choices_);
    layout->addWidget(list_, 1);

    connect(list_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            RowChosen(index.row());
        }
    });
    // A mouse click also changes the current row, but clicked already handles it. Only a change
    // announced by a key press may choose a row here, and the flag is used up before RowChosen
    // runs, so one key press moves the marker at most once.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (!keyboardSelection_ || syncing_) {
                    return;
                }
                keyboardSelection_ = false;
                if (current.isValid()) {
                    RowChosen(current.row());
                }
            });
    ShowChoices(true);
    UpdateTable(true);
}

CShowDataDlg::~CShowDataDlg() = default;

bool CShowDataDlg::eventFilter(QObject* watched, QEvent* event) {
    // A key that moved nothing (the last row and Down) must not make the next click count
    // twice.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        keyboardSelection_ = false;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (MovesSelection(key)) {
            keyboardSelection_ = true;
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            return true; // the embedded table closes nothing
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CShowDataDlg::ShowChoices(bool shown) {
    choices_->setVisible(shown);
}

void CShowDataDlg::Clear() {
    table_.Clear();
    model_->Reset();
}

void CShowDataDlg::SetPermeabilityColumns(bool on) {
    table_.SetPermeabilityColumns(on);
    UpdateTable(true);
}

// Without a view or an active chart the old contents stay; emptying them is left to Clear. The
// model is reset only when Update reports a rebuild, so a mere marker move keeps the rows and just
// moves the selection.
void CShowDataDlg::UpdateTable(bool rebuild) {
    if (view_ == nullptr) {
        return;
    }
    const CPlotModel* chart = view_->GetActivePlot();
    if (chart == nullptr) {
        return;
    }
    if (table_.Update(chart, rebuild)) {
        model_->Reset();
        // Widths come after the reset, once the header has sections for the new columns.
        for (std::size_t c = 0; c < table_.Columns().size(); ++c) {
            list_->setColumnWidth(static_cast<int>(c), table_.Columns()[c].width);
        }
    }
    ShowChoices(table_.ChoicesShown());
    SyncSelection();
}

// Scrolls no further than needed to show the marker's row, then selects it. With 20 visible rows
// and top row 0, row 25 makes row 6 the top, so that 25 is the last one visible.
void CShowDataDlg::SyncSelection() {
    const int row = table_.MarkerRow();
    if (row < 0) {
        return;
    }
    // rowAt gives -1 when no row lies at the top edge, as in an empty list; that counts as row 0.
    const int top = std::max(0, list_->rowAt(0));
    const int rowHeight = std::max(1, list_->verticalHeader()->defaultSectionSize());
    // Integer division leaves out a partly visible last row; the lower bound of 1 covers a
    // viewport without height yet.
    const int visible = std::max(1, list_->viewport()->height() / rowHeight);
    const int newTop = TraceDataTable::ScrollTop(row, top, visible);
    if (newTop != top) {
        list_->verticalScrollBar()->setValue(newTop);
    }
    // setCurrentIndex emits currentRowChanged before it returns. Were a key press still pending,
    // the handler would take this for the operator's choice and issue a marker command.
    syncing_ = true;
    const QModelIndex index = model_->index(row, 0);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    syncing_ = false;
}

void CShowDataDlg::RowChosen(int row) {
    if (view_ == nullptr) {
        return;
    }
    table_.MoveMarkerToRow(row, view_->GetActivePlot(), *view_);
}

} // namespace tracedata
