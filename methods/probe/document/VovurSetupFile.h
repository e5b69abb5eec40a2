#pragma once
// The probe application's setup file ".prb" (older probe files ".tst" read the same way) and
// its default setup "probe.dft": the same archive, bare in the default setup, as the
// "Contents" stream of a compound file in a .prb. The header's text chooses the reader of the
// channels: the channel-manager record, the older channel list, or one of the three
// single-channel layouts by byte-wise ordering of the whole header text.

#include "app/setupfile/SetupEnvelope.h"
#include "methods/probe/channel/Probe.h"

#include <exception>
#include <string>
#include <string_view>

class CArchive;
class CVovurDoc;

namespace vovur::setup {

inline constexpr std::size_t kHeaderBlock = 200;
inline constexpr std::string_view kFileTag = "QRVPravoE";
inline constexpr double kProgramVersion = 7.0105;
inline constexpr double kChannelRecordVersion = 7.0105; // the channel-manager record
inline constexpr double kViewSectionVersion = 7.0104;   // the chart section
inline constexpr double kStdFilesVersion = 6.0213;      // channels with their table files
inline constexpr const char* kFrameworkCaption = "Vovur";
inline constexpr const char* kReadingCaption = setupfile::kReadingCaption;
inline constexpr const char* kNewerMessage = setupfile::kNewerMessage;
inline constexpr const char* kNotSetupMessage = setupfile::kNotSetupMessage;

// The decimal number after the tag from the header's tenth character on; 0 without the tag.
double FileVersionOf(std::string_view header);
// True for headers holding "QRVPravoE06" or "QRVPravoE07": the files with a channel list.
bool HoldsChannelList(std::string_view header);

// The archive of document.
void Write(CVovurDoc& document, CArchive& ar);
std::string SaveBytes(CVovurDoc& document);
// Reads a setup file's bytes (compound or bare) into document. Throws CArchiveException on a
// file it cannot read (badIndex: refused by its header, already told; badSchema with no name:
// the operator cancelled); the document is then unchanged.
void LoadBytes(CVovurDoc& document, std::string_view bytes);
// Save and Save As: the compound file replaces path whole; a failure is told and false.
bool SaveFile(CVovurDoc& document, const std::string& path);
// What the operator is told about an error that ended Open.
void ReportLoadError(const CVovurDoc& document, std::exception_ptr error);

} // namespace vovur::setup
