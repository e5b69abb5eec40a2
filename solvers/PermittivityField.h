#pragma once

#include <string>

// The refusal of a relative permittivity below 1, which no material has, for the record that
// holds it. A value written without a decimal point reads with six implied decimals ("5" is
// 0.000005), the likeliest way to such a value: the message then says so.
std::string belowOne(double value, int record, const char* what);
