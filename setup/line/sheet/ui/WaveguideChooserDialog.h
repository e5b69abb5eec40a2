#pragma once
// "Rectangular Waveguides Widely Used": picks a waveguide row and whether its frequency range
// and its width are taken over.

#include "setup/line/sheet/LookUpTablePage.h"

#include <QCheckBox>
#include <QDialog>
#include <QTreeWidget>

class WaveguideChooserDialog : public QDialog {
public:
    explicit WaveguideChooserDialog(QWidget* parent = nullptr);
    const CWgLookUpDlg& Choice() const { return choice_; }
    void accept() override;

    QTreeWidget* list = nullptr;
    QCheckBox* range = nullptr;
    QCheckBox* width = nullptr;

private:
    CWgLookUpDlg choice_;
};
