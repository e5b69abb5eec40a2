/*
 * Shows the state of m_editor in two editable tables, check boxes and buttons, and passes the
 * operator's actions to it. A button runs one editor action through Then, which afterwards redraws
 * everything from the editor; a finished cell edit is followed by the same full redraw, while a
 * new line selection redraws only the points. The tables are a view: their cells are rebuilt from
 * the editor's rows on each refill. Refills block the widgets' signals, so that filling them does
 * not come back as operator input.
 */
#include "chart/limit/ui/LimitLineDlg.h"

#include "platform/ui/controls/ComboListCtrl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// setItem gives the new item to the table, which deletes the one it replaces, so repeated refills
// do not pile up items.
void SetRow(CComboListCtrl* list, int row, const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c)
        list->setItem(row, static_cast<int>(c), new QTableWidgetItem(Q(cells[c])));
}

// Clearing comes first, so that a negative row, meaning no selection, ends with nothing selected.
void SelectRow(CComboListCtrl* list, int row) {
    list->clearSelection();
    if (row < 0)
        return;
    list->setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollToItem(list->item(row, 0));
}

// Takes the smallest row instead of relying on the order of selectedItems. The result is -1 when
// nothing is selected.
int FirstSelectedRow(const CComboListCtrl* list) {
    const QList<QTableWidgetItem*> items = list->selectedItems();
    int row = -1;
    for (const QTableWidgetItem* item : items)
        if (row < 0 || item->row() < row)
            row = item->row();
    return row;
}

} // namespace

