#pragma once
// Renormalising a Touchstone data set to another reference impedance: a file measured or
// simulated against 75 ohms holds other numbers than the same network against the 50 ohms
// the analyzer's channel works with. With the per-port references Z of the file and the new
// reference Z' (all real and positive), every frequency's single-ended matrix becomes
//   S' = D (S - G) (I - G S)^-1 D^-1,  G = diag((Z'-Z)/(Z'+Z)),  D = diag((Z+Z')/(2 sqrt(Z Z')))
// (power waves, which for real references agree with every other wave definition).

#include "model/touchstone/SnPData.h"

// Renormalises S11 .. SNN of `data` from its references (empty: 50 ohms each) to `ohms` on
// every port, and sets the references to it. A set already there is left as it is. Mixed-mode
// parameters, which a changed reference would leave stale, are dropped. Throws
// TSParserException when the set lacks a parameter or value, a reference is no positive
// number (NaN for a complex one on the option line),
// or a frequency's matrix cannot be renormalised (I - G S singular).
void RenormalizeTo(CSnPData& data, int portCount, double ohms);
