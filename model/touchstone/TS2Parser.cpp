/*
 * Reads Touchstone 2.0 text into a CSnPData. Read and ReadText wrap their input in a line source
 * and pass it through ReadLines to ReadKeywords, which picks a section reader by the keyword in a
 * line; the section readers store what they find in the parser's members. Network data first land
 * in one flat list of numbers, which the Build functions then spread over named parameters. Port
 * count, frequency count, matrix format and mixed-mode order must therefore be known before the
 * network data section, while the references are applied after the last line.
 */
#include "model/touchstone/TS2Parser.h"

#include "model/touchstone/TSParserException.h"
#include "model/touchstone/TouchstoneLines.h"
#include "model/touchstone/TouchstoneNumbers.h"
#include "model/touchstone/TouchstoneValues.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/text/TextFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>

using velloran::text::SplitWhiteSpace;
using velloran::text::Trim;

namespace {

const char kIncomplete2[] = "Unable to read touchstone 2.0 file. Data may be incomplete.";
// Also keeps the arithmetic in range: a full record of 1000 ports has 2,000,001 numbers, which
// times an int frequency count fits a long long.
constexpr int kMaxPorts = 1000;

// A reader's own error inside a keyword section; reported with the section message.
struct SectionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A section error that names the line; its text follows the section message.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A port number of a mixed-mode entry: an integral value within the port range. Checked
// before any conversion to int, which is undefined for 1e10 or NaN.
bool PortNumber(std::string_view text, int& port) {
    double v = 0;
    if (!velloran::text::ParseDoubleExact(text, v) || !std::isfinite(v) || v != std::trunc(v) ||
        v < 1 || v > kMaxPorts)
        return false;
    port = static_cast<int>(v);
    return true;
}

// The line without a trailing comment, trimmed; empty for comment lines.
std::string_view Content(std::string_view line) {
    line = Trim(line);
    const std::size_t bang = line.find('!');
    if (bang != std::string_view::npos)
        line = Trim(line.substr(0, bang));
    return line;
}

// Keywords and their arguments are found in the upper-cased line (`upper`): Touchstone 2.0
// keywords are case-insensitive. The rest is taken from the line as it stands.
std::string_view After(std::string_view line, std::string_view upper, std::string_view keyword) {
    // The offset found in `upper` is applied to `line`, so both must have the same length, and the
    // keyword must be present: callers test with Has first.
    return Trim(line.substr(upper.find(keyword) + keyword.size()));
}

bool Has(std::string_view upper, std::string_view text) {
    return upper.find(text) != std::string_view::npos;
}

} // namespace

// The contents (see Content) of the file's lines, with the number of the line just read.
struct TS2Parser::Lines {
    TouchstoneLines& source;
    long long number = 0;
    // False means the end of the source; a blank or comment line returns true with empty content,
    // which the callers skip.
    bool Next(std::string_view& content) {
        std::string_view line;
        if (!source.Next(line))
            return false;
        content = Content(line);
        number = source.Number();
        return true;
    }
    // Hands the line just read back to the keyword loop.
    void Unread() {
        source.Unread();
        number = source.Number();
    }
};

void TS2Parser::Read(const std::filesystem::path& path, CSnPData& data) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw TSParserException("File does not exist.");
    TouchstoneLines lines(path); // "\r" counts as a blank
    ReadLines(lines, data);
}

void TS2Parser::ReadText(std::string_view text, CSnPData& data) {
    TouchstoneLines lines(text);
    ReadLines(lines, data);
}

