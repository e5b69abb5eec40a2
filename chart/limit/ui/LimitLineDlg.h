#pragma once
// The "Limit Test" editor: the two switches, the list of limit lines of the shown channel key
// and the points of the selected line, edited in place, with Add, Delete, Import, Save, Load
// and Apply. The rules are CLimitLineEditor's; this widget shows them and passes the
// operator's actions on.

#include "chart/limit/ui/LimitLineEditor.h"

#include <QWidget>

class CComboListCtrl;
class QCheckBox;
class QPushButton;

class CLimitLineDlg : public QWidget {
    Q_OBJECT
public:
    // Sets up the lists and reloads from the active chart.
    explicit CLimitLineDlg(ILimitLineHost& host, QWidget* parent = nullptr);
    ~CLimitLineDlg() override;

    void Reload(bool force, bool fromChart);
    CLimitLineEditor& Editor() { return m_editor; }

    CComboListCtrl* LineList() const { return m_lineList; }
    CComboListCtrl* PointList() const { return m_pointList; }
    QCheckBox* TestOnBox() const { return m_testOn; }
    QCheckBox* LineOnBox() const { return m_lineOn; }
    QCheckBox* AllChannelsBox() const { return m_allChannels; }
    QPushButton* AddLineButton() const { return m_addLine; }
    QPushButton* ImportButton() const { return m_import; }
    QPushButton* DeleteLineButton() const { return m_deleteLine; }
    QPushButton* AddPointButton() const { return m_addPoint; }
    QPushButton* DeletePointButton() const { return m_deletePoint; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* LoadButton() const { return m_load; }
    QPushButton* ApplyButton() const { return m_apply; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refill();
    void RefillPoints();
    void SizeColumns();
    void Choices(CComboListCtrl* list, int column, QStringList* out);
    void CellEdited(CComboListCtrl* list, int row, int column, const QString& text);
    void Then(void (CLimitLineEditor::*action)());

    CLimitLineEditor m_editor;
    CComboListCtrl* m_lineList;
    CComboListCtrl* m_pointList;
    QCheckBox* m_testOn;
    QCheckBox* m_lineOn;
    QCheckBox* m_allChannels;
    QPushButton* m_addLine;
    QPushButton* m_import;
    QPushButton* m_deleteLine;
    QPushButton* m_addPoint;
    QPushButton* m_deletePoint;
    QPushButton* m_save;
    QPushButton* m_load;
    QPushButton* m_apply;
};
