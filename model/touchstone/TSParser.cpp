/*
 * Reads and writes Touchstone 1.x text. Read and ReadText wrap their source in TouchstoneLines and
 * meet in ReadLines, which takes the option line first and then streams number pairs into one
 * column per S-parameter, in the order ParameterName gives. The caller's set is filled in one step
 * at the end. Write has Format build the whole file in memory, header first through WriteHeader,
 * before anything goes to disk. The members frequencyFactor and format carry the option line's
 * settings through a read; Format sets frequencyFactor again from its header.
 */
#include "model/touchstone/TSParser.h"

#include "model/format/PlotFormat.h"
#include "model/touchstone/TSParserException.h"
#include "model/touchstone/TouchstoneLines.h"
#include "model/touchstone/TouchstoneNumbers.h"
#include "model/touchstone/TouchstoneValues.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Numbers.h"
#include "platform/text/Printf.h"
#include "platform/text/Strings.h"
#include "platform/text/TextFile.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

using velloran::text::IsBlank;
using velloran::text::Trim;

namespace {

const char kNoHeader[] = "Unable to read SnP file.Unable to detect a valid header line.";
const char kIncomplete[] = "Unable to read SnP file. Data may be incomplete.";
const char kNoData[] = "There is no valid data in this file";
// Ends in a line break because RefuseLine appends its detail, which then stands on a second line
// of the message.
const char kInvalid[] = "Invalid Touchstone file.\n";
const char* const kTooLarge = TSParserException::kTooLarge;

// The line without a trailing comment, trimmed.
std::string_view Uncommented(std::string_view line) {
    // Cutting at the first "!" keeps a "#" inside a comment from being taken for the option line,
    // and drops remarks behind numbers.
    const std::size_t bang = line.find('!');
    if (bang != std::string_view::npos)
        line = line.substr(0, bang);
    return Trim(line);
}

struct Option {
    double factor = 1e9; // what the line leaves out is the Touchstone default: GHz, S, MA, R 50
    int format = 0;
    bool sParameters = true;
    double reference = 50.0; // NaN when the line's "R" is no positive number
};

// Works on an upper-case copy, so the line may be written in any case. Each setting is looked up
// by itself, so their order on the line does not matter, and one that is not found keeps its
// default from Option.
Option ParseOptionLine(std::string_view line) {
    const std::string u = velloran::text::ToUpperAscii(line);
    Option o;
    // Units are searched as substrings and the first hit wins, so "HZ" must stay last: it is part
    // of the other three, and "# MHZ S RI" would otherwise get the factor 1.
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
    // Whole tokens are compared here, not substrings: "HZ" contains both H and Z, and a substring
    // search would refuse an ordinary "# HZ S RI".
    for (std::string_view token : velloran::text::SplitWhiteSpace(after))
        if (token == "Y" || token == "Z" || token == "H" || token == "G")
            o.sParameters = false;
    o.reference = ReadOptionReference(u);
    return o;
}

} // namespace

TSParser::TSParser(int ports) : portCount(ports) {
    // The lower bound also keeps the divisions by portCount in ReadLines from dividing by zero.
    if (ports < 1 || ports > 1000)
        throw std::invalid_argument("Touchstone port count " + std::to_string(ports));
}

// Two-port data run down the columns, so the indices are swapped there: a = 1, b = 2, the second
// position, calls MakeName(2, 1). Reader and writer both take their order from here, so a change
// affects both.
std::string TSParser::ParameterName(int a, int b) const {
    return portCount == 2 ? CSParameter::MakeName(b, a, "") : CSParameter::MakeName(a, b, "");
}

void TSParser::Read(const std::filesystem::path& path, CSnPData& data) {
    // With the error code argument a failing lookup does not throw filesystem_error.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw TSParserException("File does not exist.");
    TouchstoneLines lines(path); // "\r" counts as a blank
    ReadLines(lines, data);
}

void TSParser::ReadText(std::string_view text, CSnPData& data) {
    TouchstoneLines lines(text);
    ReadLines(lines, data);
}

