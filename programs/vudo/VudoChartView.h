#pragma once
// The chart view of the transmission-line window: the document's side of it (sweep range,
// chart titles) and the default data trace of a reset document.

#include "app/setupfile/SetupViewArchive.h"
#include "chart/view/ChartViewHost.h"

#include <functional>

class CNewView;
class CTamrixDoc;

namespace vudo {

class VudoChartHost : public IChartViewHost {
public:
    void SetDocument(CTamrixDoc* doc) { doc_ = doc; }
    CTamrixDoc* Document() const { return doc_; }
    bool GetActiveFrequencyRange(double& start, double& stop) override;
    std::string GetDefaultTitle() override;
    std::string GetDefaultSubtitle() override;
    // The main frame's listener of every chart's events and its trace-data refresh.
    void SetFrame(IGuiEventListener* listener, std::function<void(bool)> refreshTraceData) {
        frame_ = listener;
        refreshTraceData_ = std::move(refreshTraceData);
    }
    IGuiEventListener* GetFrameListener() override { return frame_; }
    void RefreshTraceData(bool reload) override {
        if (refreshTraceData_)
            refreshTraceData_(reload);
    }

private:
    CTamrixDoc* doc_ = nullptr;
    IGuiEventListener* frame_ = nullptr;
    std::function<void(bool)> refreshTraceData_;
};

// The chart view's section of the setup file.
class VudoViewArchive : public SetupViewArchive {
public:
    explicit VudoViewArchive(CNewView*& view) : view_(view) {}
    bool HasView() const override { return view_ != nullptr; }
    void Serialize(CArchive& ar) override;
    void ResetView() override;
    // The charts of files older than the view section are not rebuilt yet: such a file
    // opens with the reset view.
    void ConvertLegacyTraces(CTamrixDoc& document) override;

private:
    CNewView*& view_;
};

// The active channel's results (permittivity and permeability) as the active trace of the
// active chart; nothing before the host has its document or without an active channel (the
// document resets itself once while it is being built).
void AddDefaultDataTrace(CNewView& view, const VudoChartHost& host);

} // namespace vudo
