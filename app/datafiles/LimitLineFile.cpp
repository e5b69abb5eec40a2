/*
 * Converts limit lines between plain records and XML text, and builds them from the columns of a
 * PRN file. Saving formats the whole text in memory before the file is replaced. Loading measures
 * the nesting, parses into a property tree and copies it into records, so the XML parser never
 * sees a text nested too deep. The functions that take a path check its extension and report
 * failures to the operator, while the two XML text functions work without any message.
 */
#include "app/datafiles/LimitLineFile.h"

#include "app/datafiles/DataFileSupport.h"
#include "app/datafiles/PrnFile.h"
#include "platform/file/AtomicFile.h"
#include "platform/operator/Operator.h"
#include "platform/text/Strings.h"
#include "platform/text/TextFile.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <filesystem>
#include <sstream>

namespace datafiles {
namespace {

namespace op = velloran::op;
namespace pt = boost::property_tree;

// upper must be given in capitals and without the dot. A path without an extension fails before
// substr(1) is reached.
bool HasExtension(const std::string& path, std::string_view upper) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return !ext.empty() && velloran::text::ToUpperAscii(ext.substr(1)) == upper;
}

// The property tree keeps attributes and comments as children beside the real elements. Without
// this test the loops in ParseLimitLineXml would turn a comment into a limit line and a line's
// attributes into a point.
bool IsMarkup(const std::string& name) {
    return name == "<xmlattr>" || name == "<xmlcomment>" || name == "<xmltext>";
}

// A limit-line file nests three deep (LimitTest, Vudo, Point). The XML parser recurses once
// per element, so a hand-made file nested tens of thousands deep would overflow the stack:
// the depth is measured without recursion first and such a file refused.
constexpr int kMaxElementDepth = 64;

// The deepest element nesting of `xml`, counted up to `limit + 1`. Comments, CDATA sections,
// declarations and processing instructions nest nothing; a '>' inside a quoted attribute
// value ends no tag.
int ElementDepth(std::string_view xml, int limit) {
    // For <a><b/><c></c></a>, a raises the depth to 1, b leaves it there, c raises it to 2 and the
    // end tags bring it back to 0; the result is 2.
    int depth = 0;
    int deepest = 0;
    std::size_t at = 0;
    // An unterminated construct moves at to the end of the text, so the scan stops there.
    auto skipPast = [&](std::string_view end) {
        const std::size_t found = xml.find(end, at);
        at = found == std::string_view::npos ? xml.size() : found + end.size();
    };
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(at);
        // Comments and CDATA must be tested before the general "<!" case, which would stop at the
        // first '>' and count tags written inside them.
        if (rest.substr(0, 4) == "<!--") {
            skipPast("-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            skipPast("]]>");
        } else if (rest.substr(0, 2) == "<?") {
            skipPast("?>");
        } else if (rest.substr(0, 2) == "<!") {
            skipPast(">");
        } else if (rest.substr(0, 2) == "</") {
            skipPast(">");
            // Stray end tags must not push the depth below zero, or they would hide the same
            // number of levels opened later.
            if (depth > 0)
                --depth;
        } else {
            // quote holds the quote character that opened the current attribute value, or 0
            // outside one; the other kind of quote inside the value does not close it.
            char quote = 0;
            std::size_t end = at + 1;
            for (; end < xml.size(); ++end) {
                const char c = xml[end];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // A slash right before the '>' marks an element that opens no level. A tag cut off by
            // the end of the text counts as opened.
            const bool empty = end < xml.size() && xml[end - 1] == '/';
            at = end < xml.size() ? end + 1 : xml.size();
            if (!empty && ++depth > deepest) {
                deepest = depth;
                // One level past the limit settles the answer, so the rest of the text is not
                // scanned.
                if (deepest > limit)
                    return deepest;
            }
        }
    }
    return deepest;
}

} // namespace

std::string FormatLimitLineXml(const std::vector<LimitLineRecord>& lines) {
    pt::ptree root;
    // add_child appends even when the name exists already, which the repeated "Vudo" and "Point"
    // elements need. A line without points still gets its element.
    pt::ptree& test = root.add_child("LimitTest", pt::ptree());
    for (const LimitLineRecord& line : lines) {
        pt::ptree node;
        node.put("<xmlattr>.Type", line.type);
        node.put("<xmlattr>.Format", line.format);
        for (const LimitPointRecord& p : line.points) {
            pt::ptree point;
            point.put("<xmlattr>.Stimulus", p.stimulus);
            point.put("<xmlattr>.Response", p.response);
            point.put("<xmlattr>.Connect", p.connect);
            node.add_child("Point", point);
        }
        test.add_child("Vudo", node);
    }
    std::ostringstream out;
    out.imbue(std::locale::classic());
    pt::write_xml(out, root, pt::xml_writer_make_settings<std::string>('\t', 1, "utf-8"));
    return out.str();
}