namespace {

// The white-space separated tokens of one line's content.
class Tokens {
public:
    explicit Tokens(std::string_view content) : text(content) {}
    // Hands out views into the line's own text, so a token is good only as long as that text. At
    // the end it returns false and leaves the token as it was.
    bool Next(std::string_view& token) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at >= text.size())
            return false;
        const std::size_t start = at;
        while (at < text.size() && !IsBlank(text[at]))
            ++at;
        token = text.substr(start, at - start);
        return true;
    }

private:
    std::string_view text;
    std::size_t at = 0;
};

[[noreturn]] void RefuseLine(const std::string& detail) {
    throw TSParserException(kInvalid + detail);
}

double NumberAt(std::string_view token, long long lineNumber) {
    double value = 0;
    if (!ReadTouchstoneNumber(token, value))
        RefuseLine(NotANumberText(lineNumber, token));
    return value;
}

// Noise parameters of a two-port: frequency, minimum noise figure, the magnitude and angle
// of the optimum reflection and the normalised noise resistance, one record per line.
constexpr int kNoiseRecordNumbers = 5;

// How many numbers the line holds; every token must be one.
int CountNumbers(std::string_view content, long long lineNumber) {
    Tokens tokens(content);
    std::string_view token;
    int count = 0;
    while (tokens.Next(token)) {
        NumberAt(token, lineNumber);
        ++count;
    }
    return count;
}

} // namespace

