#pragma once

#include <string>

// The analyzer ports a data set was measured on, 1-based; -1 when unset. A second port of
// -1 or 0 marks a single port.
class CPortPair {
public:
    int port1 = -1;
    int port2 = -1;

    CPortPair() = default;
    CPortPair(int first, int second) : port1(first), port2(second) {}

    bool operator==(const CPortPair& other) const {
        return port1 == other.port1 && port2 == other.port2;
    }
    bool IsValid() const { return port1 > 0; }
    // "Port %d, %d", "Port %d" for a single port, empty when not valid.
    std::string ToString() const;
};
