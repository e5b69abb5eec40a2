#pragma once
// The chart "Font" dialog: a target (title, subtitle, trace name, marker readout, grid), its
// face and size, with a preview. Choices change the registry's records at once, so OK and
// Cancel both leave them in effect.

#include "chart/viewmenu/FontDialogRules.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class CSetFontDlg : public QDialog {
public:
    using FontTable = chartmenu::FontTable;
    CSetFontDlg(const FontTable& current, const FontTable& defaults, QWidget* parent = nullptr);

    QListWidget* Targets() const { return targets; }
    QListWidget* Faces() const { return faces; }
    QListWidget* Sizes() const { return sizes; }
    QPushButton* DefaultButton() const { return defaultButton; }
    QWidget* Preview() const { return preview; }

private:
    void ShowTarget();
    ChartFontRecord* Target() const;

    FontTable current;
    FontTable defaults;
    std::vector<std::string> faceNames;
    QListWidget* targets;
    QListWidget* faces;
    QListWidget* sizes;
    QPushButton* defaultButton;
    QWidget* preview;
};
