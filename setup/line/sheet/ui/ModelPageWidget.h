#pragma once
// "Measurement Model": the model buttons, the model's description, the polynomial options.

#include "setup/line/sheet/ui/PageWidget.h"

#include <QGroupBox>
#include <QRadioButton>

class ModelPageWidget : public PageWidget {
public:
    ModelPageWidget(CLineSetup& sheet, QWidget* parent = nullptr);
    void Activate() override;
    void UpdateDescription();

    QRadioButton* buttons[10] = {};
    QLabel* description = nullptr;
    QComboBox* order = nullptr;
    QGroupBox* orderGroup = nullptr;
    QCheckBox* verify = nullptr;
    QCheckBox* statistics = nullptr;
};
