#pragma once

#include <string>

namespace velloran::ui {

// The seven fields of a document-template string, separated by line feeds:
// window title, document name, new-file name, filter name, extension, file type id, type name.
struct DocTemplate {
    std::string windowTitle;
    std::string docName;
    std::string fileNewName;
    std::string filterName;
    std::string filterExt;
    std::string fileTypeId;
    std::string fileTypeName;

    static DocTemplate Parse(const std::string& text);

    // The title a new document gets: the document name, or "Untitled" when it is empty.
    std::string DefaultTitle() const;
    // The open/save filter: "<filter name>|*<ext>|All Files (*.*)|*.*||", or only the
    // "All Files" pair when the template names no type.
    std::string FileFilter() const;
};

} // namespace velloran::ui
