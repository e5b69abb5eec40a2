#pragma once
// The arch Define Measurement sheet "Measurement Description" on Qt: tabs for the band table,
// the ports (analyzers with more than two ports) and the sweep, OK and Cancel. A page whose
// rule refuses to be left keeps the operator on it with the rule's message.

#include "methods/arch/sheet/ArchSetupSheet.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velloran::arch::ui {

class ArchSetupSheetDialog : public QDialog, public ArchSheetRunner {
public:
    explicit ArchSetupSheetDialog(QWidget* parent = nullptr);

    int Run(ArchSetupSheet& sheet) override;
    // Builds the tabs for a sheet without running it.
    void Compose(ArchSetupSheet& sheet);
    // OK as the button does it: false (the sheet stays) when the shown page refuses.
    bool PressOk();

    QTabWidget* Tabs() const { return tabs_; }
    QListWidget* BandList() const { return bandList_; }
    QCheckBox* StartStopBox() const { return startStop_; }
    QCheckBox* CutoffBox() const { return cutoff_; }
    QPushButton* ApplyButton() const { return apply_; }
    QComboBox* PortList(int index) const { return portLists_[index]; }
    QLineEdit* StartEdit() const { return start_; }
    QLineEdit* StopEdit() const { return stop_; }
    QComboBox* StartUnit() const { return startUnit_; }
    QComboBox* StopUnit() const { return stopUnit_; }
    QLineEdit* PointsEdit() const { return points_; }
    QLineEdit* AverageEdit() const { return average_; }
    QRadioButton* LogSweep() const { return log_; }
    QLineEdit* PowerEdit() const { return power_; }

private:
    QWidget* BuildBandPage();
    QWidget* BuildPortsPage();
    QWidget* BuildSweepPage();
    void ShowPage(int index);
    // The shown page's controls into its rule; false with the rule's message when it refuses.
    bool LeavePage(int index);
    void FillSweep();
    void TakeSweep();

    ArchSetupSheet* sheet_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    int shown_ = -1;
    QListWidget* bandList_ = nullptr;
    QCheckBox *startStop_ = nullptr, *cutoff_ = nullptr, *airGap_ = nullptr;
    QPushButton* apply_ = nullptr;
    QComboBox* portLists_[2] = {nullptr, nullptr};
    QLineEdit *start_ = nullptr, *stop_ = nullptr, *points_ = nullptr, *average_ = nullptr;
    QLineEdit *power_ = nullptr, *ifbw_ = nullptr;
    QLabel *powerLabel_ = nullptr, *ifbwLabel_ = nullptr;
    QComboBox *startUnit_ = nullptr, *stopUnit_ = nullptr;
    QRadioButton *linear_ = nullptr, *log_ = nullptr;
};

} // namespace velloran::arch::ui
