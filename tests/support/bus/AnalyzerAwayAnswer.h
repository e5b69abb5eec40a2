#pragma once
// What a bus call that needs the analyzer answers while nothing listens at the stored address:
// the failure with the address and the reason, and no question to an operator nobody is.

#include <gtest/gtest.h>
#include <string>

namespace velloran::testing {

inline void ExpectAnalyzerAwayAnswer(const std::string& answer, const std::string& address,
                                     int port) {
    EXPECT_EQ(answer.rfind("(1, 'The selected instrument could not be initialized.", 0), 0u)
        << answer;
    EXPECT_NE(answer.find("Address: " + address), std::string::npos) << answer;
    EXPECT_NE(answer.find("nothing listens on port " + std::to_string(port)), std::string::npos)
        << answer;
    EXPECT_EQ(answer.find("Connect now?"), std::string::npos) << answer;
}

} // namespace velloran::testing
