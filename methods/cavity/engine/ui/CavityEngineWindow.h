#pragma once
// The engine's window inside the Cavity application's view: the last sweep's |S21| in dB over
// frequency with the fitted resonance marked, and the results beside it.

#include "methods/cavity/engine/CavityEngineCore.h"

#include <QWidget>

class QLabel;

namespace cavity {

class CavityEngineWindow : public QWidget {
public:
    static constexpr int kWidth = 760;  // pixels
    static constexpr int kHeight = 600; // pixels

    CavityEngineWindow(const CavityEngineCore& core, QWidget* parent);

    // Reads the engine's state again and redraws.
    void Refresh();
    // The results' text as shown (tests read it).
    QString ResultsText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect PlotArea() const;

    const CavityEngineCore& core_;
    QLabel* results_ = nullptr;
};

} // namespace cavity
