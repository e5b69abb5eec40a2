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
        m_bReadPending = true;
    }

    CFreqList m_tableFreqs;      // Hz, the file's frequency column
    CData m_tableValues;         // one permittivity per row
    std::string m_strFile;       // path of the table file
    bool m_bReadPending = false; // m_strFile names a table not yet read
};
