/*
 * Keeps a status window up to date during a measurement that blocks the caller, pumping window
 * messages after each change of text so that it shows. The text is a fixed lead plus the current
 * step, as in "Measuring the metal plate in the TE position: S21...".
 */
#include "methods/arch/wizard/ArchMeasuringStatus.h"

#include "methods/arch/channel/Arch.h"

namespace velloran::arch {

ArchMeasuringStatus::ArchMeasuringStatus(IMeas& analyzer, std::string_view caption,
                                         std::string_view standard, std::string_view position)
    : lead_("Measuring " + std::string(standard) + " in the " + std::string(position) +
            " position: "),
      window_(op::Current().CreateStatusWindow(CArch::kStatusDialogId)), pump_(&analyzer) {
    window_->SetTitle(caption);
    window_->SetCancelVisible(false);
    window_->SetText(lead_ + "sweep...");
    window_->Show();
    window_->Center();
    Serve();
}

ArchMeasuringStatus::~ArchMeasuringStatus() = default;

void ArchMeasuringStatus::Step(std::string_view step) {
    window_->SetText(lead_ + std::string(step) + "...");
    Serve();
}

void ArchMeasuringStatus::Serve() {
    op::Current().PumpMessages();
}

} // namespace velloran::arch
