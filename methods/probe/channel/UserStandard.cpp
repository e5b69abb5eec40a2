#include "methods/probe/channel/UserStandard.h"

#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"

#include <cstdio>
#include <fstream>

namespace op = velloran::op;

namespace {

constexpr std::size_t kLineLength = 1000;

} // namespace

bool CUserStandard::LoadTable(const std::string& path, bool defer) {
    if (path.empty() && (m_tableFreqs.GetSize() > 0 || defer))
        return true;
    if (!path.empty() && defer) {
        SetFileDeferred(path);
        return true;
    }
    const std::string file = path.empty() ? m_strFile : path;
    std::ifstream in(file);
    if (file.empty() || !in) {
        op::Current().MessageBox(
            velloran::text::Sprintf("The file '%s' could not be opened.", file.c_str()),
            "User defined standard", op::kOk | op::kIconExclamation);
        return false;
    }
    std::string line;
    std::getline(in, line);
    if (line.substr(0, kLineLength).find("e'") == std::string::npos) {
        op::Current().MessageBox(velloran::text::Sprintf("Improper file type. File: '%s'",
                                                         file.c_str()),
                                 "User defined standard", op::kOk | op::kIconExclamation);
        return false;
    }
    CFreqList freqs;
    CData values;
    while (std::getline(in, line)) {
        line.resize(std::min(line.size(), kLineLength));
        float f = 0, e1 = 0, e2 = 0;
        if (std::sscanf(line.c_str(), "%f %f %f", &f, &e1, &e2) != 3)
            continue;
        freqs.Add(f);
        values.Add(CComplex(e1, -static_cast<double>(e2)));
    }
    m_tableFreqs = std::move(freqs);
    m_tableValues = std::move(values);
    m_strFile = file;
    m_bReadPending = false;
    return true;
}
