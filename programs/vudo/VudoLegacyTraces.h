#pragma once
// The charts of a setup file older than the view section, rebuilt from the document's result
// slots: one chart with the document's titles, the "Data" trace of the active channel's
// results, its memories from the memory slots and a trace for every shown memory; then the
// active channel's calibration and S-parameter arrays are stored and its traces refreshed.

class CNewView;
class CTamrixDoc;

namespace vudo {

void ConvertLegacyTraces(CNewView& view, CTamrixDoc& document);

} // namespace vudo
