#pragma once
// The "Measure/Retrieve" step window during a call from another program, where nobody presses
// its buttons: the setup answers them. With the backing (first step) already measured, the
// sample step is taken and then Calculate; without it the call cannot go on (the operator
// must change what is in the holder between the two steps) and the window answers Cancel,
// the reason noted for the call's answer.

#include "engine/line/BackingStepDialog.h"

#include <string>

class CallStepDialog final : public BackingStepDialog {
public:
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    void SetBackingMeasured() override { backingDone_ = true; }
    // Nobody sees the buttons during a call; the note names the window by its caption.
    void SetStepLabels(const std::string&, const std::string&) override {}
    void Show() override;
    void Hide() override {}
    bool SampleRequested() const override { return backingDone_ && !sampleTaken_; }
    bool BackingRequested() const override { return false; }
    void ClearSampleRequest() override { sampleTaken_ = true; }
    void ClearBackingRequest() override {}
    bool CalculatePressed() const override { return backingDone_ && sampleTaken_; }
    bool CancelPressed() const override { return !backingDone_; }

private:
    std::string caption_ = "Measure/Retrieve";
    bool backingDone_ = false;
    bool sampleTaken_ = false;
    bool told_ = false;
};
