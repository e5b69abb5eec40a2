/*
 * Turns a left click on a table cell into an in-place edit and brings the result back into the
 * cell. The press is mapped to a row and column, the base class updates the selection, and
 * EditCell then picks the drop-down or the text editor by the column sets. Both editors are
 * created on first use, live in the viewport and are reused. Either one reports its end through
 * Finished, which leads to EditEnded, where the cell is written before the owner is told.
 */
#include "platform/ui/controls/ComboListCtrl.h"

#include "platform/ui/controls/ControlRules.h"
#include "platform/ui/controls/InPlaceCombo.h"
#include "platform/ui/controls/InPlaceEdit.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <vector>

CComboListCtrl::CComboListCtrl(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0); // columns may be narrowed to nothing
    // Scrolling takes the focus to the list, which ends an open edit.
    auto toList = [this] {
        // Taking the focus normally ends the edit through the editor's focus-out handler. The
        // Finish calls below cover an editor that did not have the focus, and do nothing once the
        // edit has ended.
        if ((m_edit != nullptr && m_edit->IsEditing()) ||
            (m_drop != nullptr && m_drop->IsEditing()))
            setFocus(Qt::OtherFocusReason);
        if (m_edit != nullptr)
            m_edit->Finish();
        if (m_drop != nullptr)
            m_drop->Finish();
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, toList);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, toList);
}

CComboListCtrl::~CComboListCtrl() {
    // An editor losing the focus while the children go must not reach a list half gone.
    if (m_edit != nullptr)
        m_edit->disconnect(this);
    if (m_drop != nullptr)
        m_drop->disconnect(this);
}

void CComboListCtrl::SetComboColumn(int column, bool combo) {
    if (combo)
        m_combo.insert(column);
    else
        m_combo.erase(column);
}

// Read-only wins over combo: EditCell tests this set first, so a column in both is not edited.
void CComboListCtrl::SetReadOnlyColumn(int column, bool readOnly) {
    if (readOnly)
        m_readOnly.insert(column);
    else
        m_readOnly.erase(column);
}

CInPlaceEdit* CComboListCtrl::OpenTextEditor() const {
    return m_edit != nullptr && m_edit->IsEditing() ? m_edit : nullptr;
}

CInPlaceCombo* CComboListCtrl::OpenDropDown() const {
    return m_drop != nullptr && m_drop->IsEditing() ? m_drop : nullptr;
}

void CComboListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    // Hidden columns stay in the list with width 0, which keeps indexes equal to column numbers
    // while no click can land on them. With widths 50, 0, 80 an x of 60 gives column 2.
    std::vector<int> widths;
    for (int c = 0; c < columnCount(); ++c)
        widths.push_back(isColumnHidden(c) ? 0 : columnWidth(c));
    // The widths count from the start of the first column, so the scrolled distance is added to
    // the viewport position.
    const int column = velloran::ui::HitTestColumn(widths, at.x() + horizontalOffset());
    if (row < 0 || column < 0)
        return; // outside every cell: not even a selection change
    // The base class has to run first, because it makes the clicked row current and the test below
    // relies on that.
    QTableWidget::mousePressEvent(event);
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    if (currentRow() == row && m_labelEditing)
        EditCell(row, column);
}

// Scrolls before measuring, as scrolling moves the cell's rectangle. A scroll also ends an open
// edit, so this must be called before an editor's Start. The result is clipped to the viewport,
// except that it may reach one row height below the bottom.
QRect CComboListCtrl::CellRect(int row, int column) {
    QTableWidgetItem* item = this->item(row, column);
    if (item != nullptr)
        scrollToItem(item);
    QRect r = visualRect(model()->index(row, column));
    return r.intersected(viewport()->rect().adjusted(0, 0, 0, r.height()));
}

bool CComboListCtrl::EditCell(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() ||
        m_readOnly.count(column) != 0)
        return false;
    // A cell that has no item yet is edited as empty text; EditEnded creates the item.
    const QTableWidgetItem* cell = item(row, column);
    const QString text = cell != nullptr ? cell->text() : QString();
    if (m_combo.count(column) != 0) {
        // Tested before the owner is asked for choices, so a refused click emits nothing.
        if (columnWidth(column) < 10)
            return false;
        QStringList choices;
        // The list is read as soon as the signal returns, so the owner must fill it within the
        // slot and not later.
        emit ChoicesRequested(column, &choices);
        const QRect r = CellRect(row, column);
        // Creating the editor once also makes the connection once; a second connection would
        // report each ending twice.
        if (m_drop == nullptr) {
            m_drop = new CInPlaceCombo(viewport());
            connect(m_drop, &CInPlaceCombo::Finished, this, &CComboListCtrl::EditEnded);
        }
        m_drop->setFont(font());
        m_drop->setGeometry(r);
        // With rows of 20 pixels, 4 choices give 14 rows and a reach of 280, while 12 choices give
        // 11 rows and 220. The inner max in the next statement guards the division when the
        // clipped cell has no height.
        m_dropReach =
            r.height() * velloran::ui::DropDownExtraRows(static_cast<int>(choices.size()));
        m_drop->setMaxVisibleItems(std::max(1, m_dropReach / std::max(1, r.height())));
        m_drop->Start(row, column, choices, text);
        return true;
    }
    if (m_edit == nullptr) {
        m_edit = new CInPlaceEdit(viewport());
        connect(m_edit, &CInPlaceEdit::Finished, this, &CComboListCtrl::EditEnded);
    }
    m_edit->setFont(font());
    m_edit->setGeometry(CellRect(row, column));
    m_edit->Start(row, column, text, m_valid);
    return true;
}

// Also runs after a cancelled edit, with the initial text. The table may have shrunk during the
// edit, so the cell is written only if it still exists, but the owner is told in either case.
void CComboListCtrl::EditEnded(int row, int column, const QString& text) {
    m_dropReach = 0;
    if (row < rowCount() && column < columnCount()) {
        QTableWidgetItem* cell = item(row, column);
        if (cell == nullptr)
            setItem(row, column, cell = new QTableWidgetItem);
        cell->setText(text);
    }
    emit CellEditEnded(row, column, text);
}
