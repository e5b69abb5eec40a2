#pragma once
// The engine's window inside the Cavity application's view: the last sweep's |S21| in dB over
// frequency with the fitted resonance marked, the results in a box of their own below it, and
// the operations beside it.

#include "methods/cavity/engine/CavityEngineCore.h"
#include "methods/cavity/engine/ui/QtCavityEngineUi.h"

#include <QWidget>

class QLabel;

namespace cavity {

class CavityControls;
class CavityPlot;

class CavityEngineWindow : public QWidget {
public:
    static constexpr int kWidth = 760;  // pixels
    static constexpr int kHeight = 600; // pixels

    CavityEngineWindow(CavityEngineCore& core, QtCavityEngineUi& ui, QWidget* parent);

    // Reads the engine's state again and redraws.
    void Refresh();
    // The results' text as shown (tests read it).
    QString ResultsText() const;

private:
    const CavityEngineCore& core_;
    CavityPlot* plot_ = nullptr;
    QLabel* results_ = nullptr;
    CavityControls* controls_ = nullptr;
};

} // namespace cavity
