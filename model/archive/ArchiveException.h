#pragma once

#include <stdexcept>
#include <string>

// The error every archive reader and writer raises. Records that refuse a schema number
// name the archive "Tamrix Archive Name", which the document's load report looks for.
class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        genericException = 1, // the underlying stream failed
        readOnly = 2,         // a write to an archive opened for loading
        endOfFile = 3,        // fewer bytes than the record needs
        writeOnly = 4,        // a read from an archive opened for storing
        badIndex = 5,
        badClass = 6,
        badSchema = 7, // a schema number the record does not accept
        badCount = 8,  // a count or length that no object of this kind can hold
    };

    static constexpr const char* kArchiveName = "Tamrix Archive Name";

    explicit CArchiveException(int cause, std::string fileName = kArchiveName,
                               const std::string& detail = {});

    int m_cause;
    std::string m_strFileName;

    int GetCause() const { return m_cause; }
    const std::string& GetFileName() const { return m_strFileName; }

    // Raised by versioned records for a schema number they do not list.
    [[noreturn]] static void ThrowBadSchema(int schema);
};
