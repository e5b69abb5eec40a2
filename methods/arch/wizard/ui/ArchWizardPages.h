#pragma once
// The arch wizard's pages on Qt: each shows one page rule's controls, fills them when the page
// is shown and hands them back when it is left. The rule decides which wizard buttons are on.

#include "methods/arch/wizard/ArchCalibrationWizard.h"

#include <QWizardPage>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velloran::arch::ui {

class ArchWizardPage : public QWizardPage {
public:
    using QWizardPage::QWizardPage;
    // The buttons the rule enabled (kNext, kFinish); Back is the wizard's own.
    void SetButtons(int buttons);
    bool isComplete() const override;

protected:
    // Tells the wizard that this page's rule is the one setting buttons now.
    void BecomeActive();
    int buttons_ = 0;
};

class CalSetPageWidget : public ArchWizardPage {
public:
    CalSetPageWidget(ArchCalSetPage& rule, QWidget* parent = nullptr);
    void initializePage() override;
    bool validatePage() override;
    QComboBox* List() const { return list_; }
    QPushButton* CalWizardButton() const { return calWizard_; }
    QCheckBox* Interpolation() const { return interpolation_; }

private:
    ArchCalSetPage& rule_;
    QComboBox* list_;
    QPushButton* calWizard_;
    QCheckBox* interpolation_;
};

class TimeDomainPageWidget : public ArchWizardPage {
public:
    // leave takes the edits' values and may keep the page (false); without one the rule's
    // own OnKillActive.
    TimeDomainPageWidget(velloran::calwizard::CTimeDomainParameters& rule,
                         std::function<bool()> leave = {}, QWidget* parent = nullptr);
    void initializePage() override;
    bool validatePage() override;
    QLineEdit* Edit(int index) const { return edits_[index]; } // start, stop, span (ns)
    QComboBox* Shapes() const { return shapes_; }

private:
    velloran::calwizard::CTimeDomainParameters& rule_;
    std::function<bool()> leave_;
    QLineEdit* edits_[3];
    QComboBox* shapes_;
};

class StandardPageWidget : public ArchWizardPage {
public:
    StandardPageWidget(ArchStandardPage& rule, const char* title, bool withSkip,
                       QWidget* parent = nullptr);
    void initializePage() override;
    QPushButton* MeasureButton() const { return measure_; }
    QPushButton* SkipButton() const { return skip_; }
    QLabel* Text() const { return text_; }

private:
    void Refresh();
    ArchStandardPage& rule_;
    QLabel* text_;
    QPushButton* measure_;
    QPushButton* skip_ = nullptr;
};

} // namespace velloran::arch::ui
