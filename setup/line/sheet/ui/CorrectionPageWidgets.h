#pragma once
// The small pages: the coax and waveguide air-gap corrections, the time-domain gate and the
// port pair.

#include "setup/line/sheet/ui/PageWidget.h"

class CoaxCorrectionWidget : public PageWidget {
public:
    CoaxCorrectionWidget(CLineSetup& sheet, QWidget* parent = nullptr);
};

class WaveguideCorrectionWidget : public PageWidget {
public:
    WaveguideCorrectionWidget(CLineSetup& sheet, QWidget* parent = nullptr);
};

class GatingPageWidget : public PageWidget {
public:
    GatingPageWidget(CLineSetup& sheet, QWidget* parent = nullptr);
};

class PortsPageWidget : public PageWidget {
public:
    PortsPageWidget(CLineSetup& sheet, QWidget* parent = nullptr);
    QComboBox* first = nullptr;
    QComboBox* second = nullptr;
};
