#pragma once
// "Sample Thickness Suggestion": the half, quarter and 20 degree lengths in the sample over
// the sweep, from estimates of er and ur, for a coax/free-space or a waveguide fixture.

#include "setup/line/sheet/ui/ThicknessChart.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class CLine;

class SampleLengthDialog : public QDialog {
public:
    // start and stop in Hz; points of the active channel.
    SampleLengthDialog(double start, double stop, int points, QWidget* parent = nullptr);

    void OnCalculate();
    void OnFind();
    void SetWaveguide(bool waveguide);
    // "Set Marker At...": the active marker's slot on every curve to a frequency in MHz, kept
    // inside the chart's x range; false when there are no curves or no active marker.
    bool SetMarkerAt(double mhz);

    QRadioButton* coax = nullptr;
    QRadioButton* waveguide = nullptr;
    QLineEdit* start = nullptr;
    QComboBox* startUnit = nullptr;
    QLineEdit* stop = nullptr;
    QComboBox* stopUnit = nullptr;
    QLineEdit* points = nullptr;
    QLineEdit* eps = nullptr;
    QLineEdit* mu = nullptr;
    QLineEdit* width = nullptr;
    QPushButton* find = nullptr;
    QPushButton* calculate = nullptr;
    QWidget* widthGroup = nullptr;
    ThicknessChart* chart = nullptr;
};

// Runs the calculator modally.
int RunSampleLengthCalculator(QWidget* parent, double start, double stop, int points);
// The same on a channel's sweep; false without a channel.
bool RunSampleLengthCalculator(QWidget* parent, const CLine* line);
