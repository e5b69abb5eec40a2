#include "platform/ui/core/FileDialog.h"

#include <cctype>

namespace velloran::ui {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool WildcardMatch(const char* pattern, const char* text) {
    // Iterative match with backtracking to the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        const auto p = static_cast<unsigned char>(*pattern);
        const auto t = static_cast<unsigned char>(*text);
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == '?' || (*pattern && std::tolower(p) == std::tolower(t))) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == '\0';
}

class CancellingChooser : public FileChooser {
public:
    std::optional<std::string> Choose(const FileRequest&) override { return std::nullopt; }
};

CancellingChooser& Fallback() {
    static CancellingChooser chooser;
    return chooser;
}

FileChooser* installed = nullptr;

} // namespace

std::vector<FileFilter> ParseFilter(const std::string& filter) {
    std::vector<FileFilter> result;
    const std::vector<std::string> parts = Split(filter, '|');
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        if (parts[i].empty()) {
            break; // the closing empty pair
        }
        FileFilter entry;
        entry.name = parts[i];
        if (i + 1 < parts.size()) {
            for (const std::string& pattern : Split(parts[i + 1], ';')) {
                const std::string trimmed = Trim(pattern);
                if (!trimmed.empty()) {
                    entry.patterns.push_back(trimmed);
                }
            }
        }
        result.push_back(std::move(entry));
    }
    return result;
}

bool MatchesFilter(const FileFilter& filter, const std::string& fileName) {
    for (const std::string& pattern : filter.patterns) {
        // "*.*" means every file, also one without a dot.
        if (pattern == "*.*" || WildcardMatch(pattern.c_str(), fileName.c_str())) {
            return true;
        }
    }
    return false;
}

std::string WithDefaultExtension(const std::string& path, const std::string& ext) {
    if (ext.empty() || path.empty()) {
        return path;
    }
    const auto slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') != std::string::npos) {
        return path;
    }
    return path + "." + ext;
}

FileChooser& CurrentFileChooser() {
    return installed ? *installed : Fallback();
}

FileChooser* InstallFileChooser(FileChooser* chooser) {
    FileChooser* previous = installed;
    installed = chooser;
    return previous;
}

std::optional<std::string> ScriptedFileChooser::Choose(const FileRequest& request) {
    requests_.push_back(request);
    if (answers_.empty()) {
        return std::nullopt;
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    const int filter = filters_.front();
    filters_.pop_front();
    if (answer && request.chosenFilter != nullptr) {
        *request.chosenFilter = filter;
    }
    return answer;
}

} // namespace velloran::ui
