#pragma once
// "Configure Cal...": the sheet with the "Calibration type" page (dialog 147) and the "User
// Defined Standards" page (dialog 148) on Qt Widgets. The user-standards page follows its
// rules: what each model shows, and "Select File..." reading the chosen table at once.

#include "methods/probe/dialogs/ConfigureCal.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace velloran::probe {

class ConfigureCalDialog : public QDialog {
public:
    // choose asks for a table file ("User standard file (*.prn)"); the default opens a file
    // dialog.
    ConfigureCalDialog(ConfigureCalSheet& sheet, UserStdsPage::ChooseFile choose = {},
                       QWidget* parent = nullptr);
    void accept() override;

    QTabWidget* Tabs() const { return tabs_; }
    QButtonGroup* CalTypes() const { return calTypes_; }
    QButtonGroup* ProbeTypes() const { return probeTypes_; }
    QButtonGroup* RefreshStandards() const { return refresh_; }
    QLineEdit* WaterTemperature() const { return water_; }
    QPushButton* ConfigureTwin() const { return twin_; }
    QComboBox* Model(int k) const { return models_[static_cast<std::size_t>(k)]; }
    struct StandardFields {
        QLineEdit *epsS, *epsInf, *alpha, *tau, *label;
        QLabel *alphaCaption, *file;
        QWidget* parameters;
    };
    const StandardFields& Fields(int k) const { return fields_[static_cast<std::size_t>(k)]; }

private:
    QWidget* CalTypePage();
    QWidget* UserStdsPageWidget();
    void UpdateControls();
    void OnModelChange(int k, int model);

    ConfigureCalSheet& sheet_;
    UserStdsPage::ChooseFile choose_;
    QTabWidget* tabs_;
    QButtonGroup *calTypes_, *probeTypes_, *refresh_;
    QLineEdit* water_;
    QPushButton* twin_;
    std::array<QComboBox*, 3> models_{};
    std::array<StandardFields, 3> fields_{};
    bool updating_ = false;
};

// The sheet as the Configure Cal command shows it.
ShowConfigureCal ConfigureCalInDialog(QWidget* parent);

} // namespace velloran::probe
