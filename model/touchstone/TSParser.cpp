#include "model/touchstone/TSParser.h"

#include "model/format/PlotFormat.h"
#include "model/touchstone/TSParserException.h"
#include "model/touchstone/TouchstoneValues.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Numbers.h"
#include "platform/text/Printf.h"
#include "platform/text/Strings.h"
#include "platform/text/TextFile.h"

#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

using velloran::text::IsBlank;
using velloran::text::Trim;

namespace {

const char kNoHeader[] = "Unable to read SnP file.Unable to detect a valid header line.";
const char kIncomplete[] = "Unable to read SnP file. Data may be incomplete.";
const char kNoData[] = "There is no valid data in this file";
const char kInvalid[] = "Invalid Touchstone file.\n";

// Next line of `text` from `pos` (without its "\n"); false at the end.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
    if (pos >= text.size())
        return false;
    const std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
        line = text.substr(pos);
        pos = text.size();
    } else {
        line = text.substr(pos, end - pos);
        pos = end + 1;
    }
    return true;
}

// The line without a trailing comment, trimmed.
std::string_view Uncommented(std::string_view line) {
    const std::size_t bang = line.find('!');
    if (bang != std::string_view::npos)
        line = line.substr(0, bang);
    return Trim(line);
}

struct Option {
    double factor = 0;
    int format = -1;
    bool sParameters = true;
};

Option ParseOptionLine(std::string_view line) {
    const std::string u = velloran::text::ToUpperAscii(line);
    Option o;
    static const std::pair<const char*, double> kUnits[] = {
        {"GHZ", 1e9}, {"MHZ", 1e6}, {"KHZ", 1e3}, {"HZ", 1.0}};
    for (const auto& [name, factor] : kUnits) {
        if (u.find(name) != std::string::npos) {
            o.factor = factor;
            break;
        }
    }
    static const std::pair<const char*, int> kFormats[] = {{"RI", 2}, {"MA", 0}, {"DB", 1}};
    for (const auto& [name, format] : kFormats) {
        if (u.find(name) != std::string::npos) {
            o.format = format;
            break;
        }
    }
    // The parameter letter: a file of Y, Z, H or G parameters must never pass for S.
    const std::string after = u.substr(u.find('#') + 1);
    for (std::string_view token : velloran::text::SplitWhiteSpace(after))
        if (token == "Y" || token == "Z" || token == "H" || token == "G")
            o.sParameters = false;
    return o;
}

} // namespace

TSParser::TSParser(int ports) : portCount(ports) {
    if (ports < 1 || ports > 1000)
        throw std::invalid_argument("Touchstone port count " + std::to_string(ports));
}

std::string TSParser::ParameterName(int a, int b) const {
    return portCount == 2 ? CSParameter::MakeName(b, a, "") : CSParameter::MakeName(a, b, "");
}

void TSParser::Read(const std::filesystem::path& path, CSnPData& data) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw TSParserException("File does not exist.");
    const std::string text = velloran::text::ReadFileBytes(path); // "\r" counts as a blank
    ReadText(text, data);
}

void TSParser::ReadText(std::string_view text, CSnPData& data) {
    if (data.GetSize() != 0 || !data.GetParameters().empty())
        throw std::invalid_argument("Touchstone data must be read into an empty set");
    const long long n2 = static_cast<long long>(portCount) * portCount;
    // One parameter per position of the record, filled as the pairs arrive.
    std::vector<std::unique_ptr<CSParameter>> byPosition(static_cast<std::size_t>(n2));
    auto store = [&](long long position, double a, double b) {
        auto& p = byPosition[static_cast<std::size_t>(position)];
        if (!p) {
            const int row = static_cast<int>(position / portCount) + 1;
            const int column = static_cast<int>(position % portCount) + 1;
            p = std::make_unique<CSParameter>(ParameterName(row, column));
        }
        p->values.Add(format == kMagnitudeAngle ? ComplexFromMagDeg(a, b)
                      : format == kDbAngle      ? ComplexFromDbDeg(a, b)
                                                : CComplex(a, b));
    };
    std::size_t pos = 0;
    std::string_view line;
    try {
        bool found = false;
        while (NextLine(text, pos, line)) {
            const std::string_view content = Uncommented(line);
            if (content.find('#') == std::string_view::npos)
                continue;
            const Option o = ParseOptionLine(content);
            if (o.factor == 0 || o.format < 0)
                throw TSParserException(kNoHeader);
            if (!o.sParameters)
                throw TSParserException("Only S parameters supported",
                                        TSParserException::kNotSParameters);
            frequencyFactor = o.factor;
            format = o.format;
            found = true;
            break;
        }
        if (!found)
            throw TSParserException(kNoHeader);

        long long r = 0; // position within the record: 0 frequency, 1..N*N pairs
        bool pending = false;
        double first = 0;
        double lastFrequency = 0;
        bool noise = false;
        while (!noise && NextLine(text, pos, line)) {
            const std::string_view content = Uncommented(line);
            if (content.empty() || content.front() == '#')
                continue;
            if (content.front() == '[') // a keyword of a version 2 file: never read as data
                throw TSParserException(kInvalid);
            std::size_t i = 0;
            while (i < content.size()) {
                while (i < content.size() && IsBlank(content[i]))
                    ++i;
                if (i >= content.size())
                    break;
                std::size_t end = i;
                while (end < content.size() && !IsBlank(content[end]))
                    ++end;
                std::size_t used = 0;
                const double value =
                    velloran::text::ParseDoublePrefix(content.substr(i, end - i), &used);
                i = end;
                if (r == 0) {
                    const double f = value * frequencyFactor;
                    if (portCount == 2 && data.GetSize() > 0 && used > 0 && f < lastFrequency) {
                        noise = true; // noise parameters follow; they are not read
                        break;
                    }
                    data.Add(f);
                    lastFrequency = f;
                    r = 1;
                } else if (r <= n2) {
                    if (!pending) {
                        first = value;
                        pending = true;
                    } else {
                        store(r - 1, first, value);
                        pending = false;
                        ++r;
                    }
                } else {
                    ++r; // past a complete record: skipped
                }
            }
            if (pending) { // the line ended inside a pair: its first number is dropped
                pending = false;
                ++r;
            }
            if (r > n2)
                r = 0;
        }
    } catch (const TSParserException&) {
        throw;
    } catch (const std::exception&) {
        throw TSParserException(kInvalid);
    }

    const long long frequencies = data.GetSize();
    if (frequencies == 0)
        throw TSParserException(kNoData);
    for (const auto& p : byPosition)
        if (!p || p->values.GetSize() != frequencies)
            throw TSParserException(kIncomplete);
    for (auto& p : byPosition)
        data.Add(std::move(p));
}

