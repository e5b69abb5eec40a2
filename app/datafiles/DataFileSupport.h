#pragma once
// Small helpers the data-file commands share.

#include <cstddef>
#include <string>
#include <string_view>

class CDataContainer;
class CTamrixDoc;
namespace velloran::ui {
class Profile;
}

namespace datafiles {

// The largest PRN or limit-line file read. A PRN row takes about 60 bytes: this holds over a
// million points, thirty times the analyzer's largest sweep of 32001. A longer file is no data
// file the program wrote, and reading it whole would only exhaust the memory.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{64} << 20;

// The permittivity/permeability container of a channel (data type 8, kind 0), created empty
// when the channel has none.
CDataContainer& ResultsOf(int channel);
// Replaces path with bytes in one step; false after telling the operator why not.
bool WriteWhole(const std::string& path, std::string_view bytes, const std::string& caption);
// Shows the information text unless the operator suppressed it under id earlier; a tick in
// the box suppresses it from then on.
class DataFileDialogs;
void ShowOnce(CTamrixDoc& doc, DataFileDialogs& dialogs, const std::string& id,
              const std::string& text, const std::string& caption);
// The same, remembered in the application profile given.
void ShowOnce(velloran::ui::Profile& profile, DataFileDialogs& dialogs, const std::string& id,
              const std::string& text, const std::string& caption);
// "<what> is not available in this version." for a seam the application has not built.
void ShowUnavailable(const std::string& what);

} // namespace datafiles