// The controls are created without a parent and get one through the layouts they are added to, so
// Qt deletes them together with this widget.
CLimitLineDlg::CLimitLineDlg(ILimitLineHost& host, QWidget* parent)
    : QWidget(parent), m_editor(host), m_lineList(new CComboListCtrl),
      m_pointList(new CComboListCtrl), m_testOn(new QCheckBox("Limit Test ON")),
      m_lineOn(new QCheckBox("Limit Vudo ON")), m_allChannels(new QCheckBox("All Channels")),
      m_addLine(new QPushButton("Add")), m_import(new QPushButton("Import")),
      m_deleteLine(new QPushButton("Delete")), m_addPoint(new QPushButton("Add")),
      m_deletePoint(new QPushButton("Delete")), m_save(new QPushButton("Save")),
      m_load(new QPushButton("Load")), m_apply(new QPushButton("Apply")) {
    auto* top = new QVBoxLayout(this);
    auto* switches = new QHBoxLayout;
    switches->addWidget(m_testOn);
    switches->addWidget(m_lineOn);
    switches->addWidget(m_allChannels);
    switches->addStretch();
    top->addLayout(switches);
    // The operator never changes the all-channels flag here.
    m_allChannels->hide();

    // Puts a list above its buttons in a titled box and appends the box to the dialog, so the
    // order of the calls is the order on screen.
    auto group = [&](const char* title, CComboListCtrl* list,
                     std::initializer_list<QPushButton*> b) {
        auto* box = new QGroupBox(title);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(list);
        auto* buttons = new QHBoxLayout;
        for (QPushButton* button : b)
            buttons->addWidget(button);
        buttons->addStretch();
        layout->addLayout(buttons);
        top->addWidget(box);
    };
    group("Limit Vudo Traces", m_lineList, {m_addLine, m_import, m_deleteLine});
    group("Limit Vudo Points", m_pointList, {m_addPoint, m_deletePoint});
    auto* files = new QHBoxLayout;
    files->addWidget(m_save);
    files->addWidget(m_load);
    files->addWidget(m_apply);
    files->addStretch();
    top->addLayout(files);

    m_lineList->setColumnCount(4);
    m_lineList->setHorizontalHeaderLabels({"No.", "Type", "Target", ""});
    m_lineList->SetReadOnlyColumn(0, true);
    m_lineList->SetComboColumn(1, true);
    m_lineList->SetComboColumn(2, true);
    // Column 3 holds no text; it is a filler to which SizeColumns gives the width left over.
    m_lineList->SetReadOnlyColumn(3, true);
    m_pointList->setColumnCount(4);
    m_pointList->setHorizontalHeaderLabels({"No.", "X (MHz)", "Y", "Connected"});
    m_pointList->SetReadOnlyColumn(0, true);
    m_pointList->SetComboColumn(3, true);
    m_pointList->SetValidChars(CLimitLineEditor::kPointChars);
    // Each list at least as wide as its fixed columns and, for the points, three columns that
    // show their headings whole; the pane is kept as wide as the dialog, so nothing is cut.
    const int frames = 2 * m_pointList->frameWidth() +
                       m_pointList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int column = m_pointList->horizontalHeader()->fontMetrics().horizontalAdvance(
                           QStringLiteral("Connected")) +
                       2 * m_pointList->style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    // The fixed parts must agree with SizeColumns: 40 for the number column here, and 40 + 80 + 80
    // = 200 for the first three columns of the line list below.
    m_pointList->setMinimumWidth(40 + 3 * column + frames);
    m_lineList->setMinimumWidth(200 + column + frames);
    for (CComboListCtrl* list : {m_lineList, m_pointList}) {
        list->horizontalHeader()->setStretchLastSection(false);
        list->setMinimumHeight(120);
        // The choices travel back through out, so the handler has to run before the signal
        // returns, as a direct connection within one thread does.
        connect(list, &CComboListCtrl::ChoicesRequested, this,
                [this, list](int column, QStringList* out) { Choices(list, column, out); });
        connect(list, &CComboListCtrl::CellEditEnded, this,
                [this, list](int row, int column, const QString& text) {
                    CellEdited(list, row, column, text);
                });
    }
    // An empty selection is ignored, so the editor keeps its line and the points stay on show.
    // Only the points are refilled, because the line list is still in the middle of its own
    // selection change.
    connect(m_lineList, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = FirstSelectedRow(m_lineList);
        if (row < 0)
            return;
        m_editor.SelectLine(row);
        RefillPoints();
    });
    // An empty selection arrives as -1, which SelectPoint ignores.
    connect(m_pointList, &QTableWidget::itemSelectionChanged, this,
            [this] { m_editor.SelectPoint(FirstSelectedRow(m_pointList)); });
    connect(m_addLine, &QPushButton::clicked, this, [this] { Then(&CLimitLineEditor::AddLine); });
    connect(m_deleteLine, &QPushButton::clicked, this,
            [this] { Then(&CLimitLineEditor::DeleteLine); });
    connect(m_addPoint, &QPushButton::clicked, this, [this] { Then(&CLimitLineEditor::AddPoint); });
    connect(m_deletePoint, &QPushButton::clicked, this,
            [this] { Then(&CLimitLineEditor::DeletePoint); });
    connect(m_import, &QPushButton::clicked, this, [this] { Then(&CLimitLineEditor::Import); });
    connect(m_load, &QPushButton::clicked, this, [this] { Then(&CLimitLineEditor::Load); });
    connect(m_save, &QPushButton::clicked, this, [this] { Then(&CLimitLineEditor::Save); });
    connect(m_apply, &QPushButton::clicked, this, [this] { Then(&CLimitLineEditor::Apply); });
    // A switch changes no row, so updating the Apply button is enough and the lists keep their
    // state.
    connect(m_testOn, &QCheckBox::toggled, this, [this](bool on) {
        m_editor.SetTestOn(on);
        m_apply->setEnabled(m_editor.IsApplyEnabled());
    });
    connect(m_lineOn, &QCheckBox::toggled, this, [this](bool on) {
        m_editor.SetLineOn(on);
        m_apply->setEnabled(m_editor.IsApplyEnabled());
    });

    // Comes last, since the refill writes into the columns and controls set up above. Being
    // forced, it fills them even when there is no active chart.
    Reload(true, true);
}

CLimitLineDlg::~CLimitLineDlg() {
    // The lists outlive the editor rules while the children go; an edit ending then is lost.
    m_lineList->disconnect(this);
    m_pointList->disconnect(this);
}

