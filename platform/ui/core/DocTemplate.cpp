#include "platform/ui/core/DocTemplate.h"

#include <vector>

namespace velloran::ui {

DocTemplate DocTemplate::Parse(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\n') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    fields.resize(7);
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

std::string DocTemplate::DefaultTitle() const {
    return docName.empty() ? std::string("Untitled") : docName;
}

std::string DocTemplate::FileFilter() const {
    std::string filter;
    if (!filterName.empty() && !filterExt.empty()) {
        filter += filterName + "|*" + filterExt + "|";
    }
    return filter + "All Files (*.*)|*.*||";
}

} // namespace velloran::ui
