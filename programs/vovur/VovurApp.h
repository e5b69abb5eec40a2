#pragma once
// The coaxial-probe application on the method applications' frame: its document CVovurDoc
// with the probe channels, the document's window side, the chart view's document side, the
// probe dialogs, the calibration modules' switch-state library and Vovur.Document on the
// session bus. The program's main() and the window tests build it the same way.

#include "app/frame/ui/FrameApp.h"
#include "methods/probe/document/ProbeMeasurements.h"
#include "methods/probe/document/VovurAutomation.h"
#include "methods/probe/document/VovurDoc.h"
#include "methods/probe/document/VovurModuleCommands.h"
#include "methods/probe/vexalib/UsbcalVexaLibrary.h"
#include "programs/vovur/VovurChartHost.h"
#include "programs/vovur/VovurProductPicture.h"

#include <memory>

namespace frame {
class MeasurementsTreeDialog;
}

namespace vovur {

class WindowHost;

class VovurApp : public frame::FrameApp {
public:
    // profile: the application profile; store: the settings store of the "Instrument" key.
    VovurApp(velloran::ui::Profile& profile, velloran::registry::Store store);
    ~VovurApp() override;

    CVovurDoc& Document() { return *document_; }
    VovurChartHost& ChartHost() { return chartHost_; }
    void UpdateStatusPanes() override;
    QPixmap ProductPicture() const override { return vovur::ProductPicture(); }
    // "Measurements...": the window of the channels' data sets, made on first use.
    void ShowMeasurements() override;

private:
    velloran::probe::UsbcalVexaLibrary vexa_;
    velloran::probe::VexaSwitchState* previousVexa_ = nullptr;
    VovurChartHost chartHost_{*this};
    std::unique_ptr<WindowHost> host_;
    std::unique_ptr<CVovurDoc> document_;
    std::unique_ptr<VovurModuleCommands> moduleCommands_;
    std::unique_ptr<VovurAutomation> automation_;
    std::unique_ptr<ProbeMeasurements> measurements_;
    frame::MeasurementsTreeDialog* tree_ = nullptr; // owned by the frame
};

} // namespace vovur
