/*
 * Builds the text and fields of the archive error. The constructor has Describe turn cause, detail
 * and file name into the what() message, then keeps cause and name for callers that branch on
 * them. ThrowBadSchema is a shortcut through the same constructor.
 */
#include "model/archive/ArchiveException.h"

#include <iterator>

namespace {

// Empty parts are left out: cause 7 with detail "schema 9" and name "a.bin" gives "archive error:
// bad schema (schema 9) in a.bin".
std::string Describe(int cause, const std::string& fileName, const std::string& detail) {
    // Indexed by cause, so the order must match the Cause enumerators.
    static const char* const kCauses[] = {"no error",
                                          "stream error",
                                          "write to a loading archive",
                                          "end of file",
                                          "read from a storing archive",
                                          "bad index",
                                          "bad class",
                                          "bad schema",
                                          "bad count"};
    std::string text = "archive error: ";
    text += (cause >= 0 && cause < static_cast<int>(std::size(kCauses))) ? kCauses[cause]
                                                                         : "unknown cause";
    if (!detail.empty())
        text += " (" + detail + ")";
    if (!fileName.empty())
        text += " in " + fileName;
    return text;
}

} // namespace

// The base class is initialised first, so Describe reads fileName before it is moved from.
CArchiveException::CArchiveException(int cause, std::string fileName, const std::string& detail)
    : std::runtime_error(Describe(cause, fileName, detail)), m_cause(cause),
      m_strFileName(std::move(fileName)) {}

void CArchiveException::ThrowBadSchema(int schema) {
    throw CArchiveException(badSchema, kArchiveName, "schema " + std::to_string(schema));
}
