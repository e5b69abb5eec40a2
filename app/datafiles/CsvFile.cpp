/*
 * Builds the text of the CSV export: file header, channel header blocks and trace tables.
 * ChannelInfoOf copies what a header block needs out of a CLine, and CsvChannelHeader formats that
 * copy without touching the line again. WriteCsvTraceTable appends a table to a CsvStream, with
 * headings from ColumnNames and values from Exponent; CsvTraceTable runs it on a stream without
 * sink and returns the whole text. Free text such as descriptions and trace labels goes through
 * CsvField, so that a comma in it does not shift the columns.
 */
#include "app/datafiles/CsvFile.h"

#include "app/datafiles/CsvStream.h"
#include "engine/line/CalcModelNames.h"
#include "engine/line/Line.h"
#include "model/format/PlotFormat.h"
#include "platform/text/Printf.h"
#include "platform/text/Strings.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace datafiles {
namespace {

using velloran::text::Sprintf;
constexpr const char* kEol = "\r\n";

std::string Trimmed(std::string_view s) {
    return std::string(velloran::text::Trim(s));
}

} // namespace

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        // Doubles a quote inside the cell: 2" rod becomes "2"" rod".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string ModelName(int model) {
    if (const char* name = CalcModelName(model))
        return name;
    return "Unknown model " + std::to_string(model);
}

std::string LengthUnitText(int unit) {
    static const char* const kUnits[] = {"inch", "mil", "cm", "mm"};
    return unit >= 0 && unit < 4 ? kUnits[unit] : "m";
}

// Data formats 0 and 1 need two values even from a plot format that shows one, so each family maps
// to its own pair format. The x and y of a CsvTrace are expected in this format.
int PairFormat(int plotFormat) {
    if (IsPermittivityFormat(plotFormat))
        return kPlotEpsColeCole;
    if (IsPermeabilityFormat(plotFormat))
        return kPlotMuColeCole;
    return kPlotPolar;
}

// The number of names has to match the number of cells WriteCsvTraceTable writes per row, or
// headings and values drift apart. A comma in the result stands for two cells; data formats 0 and
// 1 give two names for every plot format.
std::string ColumnNames(int dataFormat, int plotFormat) {
    const bool e = IsPermittivityFormat(plotFormat);
    const bool u = IsPermeabilityFormat(plotFormat);
    if (dataFormat == 0)
        return e ? "(e'),(e'')" : u ? "(u'),(u'')" : "(Re),(Im)";
    if (dataFormat == 1)
        return e ? "(e'),(e''/e')" : u ? "(u'),(u''/u')" : "(Re),(Tan)";
    switch (plotFormat) {
    case 1:
        return "(e')";
    case 2:
        return "(e'')";
    case 3:
        return "(e''/e')";
    case 4:
        return "(e'),(e'')";
    case 5:
        return "(u')";
    case 6:
        return "(u'')";
    case 7:
        return "(u''/u')";
    case 8:
        return "(u'),(u'')";
    case 9:
        return "(LogM)";
    case 10:
        return "(LinM)";
    case 11:
        return "(Phase)";
    case 12:
        return "(PhaseU)";
    case 15:
        return "(Delay)";
    case 16:
        return "(SWR)";
    case 17:
        return "(Real)";
    case 18:
        return "(Imag)";
    // Plot formats 13 and 14 end here, as does a number outside 1 to 18.
    default:
        return "(Re),(Im)";
    }
}

std::string FormatLocalDate(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time that cannot be converted gives an empty text.
    if (!localtime_r(&t, &local))
        return {};
    std::ostringstream out;
    // The classic locale gives English day and month names whatever the process locale is.
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%A, %B %d, %Y %H:%M:%S");
    std::string text = out.str();
    // A text of 128 characters or more is dropped whole, not cut.
    return text.size() < 128 ? text : std::string();
}

std::string Exponent(double value) {
    std::string text = Sprintf("%.6e", value);
    // The runtime's three-digit exponent loses its leading zero: e+006 -> e+06.
    const std::size_t e = text.find_last_of("eE");
    // Five characters from the e on mean a sign and three digits. e+123 stays as it is, because
    // its first digit is not zero.
    if (e != std::string::npos && text.size() - e == 5 && text[e + 2] == '0')
        text.erase(e + 2, 1);
    return text;
}

CsvChannelInfo ChannelInfoOf(const CLine& line, std::optional<std::int64_t> date) {
    CsvChannelInfo c;
    c.number = line.GetChannelNumber();
    c.description = line.description;
    c.port1 = line.sweep.port1;
    c.port2 = line.sweep.port2;
    c.model = line.options.model;
    c.holderTypeName = line.GetHolderTypeName();
    c.holderType = line.holder.holderType;
    c.cutoffFrequency = line.holder.cutoffFrequency;
    c.cutoffUnit = line.holder.cutoffUnit;
    c.lengthUnit = line.holder.lengthUnit;
    c.holderLength = line.holder.holderLength;
    c.sampleThickness = line.holder.sampleThickness;
    c.distanceToSample = line.holder.distanceToSample;
    // Written when the channel sets both on the analyzer itself.
    c.showIfbwAndPower = line.sweep.ifBandwidth > 0.0 && line.sweep.sourcePower > -100.0;
    c.ifBandwidth = line.sweep.ifBandwidth;
    c.sourcePower = line.sweep.sourcePower;
    c.date = date;
    return c;
}

