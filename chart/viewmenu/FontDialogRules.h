#pragma once
// The rules of the chart "Font" dialog without a window: the face list from the installed
// families, finding a list entry by its beginning, the size entries, and "Default".

#include "chart/view/fonts/FontMgr.h"

#include <map>
#include <string>
#include <vector>

namespace chartmenu {

// Display name ("Title", ...) to the registry's record.
using FontTable = std::map<std::string, ChartFontRecord*>;

// The enumerated face names without the vertical variants' leading '@', each once (compared
// without regard to case), sorted as a sorted list box sorts them.
std::vector<std::string> FaceList(const std::vector<std::string>& enumerated);
// The first entry that begins with prefix, without regard to case; -1 when none.
int FindEntryBeginning(const std::vector<std::string>& entries, const std::string& prefix);
// "8", "9", ..., "72".
const std::vector<std::string>& SizeEntries();
// The size entry of a record: the height's whole points.
std::string SizeTextOf(const ChartFontRecord& record);
// A chosen size entry into the record's height (tenths of a point).
void SetSizeFromText(ChartFontRecord& record, const std::string& text);
// Every current record of a name the default table holds takes the default's face and
// height; the other fields stay.
void RestoreDefaults(const FontTable& current, const FontTable& defaults);

} // namespace chartmenu
