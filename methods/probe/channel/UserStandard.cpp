/*
 * Reads a standard's table file into frequencies and complex permittivities. LoadTable settles
 * first whether a read is due at all, then opens the file, checks its heading and gathers the rows
 * in local lists. The object takes these over only once the whole file has passed, so every
 * refusal tells the operator and leaves the earlier table in place.
 */
#include "methods/probe/channel/UserStandard.h"

#include "platform/file/RegularFile.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"
#include "platform/text/TextFile.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace op = velloran::op;

namespace {

constexpr std::size_t kLineLength = 1000;
constexpr const char* kCaption = "User defined standard";

bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t\r\f\v") == std::string::npos;
}

void Tell(const std::string& text) {
    op::Current().MessageBox(text, kCaption, op::kOk | op::kIconExclamation);
}

} // namespace

bool CUserStandard::LoadTable(const std::string& path, bool defer) {
    if (path.empty() && (m_tableFreqs.GetSize() > 0 || defer))
        return true;
    if (!path.empty() && defer) {
        SetFileDeferred(path);
        return true;
    }
    // Kept local because m_strFile may change only when the read succeeds.
    const std::string file = path.empty() ? m_strFile : path;
    // A named pipe would hold the open for ever, and a folder holds no table.
    std::string why;
    bool missing = false;
    std::ifstream in;
    if (!file.empty() && velloran::file::isRegularFile(file, why, missing))
        in.open(file, std::ios::binary);
    if (!in.is_open() || !in) {
        Tell(velloran::text::Sprintf("The file '%s' could not be opened.", file.c_str()));
        return false;
    }
    std::string line;
    velloran::text::ReadBoundedLine(in, line, kLineLength);
    if (line.find("e'") == std::string::npos) {
        Tell(velloran::text::Sprintf("Improper file type. File: '%s'", file.c_str()));
        return false;
    }
    // Every row must give its three numbers: a row passed over or a NaN would go into the
    // calibration as a standard that no material is.
    CFreqList freqs;
    CData values;
    int number = 1;
    while (velloran::text::ReadBoundedLine(in, line, kLineLength)) {
        ++number;
        if (Blank(line))
            continue;
        float f = 0, e1 = 0, e2 = 0;
        // sscanf also accepts "nan" and "inf" as numbers, hence the separate finite test; three
        // then picks which message fits.
        const bool three = std::sscanf(line.c_str(), "%f %f %f", &f, &e1, &e2) == 3;
        if (!three || !std::isfinite(f) || !std::isfinite(e1) || !std::isfinite(e2)) {
            Tell(velloran::text::Sprintf(
                three ? "The file '%s' is damaged at line %d: a value is not a finite number."
                      : "The file '%s' is damaged at line %d: a row holds three numbers, "
                        "frequency, e' and e''.",
                file.c_str(), number));
            return false;
        }
        freqs.Add(f);
        // A row "1e9 78 4" is stored as 78 - j4.
        values.Add(CComplex(e1, -static_cast<double>(e2)));
    }
    // A read error ends the loop just as the end of the file does; without this test a table cut
    // short would be accepted.
    if (in.bad()) {
        Tell(velloran::text::Sprintf("The file '%s' could not be opened.", file.c_str()));
        return false;
    }
    if (freqs.GetSize() == 0) {
        Tell(velloran::text::Sprintf(
            "The file '%s' holds no rows of frequency, e' and e'' (it ends at line %d).",
            file.c_str(), number));
        return false;
    }
    m_tableFreqs = std::move(freqs);
    m_tableValues = std::move(values);
    m_strFile = file;
    m_bReadPending = false;
    return true;
}
