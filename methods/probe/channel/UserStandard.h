#pragma once
// One user-defined calibration standard's table: frequencies and permittivities (e' - j e'')
// as read from its table file.

#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <string>

class CUserStandard : public CComplex {
public:
    virtual ~CUserStandard() = default;

    // Points the standard at a table file to be read when the table is first needed.
    void SetFileDeferred(const std::string& path) {
        m_strFile = path;
        m_tableFreqs.RemoveAll();
        m_bReadPending = true;
    }
    // With a path and defer: SetFileDeferred. With a path: reads that file now. Without one:
    // reads m_strFile unless the table holds rows already or defer is set. A file that cannot
    // be opened (or is no regular file), whose first line names no e', that holds a line
    // neither blank nor a row of three finite numbers, or no row at all, is refused with a
    // message to the operator naming it (and the line), table and file name unchanged. Rows
    // are "frequency e' e''" (Hz), e'' stored negated; blank lines are passed over.
    bool LoadTable(const std::string& path, bool defer);

    CFreqList m_tableFreqs;      // Hz, the file's frequency column
    CData m_tableValues;         // one permittivity per row
    std::string m_strFile;       // path of the table file
    bool m_bReadPending = false; // m_strFile names a table not yet read
};
