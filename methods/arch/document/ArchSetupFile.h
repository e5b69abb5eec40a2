#pragma once
// The ".arc" setup file of the arch document and its default "arch.dft": one binary archive of
// seven blocks (version header, analyzer identification, document settings, the four result
// slots, thirteen display-format records, the channels, the chart view). The channel block
// takes the layout of the file's version; the writer always gives the current one.
//
// A load reads every block up to the chart view before it changes the document, and the chart
// view before the rest is taken, so a file that is refused or ends early (in any block, the
// view's data sets included) leaves the document as it was, told by the file's name. A chart
// view that is whole but cannot be read is reset to the default chart, said.

#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

class CArchDoc;
class CArchive;

namespace archfile {

inline constexpr const char* kReadingCaption = "Reading Setup file";
inline constexpr const char* kNotSetupMessage =
    "Improper file type.  This file is not a setup file for this program.";
inline constexpr const char* kNewerMessage =
    "Improper file type.  This file was saved in a newer version and not compatible for this "
    "program.";
inline constexpr std::size_t kHeaderBlock = 200;
inline constexpr double kViewSectionVersion = 7.0104;

// The number that follows the first eight characters of a text, as the C library's atof
// reads it in the "C" locale (0 when none).
double VersionAfterTag(std::string_view text);
// The header's file version: VersionAfterTag when it holds "QRVARCH" anywhere, else 0.
double FileVersionOf(std::string_view header);

void Write(CArchDoc& document, CArchive& ar);
std::string SaveBytes(CArchDoc& document);
// Throws CArchiveException: bad index after a refused header or a file that ends early (told,
// or the default-loaded flag cleared when messages are off), bad schema without a file name when the operator
// cancels at the instrument question, and the errors of the records.
void Load(CArchDoc& document, std::string_view bytes);
void LoadStream(CArchDoc& document, std::istream& in);
// Save and Save As through a temporary file and a rename; a failure is told and keeps the old
// file. False when nothing was written.
bool SaveFile(CArchDoc& document, const std::string& path);
// What the operator is told about an error that ended Open: the setup files' shared messages
// (SetupEnvelope.h) under dera's caption.
void ReportLoadError(const CArchDoc& document, std::exception_ptr error);

} // namespace archfile
