/*
 * Holds the rules of the two save dialogs apart from any window. Open and ClickScope keep the data
 * export's scope and format compatible, while ChoosePath and Accept turn the S-parameter dialog's
 * texts into a path, a format code and comment lines.
 */
#include "app/datafiles/SaveDataOptions.h"
#include "app/datafiles/SaveSnPOptions.h"
#include "platform/text/Strings.h"

#include <filesystem>

namespace datafiles {

const std::vector<std::string>& SaveDataOptions::Units() {
    static const std::vector<std::string> units{"GHz", "MHz", "kHz", "Hz"};
    return units;
}

void SaveDataOptions::Open() {
    unit = "Hz";
    ClickScope(scope);
}

void SaveDataOptions::ClickScope(int newScope) {
    scope = newScope;
    displayedEnabled = scope != kScopeResults;
    // The displayed format cannot stay chosen while the results scope disables it.
    if (!displayedEnabled && format == kDisplayed)
        format = kRealImaginary;
}

const std::vector<std::string>& SaveSnPOptions::Formats() {
    static const std::vector<std::string> formats{"Magnitude (MA)", "Log Mag (DB)",
                                                  "Real&Imaginary (RI)"};
    return formats;
}

const std::vector<std::string>& SaveSnPOptions::Units() {
    return SaveDataOptions::Units();
}

void SaveSnPOptions::ChoosePath(const std::string& chosen) {
    const std::string ext = std::filesystem::path(chosen).extension().string();
    path = velloran::text::ToUpperAscii(ext) == ".S2P" ? chosen : chosen + ".s2p";
}

void SaveSnPOptions::Accept(const std::string& formatText, const std::string& unitText) {
    // The match is case-sensitive: "Log Mag (DB)" has "Ma" but no "MA", so it gives 1. A text with
    // neither mark gives 2.
    format = formatText.find("MA") != std::string::npos   ? 0
             : formatText.find("DB") != std::string::npos ? 1
                                                          : 2;
    unit = unitText;
    commentLines.clear();
    std::size_t start = 0;
    // Blank lines are dropped: "a\r\n\nb" gives "a" and "b". After the last piece start is size +
    // 1, which ends the loop.
    while (start <= comment.size()) {
        std::size_t end = comment.find('\n', start);
        if (end == std::string::npos)
            end = comment.size();
        std::string line = comment.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            commentLines.push_back(line);
        start = end + 1;
    }
}

} // namespace datafiles
