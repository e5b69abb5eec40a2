#pragma once
// The limit-line files of the limit-line editor: the XML file (root "LimitTest", one "Vudo"
// element per line with "Type" and "Format", one "Point" per point with "Stimulus",
// "Response" and "Connect"), written and read with Boost.PropertyTree, and the import of a
// PRN data file as four upper lines (e', e'', u', u''). The records are plain: the editor
// converts them to and from its own lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datafiles {

struct LimitPointRecord {
    double stimulus = 0.0; // Hz
    double response = 0.0; // in the unit of the line's format
    bool connect = false;
};

struct LimitLineRecord {
    std::string type = "MAX"; // "MAX" or "MIN"
    int format = -1;          // EnumTracePlotFormat code; -1 matches no trace
    std::vector<LimitPointRecord> points;
};

// The file's text: declaration with encoding "utf-8", one tab per nesting level.
std::string FormatLimitLineXml(const std::vector<LimitLineRecord>& lines);

struct LimitLineRead {
    std::vector<LimitLineRecord> lines;
    std::string error; // empty on success
};
// Missing or malformed attributes take their defaults; text that is no XML, or has no
// "LimitTest" element, is an error.
LimitLineRead ParseLimitLineXml(std::string_view xml);

// The name a chosen save path gets: ".xml" appended unless its extension is XML in any case.
std::string LimitLineSavePath(const std::string& chosen);

// "Save": writes the file in one step; false after telling the operator.
bool SaveLimitLineFile(const std::string& chosen, const std::vector<LimitLineRecord>& lines);
// "Load": the lines of an .xml file; nothing for another extension (silently) or for a file
// that cannot be read (after a message naming the file), so the editor keeps its lines.
std::optional<std::vector<LimitLineRecord>> LoadLimitLineFile(const std::string& path);
// "Import": four MAX lines (formats 1, 2, 5, 6) of connected points from a .prn file; rows
// without five numbers are skipped. Nothing for another extension, or after "Improper file
// type." for a file without its column line.
std::optional<std::vector<LimitLineRecord>> ImportLimitLinesFromPrn(const std::string& path);

} // namespace datafiles