void TS2Parser::ParseOptionLine(std::string_view line) {
    // Tabs separate the fields as blanks do.
    std::string u = velloran::text::ToUpperAscii(line) + " ";
    // The blank appended above closes the last field, so that a kind at the end of the line is
    // still found as " S ".
    std::replace_if(u.begin(), u.end(), velloran::text::IsBlank, ' ');
    double factor = 1e9;
    // HZ is contained in the other three and must come last, or a line in KHZ would get factor 1.
    static const std::pair<const char*, double> kUnits[] = {
        {"KHZ", 1e3}, {"MHZ", 1e6}, {"GHZ", 1e9}, {"HZ", 1.0}};
    for (const auto& [name, f] : kUnits) {
        if (u.find(name) != std::string::npos) {
            factor = f;
            break;
        }
    }
    // What the line leaves out is the Touchstone default: GHz, S, MA, R 50.
    int kind = 0;
    // The blanks around the letters matter: a bare G, H or Z would already be found in GHZ.
    static const char* const kKinds[] = {" S ", " Y ", " Z ", " H ", " G "};
    for (int k = 0; k < 5; ++k) {
        if (u.find(kKinds[k]) != std::string::npos) {
            kind = k;
            break;
        }
    }
    int fmt = 0;
    // The codes are what FillRecords decodes: 0 magnitude and angle, 1 decibels and angle, 2 real
    // and imaginary part.
    static const std::pair<const char*, int> kFormats[] = {{"DB", 1}, {"MA", 0}, {"RI", 2}};
    for (const auto& [name, f] : kFormats) {
        if (u.find(name) != std::string::npos) {
            fmt = f;
            break;
        }
    }
    if (kind != 0)
        throw TSParserException("Only S parameters supported", TSParserException::kNotSParameters);
    // Members change only after the kind was accepted, so a line refused for its kind leaves the
    // previous settings.
    frequencyFactor = factor;
    parameterKind = kind;
    format = fmt;
    optionReference = ReadOptionReference(u);
}

void TS2Parser::ReadLines(TouchstoneLines& source, CSnPData& data) {
    if (data.GetSize() != 0 || !data.GetParameters().empty())
        throw std::invalid_argument("Touchstone data must be read into an empty set");
    // Counts in the text decide how much is allocated, so exhausted memory or an oversized
    // container is reported as data that are too large.
    try {
        ReadKeywords(source, data);
    } catch (const std::bad_alloc&) {
        throw TSParserException(TSParserException::kTooLarge);
    } catch (const std::length_error&) {
        throw TSParserException(TSParserException::kTooLarge);
    }
}

// Runs until the lines end, [END] appears or a version 1.0 option line is met. Keywords are
// searched anywhere in the upper-cased line, and a line with none of them is passed over. Section
// readers may consume further lines and give back the one that starts the next section, so this
// loop sees it again.
void TS2Parser::ReadKeywords(TouchstoneLines& source, CSnPData& data) {
    CSnPData result; // handed to the caller only once the whole file has been read
    Lines lines{source};
    std::string_view line;
    while (lines.Next(line)) {
        if (line.empty())
            continue;
        const std::string upper = velloran::text::ToUpperAscii(line);
        if (Has(upper, "[VERSION]")) {
            version = std::string(After(line, upper, "[VERSION]"));
            continue;
        }
        if (line.front() == '#') {
            // With no network data built before, the size test after the loop turns this into an
            // exception.
            if (version == "1.0")
                break; // a version 1 file: nothing of it is read here
            ParseOptionLine(line);
            continue;
        }
        try {
            if (Has(upper, "[NUMBER OF PORTS]")) {
                portCount = velloran::text::ParseIntPrefix(After(line, upper, "[NUMBER OF PORTS]"));
                if (portCount < 1 || portCount > kMaxPorts)
                    throw SectionError("port count");
            } else if (Has(upper, "[TWO-PORT DATA ORDER]")) {
                // 0 means row order S11 S12 S21 S22, 1 means S21 before S12; another argument
                // keeps the current setting.
                if (Has(upper, "12_21"))
                    twoPortOrder = 0;
                else if (Has(upper, "21_12"))
                    twoPortOrder = 1;
            } else if (Has(upper, "[NUMBER OF FREQUENCIES]")) {
                frequencyCount =
                    velloran::text::ParseIntPrefix(After(line, upper, "[NUMBER OF FREQUENCIES]"));
                // Zero is let through: its network section builds nothing, and an empty result
                // makes the size test after the loop throw.
                if (frequencyCount < 0)
                    throw SectionError("frequency count");
            } else if (Has(upper, "[NUMBER OF NOISE FREQUENCIES]")) {
                // noise data are not read
            } else if (Has(upper, "[REFERENCE]")) {
                ReadReference(After(line, upper, "[REFERENCE]"), lines);
            } else if (Has(upper, "[MATRIX FORMAT]")) {
                // Codes used by the Build functions: 0 full, 1 upper triangle, 2 lower triangle.
                if (Has(upper, "FULL"))
                    matrixFormat = 0;
                else if (Has(upper, "LOWER"))
                    matrixFormat = 2;
                else if (Has(upper, "UPPER"))
                    matrixFormat = 1;
            } else if (Has(upper, "[MIXED-MODE ORDER]")) {
                ReadMixedModeOrder(After(line, upper, "[MIXED-MODE ORDER]"), lines);
            } else if (Has(upper, "[NETWORK DATA]")) {
                if (result.GetSize() != 0 || !result.GetParameters().empty())
                    throw SectionError("a second network data section");
                ReadNetworkData(After(line, upper, "[NETWORK DATA]"), lines);
                if (frequencyCount == 0)
                    continue; // no record: nothing to build
                if (mixedMode)
                    BuildMixedModeParameters(result);
                else
                    BuildParameters(result);
                // Assigning a new vector frees the storage, which clear() would keep.
                numbers = std::vector<double>(); // in the parameters now

            } else if (Has(upper, "[END]")) {
                break;
            }
        } catch (const LineError& e) {
            throw TSParserException(std::string(kIncomplete2) + "\n" + e.what());
        } catch (const velloran::text::FileError&) {
            // An error of the file itself goes on unchanged instead of being reported as
            // incomplete data.
            throw;
        } catch (const std::bad_alloc&) {
            // Left to ReadLines, which reports it as too large. The same goes for length_error;
            // both would otherwise end in the general handler below.
            throw;
        } catch (const std::length_error&) {
            throw;
        } catch (const std::exception&) {
            // SectionError texts stop here: the caller sees the general message alone. An
            // out-of-range at() in FillRecords would end here too.
            throw TSParserException(kIncomplete2);
        }
    }
    // An empty result is an error, never a quiet success.
    if (result.GetSize() == 0)
        throw TSParserException("There is no valid data in this file");
    // The [REFERENCE] list takes precedence over the option line; without it the single option
    // value is repeated, so 75 with two ports gives {75, 75}.
    if (!references.empty())
        result.references = references;
    else
        result.references.assign(static_cast<std::size_t>(portCount), optionReference);
    data.TakeFrom(result);
}

