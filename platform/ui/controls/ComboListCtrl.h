#pragma once
// A report-style list whose cells are edited in place: a click on a cell of a combo column
// opens a drop-down list whose choices the owner gives (ChoicesRequested), on any other
// column that is not read-only a text edit (typed characters limited to the valid ones when
// set). When the edit ends the cell takes the text and CellEditEnded reports it.

#include <QTableWidget>
#include <set>
#include <string>

class CInPlaceCombo;
class CInPlaceEdit;

class CComboListCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CComboListCtrl(QWidget* parent = nullptr);
    ~CComboListCtrl() override;

    void SetComboColumn(int column, bool combo);
    void SetReadOnlyColumn(int column, bool readOnly);
    void SetValidChars(const std::string& chars) { m_valid = chars; }
    const std::string& GetValidChars() const { return m_valid; }
    // Cell editing as a whole (the list's label editing); on by default.
    void SetLabelEditing(bool on) { m_labelEditing = on; }

    // Starts an edit of the cell as a click on it would; false when the cell cannot be edited
    // that way (read-only, out of range, a drop-down column narrower than 10 pixels).
    bool EditCell(int row, int column);
    // The open editor (null when none is open); tests and owners read its state.
    CInPlaceEdit* OpenTextEditor() const;
    CInPlaceCombo* OpenDropDown() const;
    // The height below its cell that the open drop-down reaches, in pixels (0 when none).
    int DropDownReach() const { return m_dropReach; }

signals:
    // Before a drop-down opens: the owner fills choices for the column.
    void ChoicesRequested(int column, QStringList* choices);
    // After a cell edit ended, the cell already holding text.
    void CellEditEnded(int row, int column, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect CellRect(int row, int column);
    void EditEnded(int row, int column, const QString& text);

    std::set<int> m_combo;
    std::set<int> m_readOnly;
    std::string m_valid;
    bool m_labelEditing = true;
    int m_dropReach = 0;
    CInPlaceEdit* m_edit = nullptr;
    CInPlaceCombo* m_drop = nullptr;
};
