#pragma once
// The texts of the probe application's data files, apart from the document: the tab file of
// one channel, the probe header of a CSV channel block, the names the headers and the report
// print.

#include "methods/probe/channel/Probe.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CDataContainer;

namespace vovur::datafile {

// 0 "CyrelA", 1 "High temperature", 2 "Slim form", 3 "Performance"; std::invalid_argument
// outside 0..3.
std::string ProbeTypeName(int type);
// The three standards of the channel's calibration type; std::invalid_argument outside 0..2.
std::array<std::string, 3> StandardNames(const CProbe& probe);
// The software's product name and version.
std::string ProductLine();
// The column line, then one CR LF line per point of results (none without results).
std::string PrnText(const CProbe& probe, const CDataContainer* results, bool sensitivity);
// The probe lines of a CSV channel block ("\n" line ends); date: the results' time stamp.
std::string CsvChannelHeader(const CProbe& probe, std::optional<std::int64_t> date);
// 1e9 "GHz", 1e6 "MHz", 1e3 "KHz" (any case), else 1.
double UnitDivisor(std::string unit);

} // namespace vovur::datafile