// Collects entries such as D2,3 or S4 from the keyword line and the lines after it until there are
// as many entries as ports. That count fits because a balanced pair covers two ports and appears
// twice, once as D and once as C: D2,3 D6,5 C2,3 C6,5 S4 S1 has six entries for six ports.
// AssignLogicalPorts then checks that the entries really cover the ports.
void TS2Parser::ReadMixedModeOrder(std::string_view rest, Lines& lines) {
    mixedMode = true;
    orderComplete = false;
    orderTokens.clear();
    portAttributes.clear();
    modeLabels.clear();
    if (portCount < 1)
        throw SectionError("mixed-mode order before the number of ports");
    // Records a port at its first mention only, so the C entry of a pair adds no attribute after
    // its D entry. AssignLogicalPorts fills in the logical port later.
    auto note = [&](std::uint8_t mode, int port, int partner) {
        if (port < 1 || port > portCount)
            throw SectionError("Error in port numbers");
        for (const SEPortAttribute& a : portAttributes)
            if (a.port == port)
                return;
        portAttributes.push_back({mode, port, partner, 0});
    };
    // Entries are kept in a canonical form (upper-case letter, plain port numbers), which
    // is what AssignLogicalPorts reads back.
    auto take = [&](std::string_view content) {
        for (std::string_view entry : SplitWhiteSpace(content)) {
            const char mode = velloran::text::ToUpperAscii(entry.substr(0, 1))[0];
            if (mode == 'S') {
                int port = 0;
                if (!PortNumber(entry.substr(1), port))
                    throw SectionError("Error in port numbers");
                orderTokens.push_back("S" + std::to_string(port));
                note('S', port, 0);
            } else if (mode == 'D' || mode == 'C') {
                const std::string_view pair = entry.substr(1);
                const std::size_t comma = pair.find(',');
                int a = 0, b = 0;
                if (comma == std::string_view::npos || !PortNumber(pair.substr(0, comma), a) ||
                    !PortNumber(pair.substr(comma + 1), b))
                    throw SectionError("mixed-mode entry without two port numbers");
                orderTokens.push_back(std::string(1, mode) + std::to_string(a) + "," +
                                      std::to_string(b));
                note(static_cast<std::uint8_t>(mode), a, b);
                note(static_cast<std::uint8_t>(mode), b, a);
            }
            // entries of any other kind are ignored
            if (static_cast<int>(orderTokens.size()) == portCount)
                orderComplete = true;
            else if (static_cast<int>(orderTokens.size()) > portCount)
                throw SectionError("Error in port numbers");
        }
    };
    take(rest);
    std::string_view line;
    while (!orderComplete && lines.Next(line)) {
        if (line.empty())
            continue;
        if (line.front() == '[' || line.front() == '#') {
            lines.Unread(); // the next keyword ends the order
            break;
        }
        take(line);
    }
    // An order that ends early is no error yet; BuildMixedModeParameters refuses it once network
    // data follow.
    if (orderComplete)
        AssignLogicalPorts();
}

