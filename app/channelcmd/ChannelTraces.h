#pragma once
// What the channel commands do to the chart view's traces: find the traces of a channel and
// redraw them after the channel's current measurement changed. A null view is no view.

#include <string>
#include <vector>

class CChannelMgr;
class IChannelFrequencies;
class CNewTrace;
class CChartDocument;
class IChartDocumentSource;
class CTraceMathInfo;

namespace channelcmd {

// The material results (permittivity and permeability) the channel traces show.
inline constexpr int kMaterialResults = 8;
inline constexpr int kFormatEps1 = 1;

// True when an operand of the definition, at any depth, is a data or memory container of the
// channel.
bool MathRefersToChannel(int channel, const CTraceMathInfo* math);
// The trace shows data of the channel: its container belongs to it, or its math refers to it.
bool TraceBelongsToChannel(const CNewTrace& trace, int channel);
// Some trace of some chart shows data of the channel.
bool ViewShowsChannel(IChartDocumentSource* view, int channel);
// The channel's data traces recompute their values and fit their x scales, every data trace
// hides its error band, the math and statistics traces recompute; then every chart redraws
// its traces.
void RefreshChannelTraces(IChartDocumentSource* view, int channel);
// Every math and statistics trace of every chart recomputes, in chart order.
void UpdateMathTraces(CChartDocument* view);
// The channel's frequency list (Hz).
std::vector<double> ChannelFrequencies(const CChannelMgr& channels, int channel);
// The same of any method's channels; empty for a number that names no channel.
std::vector<double> ChannelFrequencies(const IChannelFrequencies& channels, int channel);

} // namespace channelcmd
