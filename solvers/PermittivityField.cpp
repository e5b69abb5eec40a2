#include "solvers/PermittivityField.h"

#include <cmath>
#include <locale>
#include <sstream>

std::string belowOne(double value, int record, const char* what) {
    std::ostringstream message;
    message.imbue(std::locale::classic());
    message << "record " << record << " (" << what << "): " << value << " must be at least 1";
    const double digits = value * 1e6;
    if (digits >= 1.0 && std::fabs(digits - std::round(digits)) < 1e-6 * digits)
        message << " (a value without a decimal point has six implied decimals: write "
                << std::round(digits) << ".0)";
    return message.str();
}
