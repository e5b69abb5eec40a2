#pragma once
// What the Touchstone writer puts in front of the data.

#include <cstdint>
#include <string>
#include <vector>

struct TSFileHeader {
    std::string instrumentId;              // identification of the instrument (UTF-8)
    std::int64_t date = 0;                 // seconds since 1970 UTC, shown in local time
    std::vector<std::string> commentLines; // the operator's comments (UTF-8)
    int dataFormat = 0;                    // 0 MA, 1 DB, anything else RI
    std::string frequencyUnit = "Hz";      // written unchanged; also sets the factor
    int portCount = 0;
    std::vector<int> ports; // analyzer port of each file port; missing ones are numbered 1..N
};
