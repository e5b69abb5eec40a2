#pragma once
// The words of an operator's control line, and ASCII-only lower case for matching them (the
// locale must not change what a line means).

#include <sstream>
#include <string>
#include <vector>

namespace velloran::sim {

inline std::string lowerAscii(std::string word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return word;
}

inline std::vector<std::string> controlWords(const std::string& text) {
    std::istringstream in{text};
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace velloran::sim