// Balanced pairs and single ports are numbered 1, 2, ... in the order they first appear;
// the differential and common-mode entries of one pair share its number. So D1,2 C1,2
// gives the labels D1 and C1, and D2,3 D6,5 C2,3 C6,5 S4 S1 gives D1 D2 C1 C2 S3 S4.
void TS2Parser::AssignLogicalPorts() {
    if (portAttributes.empty())
        throw SectionError("Error in port numbers");
    std::map<std::pair<int, int>, int> groups; // sorted port pair (b = 0 for S) -> number
    std::map<std::pair<int, int>, std::string> modesSeen;
    std::vector<int> covered(static_cast<std::size_t>(portCount) + 1, 0);
    modeLabels.clear();
    for (const std::string& entry : orderTokens) {
        const char mode = entry.front();
        std::pair<int, int> key;
        if (mode == 'S') {
            key = {velloran::text::ParseIntPrefix(std::string_view(entry).substr(1)), 0};
        } else {
            const std::string_view pair = std::string_view(entry).substr(1);
            const std::size_t comma = pair.find(',');
            int a = velloran::text::ParseIntPrefix(pair.substr(0, comma));
            int b = velloran::text::ParseIntPrefix(pair.substr(comma + 1));
            if (a == b)
                throw SectionError("Error in port numbers");
            key = {std::min(a, b), std::max(a, b)};
        }
        std::string& seen = modesSeen[key];
        // A repeated mode for one pair is refused, also with the ports exchanged, since the key is
        // sorted: D1,2 D2,1.
        if (seen.find(mode) != std::string::npos)
            throw SectionError("Error in port numbers");
        seen += mode;
        if (!groups.count(key)) {
            const int number = static_cast<int>(groups.size()) + 1;
            groups[key] = number;
            for (int port : {key.first, key.second}) {
                if (port == 0)
                    continue;
                // A port may belong to one group: with D1,2 D2,3 the second pair finds port 2
                // already counted.
                if (covered[static_cast<std::size_t>(port)]++)
                    throw SectionError("Error in port numbers");
            }
        }
        // Labels keep the order of the entries, which is the order of the matrix rows and columns.
        modeLabels.push_back(std::string(1, mode) + std::to_string(groups[key]));
    }
    // Every port named once; every pair both differential and common mode.
    for (int p = 1; p <= portCount; ++p)
        if (covered[static_cast<std::size_t>(p)] != 1)
            throw SectionError("Error in port numbers");
    for (const auto& [key, modes] : modesSeen)
        if (key.second != 0 && modes.size() != 2)
            throw SectionError("Error in port numbers");
    // Rebuilds the key from port and partner: in the six-port example above, port 4 gets 3 and
    // port 1 gets 4.
    for (SEPortAttribute& a : portAttributes) {
        const std::pair<int, int> key =
            a.partner ? std::pair{std::min(a.port, a.partner), std::max(a.port, a.partner)}
                      : std::pair{a.port, 0};
        a.logicalPort = groups[key];
    }
}

// One positive resistance per port, after the keyword and on the lines that follow it.
void TS2Parser::ReadReference(std::string_view rest, Lines& lines) {
    if (portCount < 1)
        throw SectionError("reference before the number of ports");
    references.clear();
    auto take = [&](std::string_view content) {
        for (std::string_view token : SplitWhiteSpace(content)) {
            double ohms = 0;
            if (!ReadTouchstoneNumber(token, ohms))
                throw LineError(NotANumberText(lines.number, token));
            // A surplus value on the same line is refused as well, whereas ReadNetworkData ignores
            // surplus numbers.
            if (!std::isfinite(ohms) || ohms <= 0 ||
                static_cast<int>(references.size()) == portCount)
                throw SectionError("reference impedance");
            references.push_back(ohms);
        }
    };
    take(rest);
    std::string_view line;
    while (static_cast<int>(references.size()) < portCount && lines.Next(line)) {
        if (line.empty())
            continue;
        if (line.front() == '[' || line.front() == '#') {
            lines.Unread();
            break;
        }
        take(line);
    }
    if (static_cast<int>(references.size()) != portCount)
        throw SectionError("one reference impedance per port");
}

