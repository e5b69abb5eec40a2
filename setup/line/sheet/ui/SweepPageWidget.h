#pragma once
// "Set Frequency": start and stop with their units, points, linear or log sweep, averages,
// and IF bandwidth and power on analyzers that support them.

#include "setup/line/sheet/ui/PageWidget.h"

#include <QRadioButton>

class SweepPageWidget : public PageWidget {
public:
    SweepPageWidget(CLineSetup& sheet, QWidget* parent = nullptr);
    void Activate() override;

    QLineEdit* start = nullptr;
    QComboBox* startUnit = nullptr;
    QLineEdit* stop = nullptr;
    QComboBox* stopUnit = nullptr;
    QLineEdit* points = nullptr;
    QRadioButton* linear = nullptr;
    QRadioButton* log = nullptr;
    QLineEdit* average = nullptr;
    QLineEdit* ifBandwidth = nullptr;
    QLineEdit* power = nullptr;

private:
    std::vector<QWidget*> ifbwPowerControls_;
};
