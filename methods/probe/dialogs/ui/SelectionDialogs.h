#pragma once
// "Select Port" (dialog 182), "Select Vexa Module" (dialog 184) and "Twin Lead Configuration"
// (dialog 178) on Qt Widgets.

#include "methods/probe/dialogs/ConfigureCal.h"
#include "methods/probe/dialogs/SelectionRules.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace velloran::probe {

class SelectProbeDialog : public QDialog {
public:
    SelectProbeDialog(int portCount, int currentPort, QWidget* parent = nullptr);
    // After OK: the port chosen, 1-based.
    int ChosenPort() const { return rules_.ChosenPort(); }
    QComboBox* Ports() const { return ports_; }
    void accept() override;

private:
    SelectProbeRules rules_;
    QComboBox* ports_;
};

class SelectVexaDialog : public QDialog {
public:
    SelectVexaDialog(SelectVexaRules rules, QWidget* parent = nullptr);
    int ChosenIndex() const { return rules_.ChosenIndex(); }
    std::string GetSelectedText() const { return rules_.ChosenText(); }
    QListWidget* List() const { return list_; }
    QPushButton* DetectButton() const { return detect_; }
    void accept() override;

private:
    void Show();
    SelectVexaRules rules_;
    QListWidget* list_;
    QPushButton* detect_;
};

// The chooser the probe channels use with several modules: the dialog over the library.
bool ChooseVexaModuleInDialog(const std::string& current, int& chosen, QWidget* parent);

class TwinConfigDialog : public QDialog {
public:
    explicit TwinConfigDialog(TwinLeadValues values, QWidget* parent = nullptr);
    const TwinLeadValues& Values() const { return values_; }
    void accept() override;

private:
    TwinLeadValues values_;
    QRadioButton* units_[4];
    QDoubleSpinBox* diameter_;
    QDoubleSpinBox* spacing_;
    QDoubleSpinBox* depth_;
    QDoubleSpinBox* load_;
};

} // namespace velloran::probe
