#pragma once
// The pieces of the CSV export: the file header, a channel's header block and the table of
// a group of traces that share one frequency list. Each returns its lines, every line ending
// in CR LF; numbers are written independently of the process locale.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CLine;

namespace datafiles {

class CsvStream;

// What a channel's header block shows.
struct CsvChannelInfo {
    int number = 1;
    std::string description;
    int port1 = 1;
    int port2 = 2;
    int model = 0;
    std::string holderTypeName;
    int holderType = 0;
    double cutoffFrequency = 0.0;
    std::string cutoffUnit;
    int lengthUnit = 0;
    double holderLength = 0.0;
    double sampleThickness = 0.0;
    double distanceToSample = 0.0;
    bool showIfbwAndPower = false;
    double ifBandwidth = 0.0;
    double sourcePower = 0.0;
    std::optional<std::int64_t> date; // seconds since 1970; none: the date line stays empty
};

CsvChannelInfo ChannelInfoOf(const CLine& line, std::optional<std::int64_t> date);

// One trace of a table, as the chart shows it.
struct CsvTrace {
    int channel = 0;                 // 1-based; below 1 for a trace without channel
    std::string label;               // "Tr<n>  <name>"
    int plotFormat = 1;              // EnumTracePlotFormat 1-18
    std::vector<double> frequencies; // Hz
    std::vector<double> x;           // values in the pair format (for data formats 0 and 1)
    std::vector<double> y;
    // The display value pair at a frequency in Hz (for data format 2).
    std::function<std::pair<double, double>(double)> displayAt;
};

// One cell as RFC 4180 writes it: in double quotes, its quotes doubled, when it holds a
// comma, a quote or a line end; otherwise as it stands.
std::string CsvField(std::string_view text);
// "e' ... " names: the model by index; "Unknown model <n>" outside 0-9.
std::string ModelName(int model);
// "inch", "mil", "cm", "mm"; "m" for the metre and every other index.
std::string LengthUnitText(int unit);
// The columns a trace adds, by data format (0 re/im, 1 re/tan, 2 displayed) and plot format.
std::string ColumnNames(int dataFormat, int plotFormat);
// The pair format whose two values formats 0 and 1 export.
int PairFormat(int plotFormat);
// "%A, %B %d, %Y %H:%M:%S" in local time with English names.
std::string FormatLocalDate(std::int64_t seconds);
// "%.6e" with a two-digit exponent, locale-independent.
std::string Exponent(double value);

std::string CsvFileHeader(std::string_view productLine, std::string_view instrumentId);
std::string CsvChannelHeader(const CsvChannelInfo& channel);
// Traces that pass the filter (below 1: all; else their channel) in a table over the first
// passing trace's frequencies; nothing when none passes. A trace with fewer points than the
// first leaves its cells of the missing rows empty.
std::string CsvTraceTable(std::string_view unit, int dataFormat, int channelFilter,
                          const std::vector<const CsvTrace*>& traces);
// The same table row by row into out.
void WriteCsvTraceTable(CsvStream& out, std::string_view unit, int dataFormat, int channelFilter,
                        const std::vector<const CsvTrace*>& traces);

} // namespace datafiles
