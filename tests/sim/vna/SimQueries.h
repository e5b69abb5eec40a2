#pragma once
// Questions to vna-sim over a VISA session and its answers read back as numbers.

#include "platform/visa/ResourceManager.h"

#include <complex>
#include <cstddef>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace velloran::testing {

// The reply to a query, without its line end.
inline std::string Ask(visa::Session& s, const std::string& q) {
    EXPECT_EQ(s.writeText(q + "\n"), visa::Status::Success);
    std::string reply;
    EXPECT_EQ(s.readMessage(reply), visa::Status::Success) << q;
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
        reply.pop_back();
    return reply;
}

// A comma-separated list of real and imaginary parts as complex points.
inline std::vector<std::complex<double>> Points(const std::string& reply) {
    std::vector<double> v;
    std::stringstream in(reply);
    for (std::string x; std::getline(in, x, ',');)
        v.push_back(std::stod(x));
    std::vector<std::complex<double>> out;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        out.emplace_back(v[i], v[i + 1]);
    return out;
}

} // namespace velloran::testing