void TSParser::ReadLines(TouchstoneLines& lines, CSnPData& data) {
    // A caller's mistake, not a file error: it is checked before the try block so that it reaches
    // the caller as invalid_argument and is not turned into a TSParserException.
    if (data.GetSize() != 0 || !data.GetParameters().empty())
        throw std::invalid_argument("Touchstone data must be read into an empty set");
    const long long n2 = static_cast<long long>(portCount) * portCount;
    CSnPData result; // handed to the caller only once everything is in
    // The values go straight into their parameters, record by record: no list of raw
    // numbers is held beside them.
    std::vector<std::unique_ptr<CSParameter>> parameters;
    // Plain pointers into the parameters owned above. They survive growth of that vector because
    // only the unique_ptrs move, not the objects they own.
    std::vector<CData*> columns;
    std::string_view line;
    double reference = 50.0;
    try {
        bool found = false;
        while (lines.Next(line)) {
            const std::string_view content = Uncommented(line);
            // Whatever stands before the option line is passed over, numbers included.
            if (content.find('#') == std::string_view::npos)
                continue;
            const Option o = ParseOptionLine(content);
            if (!o.sParameters)
                throw TSParserException("Only S parameters supported",
                                        TSParserException::kNotSParameters);
            // Stored in the members at once, so they keep the new values even if the read fails
            // later; only the caller's set is held back.
            frequencyFactor = o.factor;
            format = o.format;
            reference = o.reference;
            found = true;
            break;
        }
        if (!found)
            throw TSParserException(kNoHeader);

        for (long long position = 0; position < n2; ++position) {
            // Position to 1-based row and column: with 3 ports, position 5 gives row 2, column 3.
            const int row = static_cast<int>(position / portCount) + 1;
            const int column = static_cast<int>(position % portCount) + 1;
            parameters.push_back(std::make_unique<CSParameter>(ParameterName(row, column)));
            columns.push_back(&parameters.back()->values);
        }
        auto pairValue = [this](double a, double b) {
            return format == kMagnitudeAngle ? ComplexFromMagDeg(a, b)
                   : format == kDbAngle      ? ComplexFromDbDeg(a, b)
                                             : CComplex(a, b);
        };

        // For two ports a record is nine numbers: the first at r = 0 is the frequency, then r runs
        // from 1 to 4, moving on after each pair, and falls back to 0. This state outlives the
        // line loop, which is what lets a record span lines or share one.
        long long r = 0; // position within the record: 0 frequency, 1..N*N pairs
        bool pending = false;
        double first = 0;
        double lastFrequency = 0;
        bool noise = false;
        long long pairs = 0; // pairs read in all
        while (lines.Next(line)) {
            const long long lineNumber = lines.Number();
            const std::string_view content = Uncommented(line);
            // A further option line is skipped and changes nothing; the first one holds for the
            // whole file.
            if (content.empty() || content.front() == '#')
                continue;
            if (content.front() == '[') // a keyword of a version 2 file: never read as data
                throw TSParserException(kInvalid);
            if (noise) { // not read, but never network data taken for noise
                const int count = CountNumbers(content, lineNumber);
                if (count != kNoiseRecordNumbers)
                    RefuseLine("Line " + std::to_string(lineNumber) + ": " + std::to_string(count) +
                               " numbers where a noise record holds " +
                               std::to_string(kNoiseRecordNumbers) + ".");
                continue;
            }
            const char* at = content.data();
            const char* const end = at + content.size();
            const char* const lineStart = at;
            for (;;) {
                while (at != end && IsBlank(*at))
                    ++at;
                if (at == end)
                    break;
                const char* const token = at;
                double value = 0;
                // Returns the position behind the number, from which the loop goes on, or null
                // when the token is no number.
                at = ReadTouchstoneNumber(token, end, value);
                if (!at)
                    RefuseLine(NotANumberText(lineNumber, TokenAt(token, end)));
                if (r == 0) {
                    // Compared and stored in hertz. With GHz and a last record at 10, the line "4
                    // 1.5 0.6 40 0.3" gives 4e9 below 1e10 and holds five numbers, so it starts
                    // the noise block. The count comes last in the test because it walks the whole
                    // line.
                    const double f = value * frequencyFactor;
                    // A two-port's noise parameters start with a frequency below the one
                    // before, on a line of their own; a full record is network data.
                    if (portCount == 2 && result.GetSize() > 0 && f < lastFrequency &&
                        token == lineStart &&
                        CountNumbers(content, lineNumber) == kNoiseRecordNumbers) {
                        noise = true;
                        break;
                    }
                    if (result.GetSize() == std::numeric_limits<int>::max())
                        throw TSParserException(kTooLarge);
                    result.Add(f);
                    lastFrequency = f;
                    r = 1;
                } else if (!pending) {
                    first = value;
                    pending = true;
                } else {
                    // A record that falls short leaves fewer pairs than N*N per frequency,
                    // and the file is refused below.
                    columns[static_cast<std::size_t>(r - 1)]->Add(pairValue(first, value));
                    ++pairs;
                    pending = false;
                    if (++r > n2)
                        r = 0; // the record is complete: the next number starts another
                }
            }
            // A pair may not be split between lines. The lone number is dropped, but r still
            // advances: a two-port line of a frequency and seven numbers stores three pairs, r
            // goes from 4 to 5 and back to 0, and three pairs instead of four refuse the file.
            if (pending) { // the line ended inside a pair: the pair count falls short
                pending = false;
                if (++r > n2)
                    r = 0;
            }
        }
        if (result.GetSize() == 0)
            throw TSParserException(kNoData);
        if (pairs != n2 * result.GetSize())
            throw TSParserException(kIncomplete);
        // Each column must have one value per frequency, as Format demands of a set before writing
        // it.
        for (CData* column : columns)
            if (column->GetSize() != result.GetSize())
                throw TSParserException(kIncomplete);
        // Ownership passes to the result here; the emptied vector and the column pointers are not
        // used after this.
        for (auto& p : parameters)
            result.Add(std::move(p));
    } catch (const TSParserException&) {
        // Needs its own handler ahead of the last one: the class derives from std::exception, and
        // its message and code would otherwise be replaced by the general text.
        throw;
    } catch (const velloran::text::FileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw TSParserException(kTooLarge);
    } catch (const std::length_error&) {
        // Raised when a container is asked to grow beyond its largest possible size, hence
        // reported like exhausted memory.
        throw TSParserException(kTooLarge);
    } catch (const std::exception&) {
        throw TSParserException(kInvalid);
    }
    // The option line has one resistance for all ports, so each gets the same value, NaN included.
    result.references.assign(static_cast<std::size_t>(portCount), reference);
    // The first and only change to the caller's set; an exception before this point leaves it
    // untouched.
    data.TakeFrom(result);
}

