#pragma once
// The road of a finished measurement into the charts' data: the document's result slots and
// the channel's S-parameter arrays copied into the current-measurement containers of the
// channel (CActiveMeasMgr), from which the traces draw.

#include "chart/results/MyTrace.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"
#include "model/data/PortPair.h"

#include <cstdint>

class CDataContainer;
class CTamrixDoc;

// A result slot into a type-8 container: permittivity under key 2, permeability under key 4,
// at the frequencies. Only as many points as the slot's arrays and the list all hold are
// copied; a NaN part becomes -1000000. False (nothing written) for a null argument.
bool CopyTraceResults(const CMyTrace* results, const CFreqList* frequencies,
                      CDataContainer* container);
// One array under the container's own type, with the same rules.
bool CopyArrayToContainer(const CData* values, const CFreqList* frequencies,
                          CDataContainer* container);

// Stores channel's results: slot 0 as kind 0 and, when the channel computes forward, reverse
// and average, slots 1 and 2 as kinds 1 and 2 (each only when the slot holds data); then its
// measured (kind 5) and working (kind 6) S-parameters, types 21-24, when they have one point
// per frequency. ports: the port pair the result sets carry; stamp: seconds since 1970.
void StoreMeasurementResults(CTamrixDoc& document, int channel, const CPortPair& ports,
                             std::int64_t stamp);
