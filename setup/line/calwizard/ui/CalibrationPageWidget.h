#pragma once
// One page of the calibration wizard on Qt: the controls of a page rule, filled from it when
// the page is shown and handed back when it is left.

#include "setup/line/calwizard/CalibrationSheet.h"

#include <QWizardPage>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velloran::calwizardui {

class CalibrationPageWidget : public QWizardPage {
public:
    CalibrationPageWidget(calwizard::CalibrationPage page, bool last, QWidget* parent = nullptr);

    // The wizard buttons the rule enabled (kNext, kFinish).
    void SetButtons(int buttons);
    // On the plain "Select Cal Set" sheet the cal-set page's OK takes the selection into
    // effect instead of the wizard's Next.
    void SetPlainSheet(bool plain) { plain_ = plain; }
    bool isComplete() const override;
    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;

    QPushButton* MeasureButton() const { return measure_; }
    QPushButton* SecondButton() const { return second_; }
    QLineEdit* Edit(int index) const { return edits_[index]; }
    QComboBox* List() const { return list_; }
    // The cal-set page's "&Interpolation On".
    QCheckBox* CheckBox() const { return check_; }
    // The plate page's length-unit buttons: "inch", "mil", "cm", "mm".
    QRadioButton* UnitButton(int index) const { return units_[index]; }

private:
    void Build();
    void Refresh();

    calwizard::CalibrationPage page_;
    bool last_;
    bool plain_ = false;
    int buttons_ = 0;
    QLineEdit* edits_[4] = {nullptr, nullptr, nullptr, nullptr};
    QComboBox* list_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* message_ = nullptr; // the cal-set page's message under its instruction
    QCheckBox* check_ = nullptr;
    QPushButton* measure_ = nullptr;
    QPushButton* second_ = nullptr;
    QRadioButton* units_[4] = {nullptr, nullptr, nullptr, nullptr};
    QFormLayout* form_ = nullptr; // the time-domain page's rows
};

} // namespace velloran::calwizardui
