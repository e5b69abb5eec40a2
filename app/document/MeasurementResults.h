#pragma once
// The road of a finished measurement into the charts' data: the document's result slots and
// the channel's S-parameter arrays copied into the current-measurement containers of the
// channel (CActiveMeasMgr), from which the traces draw.

#include "chart/results/MyTrace.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"
#include "model/data/PortPair.h"

#include <cstdint>
#include <utility>
#include <vector>

class CDataContainer;
class CLine;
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
// S-parameter sets (StoreMeasurementData). ports: the port pair the result sets carry; stamp:
// seconds since 1970.
void StoreMeasurementResults(CTamrixDoc& document, int channel, const CPortPair& ports,
                             std::int64_t stamp);

// The channel's calibration arrays: the twelve error terms (kind 3, types 9-20), the GRL
// terms, which are the free-space standards behind them (kind 4), and the kept plate (kind 9)
// and empty (kind 8) standards, types 21-24. Each set carries the channel's own ports.
void StoreCalibrationData(CLine& line, std::int64_t stamp);
// The channel's S-parameter sets after its derived arrays are rebuilt: measured (kind 5),
// rotated (6), de-embedded (7), modeled average, forward and reverse (33-35), types 21-24;
// then the per-model arrays: short-backed (10, type 21), arbitrary-backed sample (11, 21) and
// backing (12, 24), single (13, 21) and double thickness (14, 24), stack sample/backing (15,
// 22) and sample/backing/dielectric (16, 23).
void StoreMeasurementData(CLine& line, std::int64_t stamp);

// True when the channel's measured S-parameters are those its recorded measurement holds
// (kind 5, the arrays of the sweep's length, at least one): the working arrays derive from
// them, and an undone or redone measurement brings back the record, not the arrays.
bool MeasuredAsRecorded(const CLine& line);

// Every (data type, kind) that StoreMeasurementData may write.
std::vector<std::pair<int, int>> MeasurementDataSets();
