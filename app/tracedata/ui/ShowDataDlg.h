#pragma once
// CShowDataDlg: the content of the "Trace Data" pane. A virtual list of the active trace's
// values under "Columns Displayed:" and six check boxes choosing the material columns.
// Clicking a row, or moving to one with the keyboard, moves the active marker there;
// Enter and Escape close nothing.

#include "app/tracedata/TraceDataTable.h"

#include <QWidget>
#include <array>

class CNewView;
class QCheckBox;
class QLabel;
class QTableView;

namespace tracedata {

class TraceDataModel;

class CShowDataDlg : public QWidget {
public:
    static constexpr int kListId = 1215;
    static constexpr int kFirstCheckBoxId = 1219;
    static constexpr int kLabelId = 1225;

    // view: the chart view whose active chart the table follows; null means none.
    explicit CShowDataDlg(CNewView* view, QWidget* parent = nullptr);
    ~CShowDataDlg() override;

    // Follows the active trace (see TraceDataTable::Update), then selects the marker's row.
    void UpdateTable(bool rebuild);
    // Empties the table and forgets the trace.
    void Clear();

    const TraceDataTable& Table() const { return table_; }
    // Whether the permeability boxes add columns; the table is built anew.
    void SetPermeabilityColumns(bool on);
    // See TraceDataTable::SetTeAndTmResults; the table is rebuilt.
    void SetTeAndTmResults(bool on) {
        table_.SetTeAndTmResults(on);
        UpdateTable(true);
    }
    QTableView* List() const { return list_; }
    QCheckBox* CheckBox(int choice) const { return boxes_[static_cast<std::size_t>(choice)]; }
    QLabel* Label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowChoices(bool shown);
    void SyncSelection();
    void RowChosen(int row);

    CNewView* view_;
    TraceDataTable table_;
    TraceDataModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QLabel* label_ = nullptr;
    QWidget* choices_ = nullptr;
    std::array<QCheckBox*, TraceDataTable::kChoiceCount> boxes_{};
    bool keyboardSelection_ = false;
    bool syncing_ = false;
};

} // namespace tracedata
