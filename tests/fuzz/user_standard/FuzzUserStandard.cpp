// Feeds arbitrary bytes, as a table file, to the user-defined standard's reader. A refused file
// is told by its name and leaves the standard's table and file name as they were; a table that
// is read holds one finite frequency and permittivity per row.

#include "methods/probe/channel/UserStandard.h"
#include "platform/operator/ScriptedOperator.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Scratch {
    Scratch()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-fuzz-userstd-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "kept.prn") << "Freq e' e''\n1e9 20 2\n2e9 19 2.5\n";
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

std::vector<double> Table(const CUserStandard& s) {
    std::vector<double> out;
    for (int i = 0; i < s.m_tableFreqs.GetSize(); ++i)
        out.push_back(s.m_tableFreqs[i]);
    for (int i = 0; i < s.m_tableValues.GetSize(); ++i) {
        out.push_back(s.m_tableValues[i].re);
        out.push_back(s.m_tableValues[i].im);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CUserStandard standard;
    const std::string kept = (scratch.dir / "kept.prn").string();
    if (!standard.LoadTable(kept, false))
        std::abort();
    const std::vector<double> before = Table(standard);
    const std::string path = (scratch.dir / "table.prn").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!standard.LoadTable(path, false)) {
        if (op.Messages().size() != 1 || op.Messages()[0].text.find(path) == std::string::npos ||
            standard.m_strFile != kept || Table(standard) != before)
            std::abort(); // a refusal not told by the file's name, or one that changed the table
        return 0;
    }
    if (standard.m_strFile != path || standard.m_tableFreqs.GetSize() == 0 ||
        standard.m_tableFreqs.GetSize() != standard.m_tableValues.GetSize())
        std::abort();
    for (double v : Table(standard))
        if (!std::isfinite(v))
            std::abort(); // a NaN or an infinity taken as a standard
    return 0;
}
