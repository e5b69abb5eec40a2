#pragma once

#include "launcher/core/MethodChoice.h"

#include <QDialog>
#include <map>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace hubrane {

// The launcher's dialog (dialog 102, "Corvane Velloran"): the method list, the description
// of the selected method, Start, Exit and "Always show this screen at startup.".
// Results: 1 after Start, 2 after Exit or the close box.
class CHubraneDlg : public QDialog {
public:
    explicit CHubraneDlg(velloran::launcher::MethodChoice& choice, QWidget* parent = nullptr);

    // The automatic start of the remembered method; true when it ran (the dialog is not shown).
    bool TryAutoStart();
    // The whole run: automatic start (0), else the splash unless the caller asked to skip it,
    // then the dialog (1 or 2).
    int Run();

    void FillOptionList();
    void OnSelectionChanged();
    void OnStart();

    QListWidget* list = nullptr;           // 1000
    QPlainTextEdit* description = nullptr; // 1001
    QLabel* instruction = nullptr;         // 1002
    QLabel* banner = nullptr;              // 1003
    QCheckBox* showAtStartup = nullptr;    // 1004
    QPushButton* start = nullptr;          // 1
    QPushButton* exit = nullptr;           // 2

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    velloran::launcher::MethodChoice& choice_;
    std::map<int, QColor> colours_; // list position to text colour
};

} // namespace hubrane