namespace {

std::string FormatDate(std::int64_t seconds) {
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        tm = std::tm{};
    return velloran::text::Sprintf("Date: %s, %s %02d, %d %02d:%02d:%02d",
                                   kDays[(tm.tm_wday % 7 + 7) % 7],
                                   kMonths[(tm.tm_mon % 12 + 12) % 12], tm.tm_mday,
                                   tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void Line(std::string& out, std::string_view text) {
    out.append(text);
    out.append("\r\n");
}

// Operator texts reach the file in the file's single-byte code page.
std::string FileText(std::string_view utf8) {
    return velloran::text::Utf8ToCp1252(Trim(utf8));
}

} // namespace

void TSParser::WriteHeader(std::string& out, const TSFileHeader& h) const {
    using velloran::text::Sprintf;
    Line(out, Sprintf("%s %s", commentMarker, FileText(h.instrumentId)));
    Line(out, Sprintf("%s %s", commentMarker, FormatDate(h.date)));
    for (const std::string& comment : h.commentLines)
        Line(out, Sprintf("%s %s", commentMarker, FileText(comment)));
    if (!h.commentLines.empty())
        Line(out, commentMarker);
    const char* option = h.dataFormat == 0   ? "%s %s S MA R 50.00"
                         : h.dataFormat == 1 ? "%s %s S DB R 50.00"
                                             : "%s %s S RI R 50.00";
    Line(out, Sprintf(option, optionMarker, velloran::text::Utf8ToCp1252(h.frequencyUnit)));
    Line(out, commentMarker);

    auto port = [&](int index) { // 1-based file port to analyzer port
        return index - 1 < static_cast<int>(h.ports.size()) ? h.ports[index - 1] : index;
    };
    std::string columns = Sprintf("%s FREQ", commentMarker) + std::string(20, ' ');
    for (int a = 1; a <= portCount; ++a) {
        for (int b = 1; b <= portCount; ++b) {
            if (portCount == 2)
                columns += Sprintf("                    %s                                   ",
                                   FormatPortLabel("S", port(b), port(a), ""));
            else
                columns += Sprintf("                    %s                         \t\t  ",
                                   FormatPortLabel("S", port(a), port(b), ""));
        }
    }
    Line(out, columns);
    Line(out, commentMarker);
    const char* block =
        h.dataFormat == 0   ? "       MAG                       ANG                      "
        : h.dataFormat == 1 ? "       DB                        ANG                      "
                            : "       REAL                      IMAG                     ";
    std::string units = commentMarker + std::string(25, ' ');
    for (long long k = 0; k < static_cast<long long>(portCount) * portCount; ++k)
        units += block;
    Line(out, units);
}

std::string TSParser::Format(const TSFileHeader& header, const CSnPData& data) {
    frequencyFactor = GetFrequencyUnitFactor(header.frequencyUnit);
    std::vector<const CSParameter*> order;
    for (int a = 1; a <= portCount; ++a) {
        for (int b = 1; b <= portCount; ++b) {
            const std::string name = ParameterName(a, b);
            const CSParameter* p = data.Lookup(name);
            if (!p || p->values.GetSize() != data.GetSize())
                throw TSParserException("Unable to write SnP file. " + name +
                                        " is missing or incomplete.");
            order.push_back(p);
        }
    }
    std::string out;
    out.reserve(512 + static_cast<std::size_t>(data.GetSize()) * (28 + 60 * order.size()));
    WriteHeader(out, header);
    const double* f = data.GetData();
    for (int k = 0; k < data.GetSize(); ++k) {
        velloran::text::AppendExponent(out, f[k] / frequencyFactor, 8);
        out.append(11, ' ');
        for (const CSParameter* p : order) {
            const CComplex z = p->values.GetData()[k];
            velloran::text::AppendExponent(out, z.re, 8);
            out.append(z.re < 0 ? 11 : 12, ' ');
            velloran::text::AppendExponent(out, z.im, 8);
            out.append(z.im < 0 ? 15 : 16, ' ');
        }
        out.append("\r\n");
    }
    return out;
}

void TSParser::Write(const std::filesystem::path& path, const TSFileHeader& header,
                     const CSnPData& data) {
    const std::string bytes = Format(header, data);
    velloran::text::WriteFileAtomically(path, bytes);
}
