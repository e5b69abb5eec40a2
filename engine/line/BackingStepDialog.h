#pragma once
// The "Measure/Retrieve" step dialog of the arbitrary-backed model as the retrieve sees it: a
// step button raises its request and marks its step done, Calculate is taken only when both
// steps are done; the retrieve loop polls the flags.

#include <string>

class BackingStepDialog {
public:
    virtual ~BackingStepDialog() = default; // destroys the window
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetBackingMeasured() = 0; // marks the backing step done
    // Relabels the two step buttons (the two-thickness model uses the same dialog).
    virtual void SetStepLabels(const std::string& sample, const std::string& backing) = 0;
    virtual void Show() = 0; // shown and centred
    virtual void Hide() = 0;
    virtual bool SampleRequested() const = 0;
    virtual bool BackingRequested() const = 0;
    virtual void ClearSampleRequest() = 0;
    virtual void ClearBackingRequest() = 0;
    virtual bool CalculatePressed() const = 0;
    virtual bool CancelPressed() const = 0;
};