// The widgets are left alone when the editor reports that the same key is still shown and no
// reload was forced.
void CLimitLineDlg::Reload(bool force, bool fromChart) {
    if (m_editor.Reload(force, fromChart))
        Refill();
}

// Refills even if the action changed nothing, for instance after a cancelled file choice; the same
// data is then simply drawn again.
void CLimitLineDlg::Then(void (CLimitLineEditor::*action)()) {
    (m_editor.*action)();
    Refill();
}

void CLimitLineDlg::Refill() {
    {
        // Without the block, changing the row count and selecting a row would raise
        // itemSelectionChanged and write the list's passing state into the editor's selection.
        const QSignalBlocker block(m_lineList);
        const std::vector<LimitLineRow> rows = m_editor.LineRows();
        m_lineList->setRowCount(static_cast<int>(rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            SetRow(m_lineList, static_cast<int>(r),
                   {rows[r].number, rows[r].type, rows[r].target, ""});
        SelectRow(m_lineList, m_editor.SelectedLine());
    }
    RefillPoints();
    {
        // setChecked emits toggled when the state changes, and the handlers of the first two boxes
        // would then record a change the operator never made.
        const QSignalBlocker a(m_testOn), b(m_lineOn), c(m_allChannels);
        m_testOn->setChecked(m_editor.IsTestOn());
        m_lineOn->setChecked(m_editor.IsLineOn());
        m_allChannels->setChecked(m_editor.GetAllChannels());
    }
    m_apply->setEnabled(m_editor.IsApplyEnabled());
}

// Also runs alone, when another line is selected. Without a selected line there are no rows and
// the list becomes empty.
void CLimitLineDlg::RefillPoints() {
    const QSignalBlocker block(m_pointList);
    const std::vector<LimitPointRow> rows = m_editor.PointRows();
    m_pointList->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        SetRow(m_pointList, static_cast<int>(r),
               {rows[r].number, rows[r].x, rows[r].y, rows[r].connected});
    SelectRow(m_pointList, m_editor.SelectedPoint());
    m_apply->setEnabled(m_editor.IsApplyEnabled());
}

// With both viewports 340 wide, the filler column gets 340 - 200 = 140 and each of the three point
// columns (340 - 40) / 3 = 100. The division rounds down, leaving at most two pixels free, and max
// keeps a narrow viewport from giving a negative width.
void CLimitLineDlg::SizeColumns() {
    const int lineWidth = m_lineList->viewport()->width();
    m_lineList->setColumnWidth(0, 40);
    m_lineList->setColumnWidth(1, 80);
    m_lineList->setColumnWidth(2, 80);
    m_lineList->setColumnWidth(3, std::max(0, lineWidth - 200));
    const int third = std::max(0, (m_pointList->viewport()->width() - 40) / 3);
    m_pointList->setColumnWidth(0, 40);
    for (int c = 1; c <= 3; ++c)
        m_pointList->setColumnWidth(c, third);
}

// SizeColumns is called from here alone, so the column widths are first set when the widget
// receives its first size.
void CLimitLineDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SizeColumns();
}

// A list other than m_lineList counts as the point list. Columns without choices leave out empty.
void CLimitLineDlg::Choices(CComboListCtrl* list, int column, QStringList* out) {
    out->clear();
    const auto which =
        list == m_lineList ? CLimitLineEditor::kLineList : CLimitLineEditor::kPointList;
    for (const std::string& choice : m_editor.Choices(which, column))
        out->append(Q(choice));
}

// The refill replaces the typed text with the stored value as the editor prints it, so 2400.50 in
// the X column becomes 2400.5. An edit the editor does not accept is put back the same way.
void CLimitLineDlg::CellEdited(CComboListCtrl* list, int row, int column, const QString& text) {
    const auto which =
        list == m_lineList ? CLimitLineEditor::kLineList : CLimitLineEditor::kPointList;
    m_editor.EndCellEdit(which, row, column, text.toStdString());
    Refill();
}
