#pragma once
// A Touchstone data set: the frequency list (Hz, in the order read; the set itself is that
// list) and the S-parameters by name. The set owns its parameters.

#include "model/data/FreqList.h"
#include "model/touchstone/SParameter.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSnPData : public CFreqList {
public:
    CSnPData() = default;
    CSnPData(const CSnPData&) = delete;
    CSnPData& operator=(const CSnPData&) = delete;

    using CFreqList::Add; // appends a frequency

    // Takes the parameter when it has exactly as many values as the set has frequencies
    // (true); otherwise it stays the caller's (false). A parameter of the same name is
    // replaced.
    bool Add(std::unique_ptr<CSParameter> parameter);
    bool Add(CSParameter* parameter); // takes ownership only on success

    CSParameter* Lookup(const std::string& name) const;
    // Replaces the destination's values by the source's unless both have the same name.
    static void CopyValues(const CSParameter& source, CSParameter& destination);

    // Drops the parameter of that name, if the set holds one.
    void Remove(const std::string& name) { m_parameters.erase(name); }

    const std::map<std::string, std::unique_ptr<CSParameter>>& GetParameters() const {
        return m_parameters;
    }

    // Throws TSParserException ("Unable to read SnP file. Data may be incomplete.") unless
    // the set holds at least one frequency and every named parameter with one value per
    // frequency. Callers state what they need: an import of a two-port, say.
    void Require(std::initializer_list<const char*> names) const;
    // Require for the single-ended matrix S11 .. SNN.
    void RequireSingleEnded(int portCount) const;

    // The reference impedance of every port in ohms, as the file gave them (real, positive);
    // empty when every port is at 50 ohms.
    std::vector<double> references;

    // Replaces this set's frequencies, parameters and references by those of `source`, which
    // is left empty. Readers fill a set of their own and hand it over only once the read succeeded.
    void TakeFrom(CSnPData& source);

private:
    std::map<std::string, std::unique_ptr<CSParameter>> m_parameters;
};
