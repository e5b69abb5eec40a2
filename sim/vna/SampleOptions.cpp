#include "sim/vna/SampleOptions.h"

#include "sim/vna/OptionValue.h"

#include <stdexcept>

namespace velloran::sim {

bool applySampleOption(AnalyzerConfig& config, const std::string& option,
                       const std::string& value) {
    SampleDispersion& slab = config.dispersion;
    if (option == "--epsilon-debye")
        slab.epsilon = dispersionOf(option, "debye", value);
    else if (option == "--epsilon-lorentz")
        slab.epsilon = dispersionOf(option, "lorentz", value);
    else if (option == "--mu-debye")
        slab.mu = dispersionOf(option, "debye", value);
    else if (option == "--mu-lorentz")
        slab.mu = dispersionOf(option, "lorentz", value);
    else if (option == "--max-frequency")
        config.headMaxFrequency = OptionNumber(option, value);
    else
        return false;
    return true;
}

void finishSample(AnalyzerConfig& config) {
    const double top = config.headMaxFrequency;
    if (top == 0.0)
        return;
    if (!(top > config.minFrequency && top <= kHighestFrequency))
        throw std::invalid_argument("--max-frequency: above the analyzer's lowest frequency, "
                                    "at most 110e9 Hz");
    config.maxFrequency = top;
}

std::string sampleHelp() {
    return "  --epsilon-debye ES,EINF,TAU   --mu-debye US,UINF,TAU\n"
           "  --epsilon-lorentz ES,EINF,F0,WIDTH   --mu-lorentz US,UINF,F0,WIDTH\n"
           "      a dispersive sample (the bare slab, the line holder's and the free-space\n"
           "      fixture's) in place of the constant --epsilon or --mu, whichever comes last:\n"
           "      Debye x(f) = XINF + (XS - XINF) / (1 + j 2 pi f TAU), TAU in s; Lorentz\n"
           "      x(f) = XINF + (XS - XINF) F0^2 / (F0^2 - f^2 + j f WIDTH), F0 and WIDTH in Hz\n"
           "      (losses come out negative, as in --epsilon)\n"
           "  --max-frequency HZ   the analyzer sweeps up to HZ, whatever the fixture, as a\n"
           "      frequency-extension head lets it: at most 110e9 (a W-band head)\n"
           "  Control lines of the sample:\n"
           "      sample epsilon RE,IM | sample epsilon debye ES,EINF,TAU\n"
           "      sample epsilon lorentz ES,EINF,F0,WIDTH\n"
           "      sample mu RE,IM | sample mu debye US,UINF,TAU | sample mu lorentz ...\n";
}

} // namespace velloran::sim
