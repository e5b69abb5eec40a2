#pragma once
// The setup archive's 200-byte version header: the file-type tag and the file version that
// selects the readers of older files.

#include <string_view>

namespace setupfile {

inline constexpr std::size_t kHeaderBlock = 200; // version header and identification
inline constexpr std::string_view kFileTag = "QRVLumexE";
inline constexpr double kViewSectionVersion = 7.0104; // first version with a view section

// The file version of a header text: when it holds the tag anywhere, the decimal number at
// the start of the text from its tenth character on (leading white space skipped, 0 when
// none); otherwise 0. Independent of the process locale.
double FileVersionOf(std::string_view header);
bool HasFileTag(std::string_view header);
// The number behind the tag of the program's own version text ("QRVLumexE7.0106": 7.0106).
double ProgramVersionOf(std::string_view versionText);

} // namespace setupfile
