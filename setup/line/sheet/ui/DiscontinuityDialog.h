#pragma once
// "Discontinuity Detection for Nicolson-Ross-Weir Model": switches detection on, chooses
// whether the ranges are left out, and sets tolerance and sensitivity. Every change is stored
// at once and the channel's traces refreshed.

#include "setup/line/sheet/DiscontinuitySettings.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <functional>

class DiscontinuityDialog : public QDialog {
public:
    // refresh: reruns or clears the detection on the channel's traces.
    DiscontinuityDialog(int channel, DiscontinuitySettings& settings,
                        std::function<void(int channel)> refresh, QWidget* parent = nullptr);

    QCheckBox* detection = nullptr;
    QCheckBox* omit = nullptr;
    QLineEdit* tolerance = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    QSlider* sensitivity = nullptr;

private:
    void ShowPercent(int percent);
    void StoreSettings();

    int channel_;
    DiscontinuitySettings& settings_;
    std::function<void(int)> refresh_;
    bool showing_ = false;
};
