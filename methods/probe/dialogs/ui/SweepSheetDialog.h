#pragma once
// The probe's sweep sheet on Qt Widgets: the "Set Frequency" page (dialog 107) in a sheet
// captioned "Calibration - Channel %d". OK runs the page's own checks; a refused page stays
// open with its message (titled "Setup").

#include "methods/probe/dialogs/SweepPage.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace velloran::probe {

class SweepSheetDialog : public QDialog {
public:
    SweepSheetDialog(const std::string& caption, SweepPageValues values, QWidget* parent = nullptr);
    const SweepPageValues& Values() const { return values_; }
    void accept() override;

    QLineEdit* StartEdit() const { return start_; }
    QComboBox* StartUnit() const { return startUnit_; }
    QLineEdit* StopEdit() const { return stop_; }
    QComboBox* StopUnit() const { return stopUnit_; }
    QSpinBox* Points() const { return points_; }
    QSpinBox* Average() const { return average_; }
    QRadioButton* Linear() const { return linear_; }
    QRadioButton* Log() const { return log_; }
    QLineEdit* Power() const { return power_; }
    QLineEdit* Ifbw() const { return ifbw_; }

private:
    bool Read(SweepPageValues& v) const;
    SweepPageValues values_;
    QLineEdit *start_, *stop_, *power_, *ifbw_;
    QComboBox *startUnit_, *stopUnit_;
    QSpinBox *points_, *average_;
    QRadioButton *linear_, *log_;
    QLabel *powerCaption_, *dbm_, *ifbwCaption_, *hz_;
};

// The sheet as EditSweep shows it.
ShowSweepSheet SweepSheetInDialog(QWidget* parent);

} // namespace velloran::probe