long long TS2Parser::ValuesPerRecord() const {
    const long long n = portCount;
    // A frequency plus two numbers per entry: two ports give 2 * 4 + 1 = 9 for a full matrix and 2
    // * 3 + 1 = 7 for a triangle.
    return matrixFormat == 0 ? 2 * n * n + 1 : n * (n + 1) + 1;
}

// Gathers the records as one stream of numbers, so line breaks inside a record have no meaning. It
// stops once the announced counts are met, or earlier at a line with a bracket, which is given
// back whole; too few numbers are an error.
void TS2Parser::ReadNetworkData(std::string_view rest, Lines& lines) {
    if (portCount < 1)
        throw SectionError("network data before the number of ports");
    const long long wanted = ValuesPerRecord() * frequencyCount;
    numbers.clear();
    dataComplete = false;
    auto take = [&](std::string_view content) {
        // Any white space separates numbers, tabs included.
        for (std::string_view token : SplitWhiteSpace(content)) {
            if (static_cast<long long>(numbers.size()) >= wanted)
                break;
            double value = 0;
            if (!ReadTouchstoneNumber(token, value))
                throw LineError(NotANumberText(lines.number, token));
            numbers.push_back(value);
        }
    };
    take(rest);
    std::string_view line;
    while (static_cast<long long>(numbers.size()) < wanted && lines.Next(line)) {
        if (line.empty())
            continue;
        if (line.find('[') != std::string_view::npos) {
            lines.Unread(); // a keyword ends the data
            break;
        }
        take(line);
    }
    dataComplete = static_cast<long long>(numbers.size()) >= wanted;
    if (!dataComplete)
        throw SectionError("too few numbers");
}

// Decodes the flat list: record k starts at k * v with the frequency, then come two numbers per
// name in the order given. For a full two-port, record 1 starts at index 9 and its third name
// reads indices 14 and 15. The named parameters must already be in the set.
void TS2Parser::FillRecords(CSnPData& data, const std::vector<std::string>& names) {
    const long long v = ValuesPerRecord();
    if (static_cast<long long>(names.size()) * 2 + 1 != v)
        throw SectionError("record layout");
    std::vector<CSParameter*> targets;
    for (const std::string& name : names) {
        CSParameter* p = data.Lookup(name);
        if (!p)
            throw SectionError("parameter " + name);
        p->values.SetSize(frequencyCount);
        targets.push_back(p);
    }
    for (int k = 0; k < frequencyCount; ++k) {
        const std::size_t s = static_cast<std::size_t>(k) * static_cast<std::size_t>(v);
        // Converts to Hz and lengthens the set by one frequency: 1.5 with a GHz option line is
        // stored as 1.5e9.
        data.Add(numbers.at(s) * frequencyFactor);
        for (std::size_t n = 0; n < targets.size(); ++n) {
            const double a = numbers.at(s + 2 * n + 1);
            const double b = numbers.at(s + 2 * n + 2);
            CComplex z = format == 0   ? ComplexFromMagDeg(a, b)
                         : format == 1 ? ComplexFromDbDeg(a, b)
                                       : CComplex(a, b);
            targets[n]->values[k] = z;
        }
    }
}

// Completes a triangular matrix by symmetry: a listed parameter is copied to its counterpart, S21
// to S12 or SDC12 to SCD21. Diagonal entries are their own counterparts and are skipped.
void TS2Parser::FillReciprocals(CSnPData& data, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string other = CSParameter::GetReciprocalName(name);
        if (other == name)
            continue;
        CSParameter* source = data.Lookup(name);
        CSParameter* destination = data.Lookup(other);
        if (source && destination)
            CSnPData::CopyValues(*source, *destination);
    }
}

