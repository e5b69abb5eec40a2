#pragma once
// The engine's operations for the operator, beside the plot: the sweep (SetRange), Measure F
// and Q and Zoom, and the two permittivity methods with their inputs (CalculateASTM,
// CalculateSPDR). A refused or failed operation is told in a message box with the engine's
// sentence (QtCavityEngineUi::ShowFailure). Entries are in the operator's units (MHz, cm^3,
// mm) and reach the engine in its own (Hz, m^3, m).

#include "methods/cavity/engine/CavityEngineCore.h"
#include "methods/cavity/engine/ui/QtCavityEngineUi.h"

#include <QWidget>
#include <optional>

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace cavity {

class CavityControls : public QWidget {
public:
    CavityControls(CavityEngineCore& core, QtCavityEngineUi& ui, QWidget* parent);

    // The sweep entries from the engine's sweep, when it changed.
    void Refresh();

private:
    QWidget* SweepGroup();
    QWidget* ResonanceGroup();
    QWidget* PermittivityTabs();
    // SetRange with the entries when they differ from the engine's sweep; false when refused.
    bool ApplySweep();
    void Measure();
    void Zoom();
    void Astm();
    void Spdr();
    void ChooseResonatorFile();
    // True for success; a failure is shown to the operator.
    bool Report(const EngineResult& result);

    CavityEngineCore& core_;
    QtCavityEngineUi& ui_;
    QDoubleSpinBox* start_ = nullptr; // MHz
    QDoubleSpinBox* stop_ = nullptr;  // MHz
    QDoubleSpinBox* power_ = nullptr; // dBm
    QDoubleSpinBox* ifbw_ = nullptr;  // Hz
    QSpinBox* points_ = nullptr;
    QDoubleSpinBox* astmVc_ = nullptr; // cm^3
    QDoubleSpinBox* astmFc_ = nullptr; // MHz
    QDoubleSpinBox* astmQc_ = nullptr;
    QDoubleSpinBox* astmVs_ = nullptr; // cm^3
    QDoubleSpinBox* astmFs_ = nullptr; // MHz
    QDoubleSpinBox* astmQs_ = nullptr;
    QDoubleSpinBox* spdrThickness_ = nullptr; // mm
    QDoubleSpinBox* spdrFc_ = nullptr;        // MHz
    QDoubleSpinBox* spdrQc_ = nullptr;
    QDoubleSpinBox* spdrFs_ = nullptr; // MHz
    QDoubleSpinBox* spdrQs_ = nullptr;
    QLineEdit* spdrFile_ = nullptr;
    std::optional<CavitySettings> shown_; // the engine's sweep the entries were last set from
};

} // namespace cavity
