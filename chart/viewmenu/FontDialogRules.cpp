/*
 * Holds the font dialog's logic as free functions on strings and font records. FaceList and
 * SizeEntries give the list contents, FindEntryBeginning turns a record's face or size text into a
 * row, and SetSizeFromText and RestoreDefaults write back into the records.
 */
#include "chart/viewmenu/FontDialogRules.h"

#include <algorithm>
#include <cctype>

namespace chartmenu {

namespace {
std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

std::vector<std::string> FaceList(const std::vector<std::string>& enumerated) {
    std::vector<std::string> faces;
    for (std::string face : enumerated) {
        // The '@' goes before the duplicate test, so "@Arial", "arial", "Calibri" become "Arial",
        // "Calibri": the first spelling met is kept.
        if (!face.empty() && face.front() == '@')
            face.erase(0, 1);
        if (face.empty())
            continue;
        const bool known = std::any_of(faces.begin(), faces.end(), [&](const std::string& f) {
            return Lower(f) == Lower(face);
        });
        if (!known)
            faces.push_back(face);
    }
    std::stable_sort(faces.begin(), faces.end(), [](const std::string& a, const std::string& b) {
        return Lower(a) < Lower(b);
    });
    return faces;
}

int FindEntryBeginning(const std::vector<std::string>& entries, const std::string& prefix) {
    const std::string p = Lower(prefix);
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (Lower(entries[k]).compare(0, p.size(), p) == 0)
            return static_cast<int>(k);
    return -1;
}

const std::vector<std::string>& SizeEntries() {
    static const std::vector<std::string> sizes{"8",  "9",  "10", "11", "12", "14", "16", "18",
                                                "20", "22", "24", "26", "28", "36", "48", "72"};
    return sizes;
}

std::string SizeTextOf(const ChartFontRecord& record) {
    // Integer division drops tenths: 120 gives "12" and 95 gives "9".
    return std::to_string(record.height / 10);
}

void SetSizeFromText(ChartFontRecord& record, const std::string& text) {
    try {
        record.height = std::stoi(text) * 10;
    } catch (const std::exception&) {
        // Not a number: the record keeps its size.
    }
}

void RestoreDefaults(const FontTable& current, const FontTable& defaults) {
    for (const auto& [name, fallback] : defaults) {
        const auto it = current.find(name);
        // A name missing from the current table, or a null record on either side, is skipped.
        if (it == current.end() || it->second == nullptr || fallback == nullptr)
            continue;
        it->second->faceName = fallback->faceName;
        it->second->height = fallback->height;
    }
}

} // namespace chartmenu
