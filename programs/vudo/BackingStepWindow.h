#pragma once
// The modeless "Measure/Retrieve" step dialog of the backed and two-thickness models: the two
// step buttons raise their request and mark their step done; Calculate is enabled once both
// steps are done; Cancel and the close box cancel.

#include "engine/line/BackingStepDialog.h"

#include <QDialog>

class QPushButton;

namespace velloran::ui {
class QtOperator;
}

namespace vudo {

class BackingStepWindow : public BackingStepDialog {
public:
    // The window takes input while the sequence pumps messages through op.
    BackingStepWindow(QWidget* parent, velloran::ui::QtOperator& op);
    ~BackingStepWindow() override;

    void SetCaption(const std::string& caption) override;
    void SetBackingMeasured() override;
    void SetStepLabels(const std::string& sample, const std::string& backing) override;
    void Show() override;
    void Hide() override;
    bool SampleRequested() const override { return sampleRequest_; }
    bool BackingRequested() const override { return backingRequest_; }
    void ClearSampleRequest() override { sampleRequest_ = false; }
    void ClearBackingRequest() override { backingRequest_ = false; }
    bool CalculatePressed() const override { return calculate_; }
    bool CancelPressed() const override { return cancel_; }

private:
    void UpdateCalculate();

    velloran::ui::QtOperator& op_;
    QDialog* window_;
    QPushButton* sample_;
    QPushButton* backing_;
    QPushButton* calculateButton_;
    bool sampleDone_ = false, backingDone_ = false;
    bool sampleRequest_ = false, backingRequest_ = false;
    bool calculate_ = false, cancel_ = false;
};

} // namespace vudo