namespace {

// Day and month names come from these tables, so the text is English whatever the locale. If the
// time cannot be converted, the zeroed fields give "Date: Sunday, January 00, 1900 00:00:00".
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
    // The double modulo keeps the table index in range for negative fields too: -1 becomes 6 for
    // the days and 11 for the months.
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

// The option line is the only one written without the comment marker, so ReadLines finds it even
// when an operator's comment contains "#".
void TSParser::WriteHeader(std::string& out, const TSFileHeader& h) const {
    using velloran::text::Sprintf;
    Line(out, Sprintf("%s %s", commentMarker, FileText(h.instrumentId)));
    Line(out, Sprintf("%s %s", commentMarker, FormatDate(h.date)));
    for (const std::string& comment : h.commentLines)
        Line(out, Sprintf("%s %s", commentMarker, FileText(comment)));
    if (!h.commentLines.empty())
        Line(out, commentMarker);
    // Data format 1 with the unit "MHz" gives "# MHz S DB R 50.00".
    const char* option = h.dataFormat == 0   ? "%s %s S MA R 50.00"
                         : h.dataFormat == 1 ? "%s %s S DB R 50.00"
                                             : "%s %s S RI R 50.00";
    Line(out, Sprintf(option, optionMarker, velloran::text::Utf8ToCp1252(h.frequencyUnit)));
    Line(out, commentMarker);

    // With two ports and a list holding only 3, file port 1 is labelled 3 and file port 2 keeps
    // its own number 2.
    auto port = [&](int index) { // 1-based file port to analyzer port
        return index - 1 < static_cast<int>(h.ports.size()) ? h.ports[index - 1] : index;
    };
    std::string columns = Sprintf("%s FREQ", commentMarker) + std::string(20, ' ');
    for (int a = 1; a <= portCount; ++a) {
        for (int b = 1; b <= portCount; ++b) {
            // Same swap as in ParameterName, so that the labels stand over the data columns they
            // name.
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
    // Marker and 25 blanks are as wide as the marker, " FREQ" and 20 blanks of the line above, so
    // both lines start their parameter columns at the same place.
    std::string units = commentMarker + std::string(25, ' ');
    for (long long k = 0; k < static_cast<long long>(portCount) * portCount; ++k)
        units += block;
    Line(out, units);
}

std::string TSParser::Format(const TSFileHeader& header, const CSnPData& data) {
    // Replaces the factor of an earlier read, so GetFrequencyFactor then reports the unit written.
    frequencyFactor = GetFrequencyUnitFactor(header.frequencyUnit);
    std::vector<const CSParameter*> order;
    for (int a = 1; a <= portCount; ++a) {
        for (int b = 1; b <= portCount; ++b) {
            const std::string name = ParameterName(a, b);
            const CSParameter* p = data.Lookup(name);
            // All parameters are checked before any text is built, so the loop below can index
            // every column by frequency without further tests.
            if (!p || p->values.GetSize() != data.GetSize())
                throw TSParserException("Unable to write SnP file. " + name +
                                        " is missing or incomplete.");
            order.push_back(p);
        }
    }
    std::string out;
    // An estimate to avoid repeated growth, not a limit: two ports and 201 frequencies reserve 512
    // + 201 * (28 + 240) = 54380 bytes.
    out.reserve(512 + static_cast<std::size_t>(data.GetSize()) * (28 + 60 * order.size()));
    WriteHeader(out, header);
    const double* f = data.GetData();
    for (int k = 0; k < data.GetSize(); ++k) {
        // Undoes the reader's multiplication: 2.4e9 is written as 2.4 when the unit is GHz.
        velloran::text::AppendExponent(out, f[k] / frequencyFactor, 8);
        out.append(11, ' ');
        for (const CSParameter* p : order) {
            const CComplex z = p->values.GetData()[k];
            velloran::text::AppendExponent(out, z.re, 8);
            // One blank fewer after a negative number makes up for its minus sign, so the next
            // column starts at the same place.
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
    // Formatting comes first, so a set that Format refuses throws before the existing file is
    // touched.
    const std::string bytes = Format(header, data);
    velloran::text::WriteFileAtomically(path, bytes);
}
