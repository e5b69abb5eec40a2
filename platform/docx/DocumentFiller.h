#pragma once
// Fills a word-processor page document made from a template: named text fields, picture
// places and tables. Fields are "{{name}}" placeholders in the template's text; a table is
// named by its caption. What the template does not name is left alone, and what was never
// filled is taken out when the document is closed.

#include "platform/docx/DocxPackage.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velloran::docx {

class DocumentFiller {
public:
    DocumentFiller();
    ~DocumentFiller();
    DocumentFiller(const DocumentFiller&) = delete;
    DocumentFiller& operator=(const DocumentFiller&) = delete;

    // Each operation answers false with Error() set when it could not do its part.
    bool CreateFromTemplate(const std::filesystem::path& templatePath,
                            const std::filesystem::path& documentPath);
    bool OpenDocument(const std::filesystem::path& documentPath);
    // Lines of text (separated by line feeds) in place of the field.
    bool SetTextField(const std::string& name, const std::string& text);
    // A JPEG picture in place of the field's paragraph.
    bool SetImageField(const std::string& name, const std::vector<std::uint8_t>& jpeg);
    bool BeginTable(const std::string& name);
    // The row's cells are the text split at the separator character.
    bool AddTableRow(const std::string& name, const std::string& row, int separator);
    bool EndTable(const std::string& name);
    // Writes the document back to its path and closes it.
    bool CloseDocument();

    const std::string& Error() const { return error_; }

private:
    struct Open;
    bool Fail(std::string why);

    std::unique_ptr<Open> open_;
    std::string error_;
};

} // namespace velloran::docx
