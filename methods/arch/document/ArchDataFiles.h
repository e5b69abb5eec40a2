#pragma once
// The arch application's data files: the tab-separated ".prn" file of a channel's TE and TM
// reflectivity and its reader, the ".csv" export of the charts' traces by channel and
// frequency list, and the Touchstone export of the normalised reflection coefficients (S21
// and S12 of the TE set and, with both positions, of the TM set; S11 and S22 -9999).
// Every written line ends in CR LF; numbers are written in the "C" locale.

#include <optional>
#include <string>
#include <vector>

class CArch;
class CArchDoc;
class CChartDocument;

namespace archfiles {

// A ".prn" file's title and subtitle lines are written when given.
struct PrnTexts {
    std::optional<std::string> title, subtitle;
};
// The header and one row per point of the channel's result set (none without one). False,
// told to the operator, when the file cannot be written.
bool WritePrn(const CArch& channel, const std::string& path, const PrnTexts& texts);

struct PrnRecord {
    std::string title, subtitle, label; // "" when the file has none
    std::vector<double> frequencies;    // Hz
    std::vector<double> te, tm;         // dB
    std::vector<double> sensitivity;    // 9999 when the file gives none
};
// Reads a ".prn" file; nullopt, told by the file's name, when it is no regular file or a row
// holds a value that is not finite, and after "Improper file type." when it has no header line.
// Rows without all their numbers are passed over.
std::optional<PrnRecord> ReadPrn(const std::string& path);
// "Open Data File...": a new channel, a copy of the active one, with the file's frequencies and
// results, described by its label (the file's name without folder and extension when it has
// none), as one undoable step. The file's title and subtitle replace the chart's when the
// operator ticks them; the note on the new channel can be suppressed. Its number, or 0 when
// nothing was read (a file without points told by its name).
int OpenPrnIntoNewChannel(CArchDoc& document, const std::string& path);

// The ".csv" export of every chart's traces. False, told, when the file cannot be written.
bool WriteCsv(CArchDoc& document, CChartDocument& charts, const std::string& path);

// The active channel has a TE set of normalised coefficients to save.
bool HasSParametersToSave(const CArchDoc& document);
// "Save S-Parameters...": the files written, in order ("_te" and "_tm" inserted before the
// chosen name's last "." when both sets go out); empty after "There is no S-parameters to be
// saved." when the active channel has no TE set. format: 0 MA, 1 DB, 2 RI.
std::vector<std::string> SaveSParameters(CArchDoc& document, const std::string& path,
                                         int format = 2, const std::string& unit = "Hz",
                                         const std::vector<std::string>& comments = {});

} // namespace archfiles
