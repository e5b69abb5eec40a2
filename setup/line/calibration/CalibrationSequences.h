#pragma once
// The calibrations the document's calibration menu runs on the active channel. Each composes
// its wizard, runs it through runner, and computes and downloads the calibration.
//
// Every analyzer answer is checked. A refusal closes the status window, tells the operator,
// keeps the channel's previous calibration, standards and flags, and gives false. Cancel
// gives false as well (the sequences that say so re-send the channel's set-up).

#include "setup/line/calwizard/CalSetHost.h"
#include "setup/line/calwizard/CalibrationSheet.h"

class CLine;

namespace velloran::calibration {

using calwizard::CalSetHost;
using calwizard::WizardRunner;

// "Gated Calibration": the standards replaced by their gated versions, the gated correction
// then available and on.
bool PerformGatedResponseIsolationCal(CLine& line, CalSetHost& host, WizardRunner& runner);

// Two sheets "Isolation/Response Calibration": the cal set named and created, then the
// standards measured, the response/isolation terms downloaded and the transmission standards
// gated.
bool PerformTransmissionResponseIsolationCal(CLine& line, WizardRunner& runner);

// "Freespace Calibration" from a cal set the operator chooses; unattended (automation) with
// a two-port calibration on opens on the time-domain page.
bool PerformGrlFromCalSet(CLine& line, CalSetHost& host, WizardRunner& runner, bool unattended);

// "Freespace Calibration" from an ideal cal set: the standards used raw.
bool PerformOneTierGrl(CLine& line, WizardRunner& runner);

// "Response Cal" of a corrugated circular waveguide kit: the reflection and transmission
// tracking of an ideal calibration replaced by the measured plate and empty fixture.
bool CalibrateCorrugatedWaveguide(CLine& line, WizardRunner& runner);

} // namespace velloran::calibration
