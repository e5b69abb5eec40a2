#pragma once
// The "Measure Stacked Model" dialog on Qt: the stack's thicknesses and permittivities, the
// channel's length unit shown, the two measurement buttons and Calculate, over the rules of
// CMeasureStack. Controls are named by their dialog ids ("1115", "206", ...).

#include "setup/line/sheet/MeasureStack.h"

#include <QDialog>

class CLine;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class MeasureStackDialog : public QDialog {
public:
    MeasureStackDialog(CLine& line, const StackSettings& settings, QWidget* parent = nullptr);

    // The values as the dialog left them (Calculate: the edited ones).
    const StackSettings& Settings() const { return rules_.settings; }
    void accept() override;
    void done(int result) override;

private:
    void Measure(bool withDielectric);

    CMeasureStack rules_;
    QLineEdit* edits_[7] = {}; // sample, backing, dielectric, backing e' e'', dielectric e' e''
    QPushButton* sampleBacking_ = nullptr;
    QPushButton* sampleBackingDielectric_ = nullptr;
    QComboBox* portCorrection_ = nullptr;
    QCheckBox* applyCorrection_ = nullptr;
};

// Runs the dialog modally on settings; true after Calculate, settings then the edited values.
bool RunMeasureStackDialog(QWidget* parent, CLine& line, StackSettings& settings);
