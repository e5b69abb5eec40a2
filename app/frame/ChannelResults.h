#pragma once
// The material results a bus caller may read for a channel: its own current measurement, as
// the charts draw it, and only while it still belongs to the channel's sweep. The document's
// result slots hold whatever channel was calculated last, so they are never read for this.
// Qt-free.

#include <vector>

class CComplex;
class CDataContainer;

namespace frame::automation {

// The channel's current results (a permittivity at each of its frequencies, and with
// permeability set a permeability too) when they were measured over exactly the frequencies
// given and measured is set (the channel still counts its measurement); otherwise null with the
// reason noted for the call: none held, another sweep, or results the channel did not measure.
const CDataContainer* ChannelResults(int channel, bool measured, const double* frequencies,
                                     int count, bool permeability);

// The array (data type, kind, under the type's key) recorded for the channel with its results
// and over their frequencies: what the measurement the charts show holds, also after an undo.
// Otherwise null with the reason noted for the call.
const std::vector<CComplex>* RecordedWithResults(const CDataContainer& results, int type, int kind);

// Point index of an array of the results: NaN where the calculation had no value.
double ResultValue(double stored);

} // namespace frame::automation
