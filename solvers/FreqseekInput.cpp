#include "solvers/FreqseekInput.h"

#include "solvers/PermittivityField.h"
#include "solvers/RecordReader.h"
#include "solvers/SolverError.h"

#include <locale>
#include <sstream>

FreqseekInput readFreqseekInput(const std::string& path) {
    const std::vector<std::string> r = readRecords(path, 5);
    FreqseekInput in;
    in.NF = integerRecord(r, 0, "number of resonant frequencies");
    in.a = realRecord(r, 1, "cavity radius");
    in.L = realRecord(r, 2, "cavity length");
    in.d = realRecord(r, 3, "sample thickness");
    in.eps = realRecord(r, 4, "sample permittivity");
    return in;
}

namespace {

[[noreturn]] void reject(int record, const char* what, double value, const char* rule) {
    std::ostringstream message;
    message.imbue(std::locale::classic());
    message << "record " << record << " (" << what << "): " << value << " " << rule;
    throw SolverError(message.str());
}

} // namespace

void checkFreqseekInput(const FreqseekInput& in) {
    if (in.NF < 1 || in.NF > 1000)
        reject(1, "number of resonant frequencies", in.NF, "must lie between 1 and 1000");
    if (!(in.a > 0.0))
        reject(2, "cavity radius", in.a, "must be greater than 0");
    if (!(in.L > 0.0))
        reject(3, "cavity length", in.L, "must be greater than 0");
    if (!(in.d >= 0.0))
        reject(4, "sample thickness", in.d, "must not be negative");
    if (!(in.eps >= 1.0))
        throw SolverError(belowOne(in.eps, 5, "sample permittivity"));
    if (!(in.eps <= kMaxFreqseekPermittivity))
        reject(5, "sample permittivity", in.eps, "must lie between 1 and 10000");
}