LimitLineRead ParseLimitLineXml(std::string_view xml) {
    LimitLineRead read;
    if (ElementDepth(xml, kMaxElementDepth) > kMaxElementDepth) {
        read.error = "The file's elements are nested more than " +
                     std::to_string(kMaxElementDepth) + " deep; it is no limit-line file.";
        return read;
    }
    try {
        std::istringstream in{std::string(xml)};
        in.imbue(std::locale::classic());
        pt::ptree root;
        pt::read_xml(in, root);
        // get_child throws ptree_bad_path when the element is missing, which the first handler
        // below turns into its own message.
        const pt::ptree& test = root.get_child("LimitTest");
        for (const auto& [name, node] : test) {
            // Children are not checked by name: whatever is not markup is read as a line here, and
            // as a point in the inner loop.
            if (IsMarkup(name))
                continue;
            LimitLineRecord line;
            line.type = node.get<std::string>("<xmlattr>.Type", "MAX");
            // A missing attribute and one that does not convert both give the default:
            // Format="abc" becomes -1.
            line.format = node.get_optional<int>("<xmlattr>.Format").value_or(-1);
            for (const auto& [pointName, point] : node) {
                if (IsMarkup(pointName))
                    continue;
                LimitPointRecord p;
                p.stimulus = point.get_optional<double>("<xmlattr>.Stimulus").value_or(0.0);
                p.response = point.get_optional<double>("<xmlattr>.Response").value_or(0.0);
                p.connect = point.get_optional<bool>("<xmlattr>.Connect").value_or(false);
                line.points.push_back(p);
            }
            read.lines.push_back(std::move(line));
        }
    } catch (const pt::ptree_bad_path&) {
        // Lines read before the failure are dropped, so an error never comes with part of a file.
        // This handler must stand before the general one, which would catch the same exception.
        read.lines.clear();
        read.error = "The file holds no \"LimitTest\" element.";
    } catch (const std::exception& e) {
        read.lines.clear();
        read.error = e.what();
    }
    return read;
}

std::string LimitLineSavePath(const std::string& chosen) {
    // Only the last extension counts: "limits.XML" stays as it is, "limits.v2" becomes
    // "limits.v2.xml".
    return HasExtension(chosen, "XML") ? chosen : chosen + ".xml";
}

bool SaveLimitLineFile(const std::string& chosen, const std::vector<LimitLineRecord>& lines) {
    const std::string path = LimitLineSavePath(chosen);
    const velloran::file::WriteResult written =
        velloran::file::writeFileAtomically(path, FormatLimitLineXml(lines));
    if (written.ok() || written.replaced)
        return true;
    // The message names the path with the extension added, which can differ from the one chosen.
    op::Current().MessageBox("The limit lines could not be saved to " + path + ".\n\n" +
                                 written.what,
                             "Save As", op::kOk | op::kIconExclamation);
    return false;
}

std::optional<std::vector<LimitLineRecord>> LoadLimitLineFile(const std::string& path) {
    if (!HasExtension(path, "XML"))
        return std::nullopt;
    LimitLineRead read;
    try {
        read = ParseLimitLineXml(velloran::text::ReadFileBytes(path, kMaxDataFileBytes));
    } catch (const std::exception& e) {
        // Failures to read the bytes join the parser's errors in read.error, so one message below
        // serves both.
        read.error = e.what();
    }
    if (!read.error.empty()) {
        op::Current().MessageBox("The limit lines of " + path + " could not be read.\n\n" +
                                     read.error,
                                 "Open", op::kOk | op::kIconExclamation);
        return std::nullopt;
    }
    // An empty "LimitTest" element gives an empty list, which is a successful load and differs
    // from nullopt.
    return read.lines;
}

std::optional<std::vector<LimitLineRecord>> ImportLimitLinesFromPrn(const std::string& path) {
    if (!HasExtension(path, "PRN"))
        return std::nullopt;
    PrnContents prn;
    try {
        prn = ParsePrn(velloran::text::ReadFileBytes(path, kMaxDataFileBytes));
    } catch (const std::exception& e) {
        op::Current().MessageBox(e.what(), "Reading data file", op::kOk | op::kIconExclamation);
        return std::nullopt;
    }
    if (!prn.hasColumnLine) {
        op::Current().MessageBox("Improper file type.", "Reading data file", op::kOkCancel);
        return std::nullopt;
    }
    std::vector<LimitLineRecord> lines(4);
    // The order must match that of values in the loop below, as index k pairs them: 1 and 2 are
    // the real and imaginary permittivity, 5 and 6 the same of the permeability.
    const int formats[4] = {1, 2, 5, 6};
    for (int k = 0; k < 4; ++k)
        lines[static_cast<std::size_t>(k)].format = formats[k];
    // Each row adds one point to each of the four lines. A row at 1e9 with permittivity 4 and 0.1
    // and permeability 1 and 0 gives responses 4, 0.1, 1 and 0, all at stimulus 1e9. Without rows
    // the four lines come back with no points.
    for (int i = 0; i < prn.frequencies.GetSize(); ++i) {
        const double f = prn.frequencies[i];
        const double values[4] = {prn.permittivity[i].re, prn.permittivity[i].im,
                                  prn.permeability[i].re, prn.permeability[i].im};
        for (int k = 0; k < 4; ++k)
            lines[static_cast<std::size_t>(k)].points.push_back({f, values[k], true});
    }
    return lines;
}

} // namespace datafiles