// The second line end after the instrument leaves an empty line before the first block.
std::string CsvFileHeader(std::string_view productLine, std::string_view instrumentId) {
    return CsvField(Trimmed(productLine)) + kEol + CsvField(Trimmed(instrumentId)) + kEol + kEol;
}

std::string CsvChannelHeader(const CsvChannelInfo& c) {
    std::string out;
    // Trimmed before the test, so a description of blanks counts as empty and the line is just "Ch
    // 1", without colon or second cell.
    const std::string description = Trimmed(c.description);
    // The second cell keeps its leading blank; a quoted one holds it inside the quotes.
    out += description.empty() ? Sprintf("Ch %d", c.number)
                               : Sprintf("Ch %d:,", c.number) + CsvField(" " + description);
    out += kEol;
    out += Sprintf("Ports:, %d & %d", c.port1, c.port2) + kEol;
    out += "Measurement Model:," + CsvField(" " + ModelName(c.model)) + kEol;
    out += "Sample Holder Type:," + CsvField(" " + c.holderTypeName) + kEol;
    if (c.holderType == 1)
        out += "Cutoff Frequency:," + CsvField(Sprintf(" %f %s", c.cutoffFrequency, c.cutoffUnit)) +
               kEol;
    const std::string unit = LengthUnitText(c.lengthUnit);
    // The value is written as stored, next to the name of the channel's length unit; nothing is
    // converted.
    const auto length = [&](const char* name, double value) {
        out += Sprintf("%s:, %f %s", name, value, unit) + kEol;
    };
    // Models 5 and 6 have no distance line and differ from each other only in the name of the
    // thickness.
    if (c.model == 5 || c.model == 6) {
        length("Sample Holder Length", c.holderLength);
        length(c.model == 5 ? "Sample Thickness" : "Single Sample Thickness", c.sampleThickness);
    } else {
        length(c.holderType == 2 ? "Metal Plate Thickness" : "Sample Holder Length",
               c.holderLength);
        length("Distance to Sample", c.distanceToSample);
        length("Sample Thickness", c.sampleThickness);
    }
    if (c.showIfbwAndPower) {
        out += Sprintf("IFBW:, %f Hz", c.ifBandwidth) + kEol;
        out += Sprintf("Power:, %f dBm", c.sourcePower) + kEol;
    }
    // The date has commas of its own, so the cell is quoted here directly; without a date it is an
    // empty pair of quotes.
    out += "Date:,\"" + (c.date ? FormatLocalDate(*c.date) : std::string()) + "\"" + kEol;
    return out;
}

std::string CsvTraceTable(std::string_view unit, int dataFormat, int channelFilter,
                          const std::vector<const CsvTrace*>& traces) {
    CsvStream out;
    WriteCsvTraceTable(out, unit, dataFormat, channelFilter, traces);
    return out.Take();
}

void WriteCsvTraceTable(CsvStream& out, std::string_view unit, int dataFormat, int channelFilter,
                        const std::vector<const CsvTrace*>& traces) {
    std::vector<const CsvTrace*> passing;
    for (const CsvTrace* t : traces)
        if (channelFilter < 1 || t->channel == channelFilter)
            passing.push_back(t);
    // Returns before the heading is written, so a channel without traces in this group leaves no
    // trace of the table.
    if (passing.empty())
        return;
    const double divisor = GetFrequencyUnitFactor(std::string(unit));
    out += "frequency(" + std::string(unit) + ")";
    for (const CsvTrace* t : passing) {
        // A pair's names span two cells: the label goes with the first.
        const std::string names = ColumnNames(dataFormat, t->plotFormat);
        const std::size_t comma = names.find(',');
        // Without a comma substr gets npos as its length and takes the whole name.
        out += "," + CsvField(t->label + names.substr(0, comma));
        if (comma != std::string::npos)
            out += "," + names.substr(comma + 1);
    }
    out += kEol;
    // Formats 0 and 1 put x[i] and y[i] into row i without comparing frequencies, so the traces
    // passed together must share one frequency list.
    const std::vector<double>& f = passing.front()->frequencies;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // The list is in Hz: with a divisor of 1e9, 2.5e9 is written as 2.5000, padded on the left
        // to 15 characters.
        out += Sprintf("%15.4f", f[i] / divisor);
        for (const CsvTrace* t : passing) {
            const int format = t->plotFormat;
            // Must agree with ColumnNames: in format 2 only a two-dimensional plot format fills
            // two cells.
            const bool pair = dataFormat != 2 || IsTwoDimensionalFormat(format);
            if (dataFormat == 2) {
                if (i >= t->frequencies.size() || !t->displayAt) {
                    // Missing values still write their commas, so the cells of the traces after
                    // this one stay in their columns.
                    out += pair ? ",," : ",";
                    continue;
                }
                const auto [x, y] = t->displayAt(f[i]);
                // A format with one value shows y; x is then left out.
                out += pair ? "," + Exponent(x) + "," + Exponent(y) : "," + Exponent(y);
                continue;
            }
            if (i >= t->x.size() || i >= t->y.size()) {
                out += ",,";
                continue;
            }
            const double x = t->x[i];
            // Format 1 divides the second value by the first: x = 4 and y = 0.2 give 0.05. For x =
            // 0 a fixed 1000000 stands in for the quotient, even when y is 0 too.
            const double y = dataFormat == 0 ? t->y[i] : (x == 0.0 ? 1000000.0 : t->y[i] / x);
            out += "," + Exponent(x) + "," + Exponent(y);
        }
        out += kEol;
    }
    // An empty line closes the table.
    out += kEol;
}

} // namespace datafiles
