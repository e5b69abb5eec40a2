#pragma once
// The "Marker" dialog over the chart view: the markers of the active chart's active trace.
// Every change runs at once as an undoable command on the process's command history; OK and
// Cancel only close it.

#include "chart/marker/ui/MarkerDialogRules.h"

#include <QDialog>

class CNewView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CMarkerDialog : public QDialog {
public:
    CMarkerDialog(CNewView* view, QWidget* parent = nullptr);
    ~CMarkerDialog() override;

    QComboBox* Slots() const { return slotBox; }
    QLineEdit* SetAtEdit() const { return setAt; }
    QCheckBox* OnBox() const { return on; }
    QCheckBox* DeltaBox() const { return delta; }
    QCheckBox* DiscreteBox() const { return discrete; }
    QCheckBox* CoupledBox() const { return coupled; }
    QPushButton* AllOffButton() const { return allOff; }

protected:
    // Enter in "Set At:" moves the marker instead of closing the dialog; leaving it too.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const std::optional<MarkerControls>& controls);
    void ApplySetAt();
    void Changed();

    CNewView* view;
    CMarkerDialogRules rules;
    QComboBox* slotBox = nullptr;
    QLineEdit* setAt = nullptr;
    QCheckBox* on = nullptr;
    QCheckBox* delta = nullptr;
    QCheckBox* discrete = nullptr;
    QCheckBox* coupled = nullptr;
    QPushButton* allOff = nullptr;
};
