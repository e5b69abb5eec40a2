/*
 * Turns measured columns into PRN text and reads such text back, both as strings in memory;
 * opening and saving the file is left to the callers. Writing joins the optional header lines, the
 * column line and the formatted rows. Reading cuts the bytes into line pieces and hands them to
 * one visitor, which takes them as header text until a piece holds "e'" and as number rows from
 * then on.
 */
#include "app/datafiles/PrnFile.h"

#include "platform/text/Numbers.h"
#include "platform/text/Printf.h"
#include "platform/text/Strings.h"

namespace datafiles {
namespace {

constexpr std::size_t kLinePiece = 499;
constexpr const char* kPrnEol = "\r\r\n";

bool Contains(std::string_view line, std::string_view word) {
    return line.find(word) != std::string_view::npos;
}

// Trimmed, every double quote removed, then the part after the first colon.
std::string HeaderText(std::string_view line) {
    std::string text;
    for (char c : velloran::text::Trim(line))
        if (c != '"')
            text += c;
    // Only the first colon splits, and a space after it stays: "Label:a:b" gives "a:b", "Title: x"
    // gives " x". Without a colon the text is empty.
    const std::size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

// Splits into lines at LF, dropping the CRs before it; long lines come in pieces.
template <class Visit> void ForEachLine(std::string_view bytes, Visit visit) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // The npos test matters for a last line without LF: npos + 1 wraps to 0 and the loop would
        // start over.
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        std::size_t stop = end;
        while (stop > start && bytes[stop - 1] == '\r')
            --stop;
        std::string_view line = bytes.substr(start, stop - start);
        // The body runs before the test so that an empty line is visited once too. A line of 1000
        // characters arrives as pieces of 499, 499 and 2.
        do {
            if (!visit(line.substr(0, kLinePiece)))
                return;
            line.remove_prefix(std::min(line.size(), kLinePiece));
        } while (!line.empty());
        start = next;
    }
}

bool ReadRow(std::string_view line, double (&values)[5]) {
    std::size_t at = 0;
    for (double& v : values) {
        std::size_t used = 0;
        v = velloran::text::ParseDoublePrefix(line.substr(at), &used);
        // A number that takes no characters ends the row as unusable. Text after the fifth number
        // is ignored.
        if (used == 0)
            return false;
        at += used;
    }
    return true;
}

} // namespace

std::string FormatPrn(const PrnHeader& header, const std::vector<double>& f,
                      const std::vector<double>& eReal, const std::vector<double>& eImag,
                      const std::vector<double>& uReal, const std::vector<double>& uImag) {
    using velloran::text::Sprintf;
    std::string out;
    if (header.title)
        out += "Title:" + *header.title + kPrnEol;
    if (header.subtitle)
        out += "Sub Title:" + *header.subtitle + kPrnEol;
    if (header.label)
        out += "Label:" + *header.label + kPrnEol;
    out += std::string("frequency\te'\te''\tu'\tu''") + kPrnEol;
    // The row count is the shortest of all five columns, so no index below runs past an end: sizes
    // 10, 10, 10, 8 and 10 give 8 rows.
    std::size_t n = f.size();
    for (const std::vector<double>* column : {&eReal, &eImag, &uReal, &uImag})
        n = std::min(n, column->size());
    for (std::size_t i = 0; i < n; ++i)
        out += Sprintf("%15.4f\t%9.4f\t%9.4f\t%9.4f\t%9.4f", f[i], eReal[i], eImag[i], uReal[i],
                       uImag[i]) +
               kPrnEol;
    return out;
}

PrnContents ParsePrn(std::string_view bytes) {
    PrnContents contents;
    ForEachLine(bytes, [&](std::string_view line) {
        if (!contents.hasColumnLine) {
            if (Contains(line, "e'")) {
                contents.hasColumnLine = true;
                return true;
            }
            // "Sub Title:" also contains "Title:", so without the second test a subtitle would
            // replace the title.
            if (Contains(line, "Title:") && !Contains(line, "Sub Title:"))
                contents.header.title = HeaderText(line);
            if (Contains(line, "Comments:") || Contains(line, "Sub Title:"))
                contents.header.subtitle = HeaderText(line);
            if (Contains(line, "Label:"))
                contents.header.label = HeaderText(line);
            return true;
        }
        double v[5];
        // All five numbers are read before any is added, so a short row leaves no partial entry in
        // the three lists.
        if (!ReadRow(line, v)) {
            ++contents.skippedRows;
            return true;
        }
        contents.frequencies.Add(v[0]);
        contents.permittivity.Add(CComplex{v[1], v[2]});
        contents.permeability.Add(CComplex{v[3], v[4]});
        return true;
    });
    return contents;
}

} // namespace datafiles
