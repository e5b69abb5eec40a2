#include "setup/line/sheet/ui/SweepPageWidget.h"

#include <QGridLayout>

SweepPageWidget::SweepPageWidget(CLineSetup& sheet, QWidget* parent)
    : PageWidget(sheet, SheetPage::Sweep, parent) {
    CSetup& page = sheet.sweepPage;
    const std::vector<std::string> units(std::begin(CSetup::kUnits), std::end(CSetup::kUnits));
    auto* grid = new QGridLayout(this);
    start = Number(page.startValue);
    startUnit = Texts(page.startUnit, units, true);
    stop = Number(page.stopValue);
    stopUnit = Texts(page.stopUnit, units, true);
    points = Integer(page.numPoints);
    average = Integer(page.averageCount);
    ifBandwidth = Number(page.ifBandwidth);
    power = Number(page.sourcePower);
    for (QComboBox* unit : {startUnit, stopUnit}) {
        unit->lineEdit()->setMaxLength(3);
    }
    linear = new QRadioButton(QStringLiteral("Linear sweep"), this);
    log = new QRadioButton(QStringLiteral("Log sweep"), this);
    Radios(page.sweepType, {linear, log}, [this](int id) {
        if (id == 1) {
            sheet_.ClickLogSweep();
            Activate(); // shows linear again when the holder refused it
        } else {
            sheet_.sweepPage.sweepType = 0;
        }
        Modified();
    });
    grid->addWidget(new QLabel(QStringLiteral("Start Frequency"), this), 0, 0);
    grid->addWidget(start, 0, 1);
    grid->addWidget(startUnit, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Stop Frequency"), this), 1, 0);
    grid->addWidget(stop, 1, 1);
    grid->addWidget(stopUnit, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Points"), this), 2, 0);
    grid->addWidget(points, 2, 1);
    grid->addWidget(linear, 3, 0);
    grid->addWidget(log, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Average"), this), 4, 0);
    grid->addWidget(average, 4, 1);
    auto* ifbwLabel = new QLabel(QStringLiteral("IFBW"), this);
    auto* hz = new QLabel(QStringLiteral("Hz"), this);
    auto* powerLabel = new QLabel(QStringLiteral("Power"), this);
    auto* dbm = new QLabel(QStringLiteral("dBm"), this);
    grid->addWidget(ifbwLabel, 5, 0);
    grid->addWidget(ifBandwidth, 5, 1);
    grid->addWidget(hz, 5, 2);
    grid->addWidget(powerLabel, 6, 0);
    grid->addWidget(power, 6, 1);
    grid->addWidget(dbm, 6, 2);
    grid->setRowStretch(7, 1);
    ifbwPowerControls_ = {ifbwLabel, ifBandwidth, hz, powerLabel, power, dbm};
    for (QWidget* w : ifbwPowerControls_) {
        w->setVisible(false); // hidden and disabled until the analyzer supports them
        w->setEnabled(false);
    }
    Load();
}

void SweepPageWidget::Activate() {
    const CSetup& page = sheet_.sweepPage;
    if (page.ifbwPowerSupported) {
        for (QWidget* w : ifbwPowerControls_) {
            w->setVisible(true);
            w->setEnabled(true);
        }
    }
    log->setEnabled(page.logSweepAllowed);
    Load();
}
