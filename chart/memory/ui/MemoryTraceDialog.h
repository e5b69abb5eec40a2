#pragma once
// CMemoryTraceDialog: "Data To Memory". The data traces on screen and the memories of the
// selected one; new, overwrite and delete a memory, or show it in the active chart. Every
// change runs at once through the command history, so it stays undoable after the dialog
// has closed.

#include "chart/memory/ui/MemoryTraceChoice.h"

#include <QDialog>

class CCommandHistory;
class CNewView;
class QListWidget;
class QPushButton;

class CMemoryTraceDialog : public QDialog {
    Q_OBJECT
public:
    CMemoryTraceDialog(QWidget* parent, CNewView* view);
    CMemoryTraceDialog(QWidget* parent, CNewView* view, CCommandHistory& history);
    ~CMemoryTraceDialog() override;

    // The widgets, for tests that drive the dialog as an operator would.
    QListWidget* DataList() const { return data_; }
    QListWidget* MemoryList() const { return memories_; }
    QPushButton* NewButton() const { return new_; }
    QPushButton* OverwriteButton() const { return overwrite_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* DisplayButton() const { return display_; }

private:
    void Show();
    void OnNew();
    void OnOverwrite();
    void OnDelete();
    void OnDisplay();

    CNewView* view_;
    CCommandHistory& history_;
    CMemoryTraceChoice choice_;
    QListWidget* data_ = nullptr;
    QListWidget* memories_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* overwrite_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* display_ = nullptr;
    bool filling_ = false;
};
