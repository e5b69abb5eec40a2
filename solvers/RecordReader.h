#pragma once

#include <string>
#include <vector>

// The first `count` lines (records) of a solver input file, without their line ends
// (LF or CR LF). Throws SolverError when the file cannot be read or holds fewer records.
std::vector<std::string> readRecords(const std::string& path, std::size_t count);

// Field readers that name the record and its meaning in the error they throw.
int integerRecord(const std::vector<std::string>& records, std::size_t index, const char* what);
double realRecord(const std::vector<std::string>& records, std::size_t index, const char* what);
