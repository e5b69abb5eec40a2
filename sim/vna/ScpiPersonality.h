#pragma once

#include "sim/vna/Personality.h"
#include "sim/vna/ScpiCommand.h"

#include <functional>
#include <string>
#include <vector>

namespace velloran::sim {

// SCPI command language of the handheld analyzers in their network-analyzer mode.
// Unknown headers queue -113 "Undefined header", bad values -224 "Illegal parameter value".
class ScpiPersonality final : public Personality {
public:
    ScpiPersonality();

    std::optional<std::string> handle(std::string_view message, Analyzer& analyzer) override;
    std::uint8_t statusByte(const Analyzer& analyzer) const override;

    struct Context {
        Analyzer& analyzer;
        const ScpiUnit& unit;
        std::vector<std::string> args;
        std::vector<int> suffixes;
        std::vector<std::string>& replies;
    };
    using Handler = std::function<void(Context&)>;

private:
    struct Entry {
        std::string pattern;
        bool query;
        Handler handler;
    };
    void add(std::string pattern, bool query, Handler handler);
    void addCommon();
    void addSense();
    void addCalculate();
    void addCorrection();
    void addOthers();

    std::vector<Entry> table_;
};

} // namespace velloran::sim