void TS2Parser::BuildParameters(CSnPData& data) {
    const int n = portCount;
    // Add accepts these because the set still has no frequencies, which matches the zero values of
    // a new parameter.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            data.Add(std::make_unique<CSParameter>(i, j, ""));
    std::vector<std::string> names;
    if (n == 2 && twoPortOrder == 1) {
        if (matrixFormat == 0)
            names = {"S11", "S21", "S12", "S22"};
        else if (matrixFormat == 1)
            names = {"S11", "S21", "S22"};
        else
            names = {"S11", "S12", "S22"};
    } else {
        // Row by row; the upper triangle of three ports gives S11 S12 S13 S22 S23 S33.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                if (matrixFormat == 0 || (matrixFormat == 1 && j >= i) ||
                    (matrixFormat == 2 && i >= j))
                    names.push_back(CSParameter::MakeName(i, j, ""));
    }
    // Every parameter was added empty; the frequencies come with the records, so the
    // values are filled before the set's count grows past theirs.
    FillRecords(data, names);
    if (matrixFormat != 0)
        FillReciprocals(data, names);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (CSParameter* p = data.Lookup(CSParameter::MakeName(i, j, "")))
                p->values.SetSize(frequencyCount);
}

// Names the matrix by the labels of its rows and columns: D1 and C1 give SDD11, SDC11, SCD11 and
// SCC11. As in BuildParameters, the parameters are added empty, filled from the records and
// completed by symmetry.
void TS2Parser::BuildMixedModeParameters(CSnPData& data) {
    // Also catches a port count changed after the order was read.
    if (!orderComplete || static_cast<int>(modeLabels.size()) != portCount)
        throw SectionError("Error in port numbers");
    const int m = static_cast<int>(modeLabels.size());
    auto nameOf = [&](int a, int b) {
        const std::string& ra = modeLabels[static_cast<std::size_t>(a)];
        const std::string& cb = modeLabels[static_cast<std::size_t>(b)];
        return CSParameter::MakeName(velloran::text::ParseIntPrefix(ra.substr(1)),
                                     velloran::text::ParseIntPrefix(cb.substr(1)),
                                     std::string(1, ra[0]) + cb[0]);
    };
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b)
            data.Add(std::make_unique<CSParameter>(nameOf(a, b)));
    std::vector<std::string> names;
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b)
            if (matrixFormat == 0 || (matrixFormat == 1 && b >= a) || (matrixFormat == 2 && a >= b))
                names.push_back(nameOf(a, b));
    FillRecords(data, names);
    if (matrixFormat != 0)
        FillReciprocals(data, names);
    // A two-port gets S11 to S22 besides its mixed-mode parameters; with more ports the set holds
    // mixed-mode names alone.
    if (portCount == 2)
        MixedModeToSingleEnded(data);
}

// Inverts the mixed-mode transformation for one balanced pair, where the differential wave is (a1
// - a2) / sqrt(2) and the common one (a1 + a2) / sqrt(2). An ideal through has SDD11 = -1, SCC11 =
// 1 and no conversion; it yields S11 = (-1 + 1) / 2 = 0 and S21 = (1 + 1) / 2 = 1.
void TS2Parser::MixedModeToSingleEnded(CSnPData& data) {
    const CSParameter* w = data.Lookup("SDD11");
    const CSParameter* x = data.Lookup("SDC11");
    const CSParameter* y = data.Lookup("SCD11");
    const CSParameter* z = data.Lookup("SCC11");
    if (!w || !x || !y || !z)
        throw SectionError("a two-port needs SDD11, SDC11, SCD11 and SCC11");
    const int count = data.GetSize();
    auto s11 = std::make_unique<CSParameter>(1, 1, "");
    auto s12 = std::make_unique<CSParameter>(1, 2, "");
    auto s21 = std::make_unique<CSParameter>(2, 1, "");
    auto s22 = std::make_unique<CSParameter>(2, 2, "");
    for (CSParameter* p : {s11.get(), s12.get(), s21.get(), s22.get()})
        p->values.SetSize(count);
    for (int k = 0; k < count; ++k) {
        const CComplex W = w->values[k], X = x->values[k], Y = y->values[k], Z = z->values[k];
        s11->values[k] = (((W + Y) + X) + Z) * 0.5;
        s12->values[k] = (((CComplex(0, 0) - W - Y) + X) + Z) * 0.5;
        s21->values[k] = (((CComplex(0, 0) - W + Y) - X) + Z) * 0.5;
        s22->values[k] = (((W - Y) - X) + Z) * 0.5;
    }
    data.Add(std::move(s11));
    data.Add(std::move(s12));
    data.Add(std::move(s21));
    data.Add(std::move(s22));
}
