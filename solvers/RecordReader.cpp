#include "solvers/RecordReader.h"

#include "platform/file/RegularFile.h"
#include "solvers/FixedFormat.h"
#include "solvers/SolverError.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

std::vector<std::string> readRecords(const std::string& path, std::size_t count) {
    // A named pipe that no one writes would hold the program for ever at the open.
    std::string why;
    bool missing = false;
    if (!velloran::file::isRegularFile(path, why, missing) && !missing)
        throw SolverError(why);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SolverError("cannot open \"" + path + "\": " + std::strerror(errno));
    std::vector<std::string> records;
    std::string line;
    while (records.size() < count && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        records.push_back(line);
    }
    if (in.bad())
        throw SolverError("cannot read \"" + path + "\"");
    if (records.size() < count)
        throw SolverError("\"" + path + "\" ends after " + std::to_string(records.size()) +
                          " records; " + std::to_string(count) + " are needed");
    return records;
}

namespace {
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The record from its first character up to the first blank past the field: the value
// a field has cut short, for the message.
std::string valueText(const std::string& record, std::size_t width) {
    const std::size_t first = record.find_first_not_of(' ');
    const std::size_t end = record.find(' ', width);
    return record.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

void requireWithinField(const std::vector<std::string>& records, std::size_t index,
                        const char* what, std::size_t width, bool real) {
    if (runsPastField(records[index], width, real))
        throw SolverError("record " + std::to_string(index + 1) + " (" + what + "): " +
                          quoted(valueText(records[index], width)) + " runs past columns 1-" +
                          std::to_string(width) + ", where its field ends");
}

} // namespace

int integerRecord(const std::vector<std::string>& records, std::size_t index, const char* what) {
    requireWithinField(records, index, what, 4, false);
    const auto value = readIntegerField(records[index]);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        throw SolverError("record " + std::to_string(index + 1) + " (" + what +
                          "): " + quoted(records[index].substr(0, 4)) +
                          " is not an integer in columns 1-4");
    return static_cast<int>(*value);
}

double realRecord(const std::vector<std::string>& records, std::size_t index, const char* what) {
    requireWithinField(records, index, what, 20, true);
    const auto value = readRealField(records[index]);
    if (!value)
        throw SolverError("record " + std::to_string(index + 1) + " (" + what +
                          "): " + quoted(records[index].substr(0, 20)) +
                          " is not a number in columns 1-20");
    return *value;
}
