/*
 * Keeps a frequency list and its named S-parameters in step. Both Add overloads for parameters
 * refuse one whose value count differs from the frequency count, the Require functions check the
 * same again before the data are used, and TakeFrom moves a filled set into another. Whoever adds
 * frequencies later must size the values of the parameters too.
 */
#include "model/touchstone/SnPData.h"

#include "model/touchstone/TSParserException.h"

#include <algorithm>

bool CSnPData::Add(std::unique_ptr<CSParameter> parameter) {
    if (!parameter || parameter->values.GetSize() != GetSize())
        return false;
    // Read before the move below, which leaves the pointer null.
    std::string name = parameter->GetName();
    m_parameters[name] = std::move(parameter);
    return true;
}

bool CSnPData::Add(CSParameter* parameter) {
    // Tested before the unique_ptr exists; otherwise a refused parameter would be deleted while
    // the caller still owns it.
    if (!parameter || parameter->values.GetSize() != GetSize())
        return false;
    return Add(std::unique_ptr<CSParameter>(parameter));
}

CSParameter* CSnPData::Lookup(const std::string& name) const {
    const auto it = m_parameters.find(name);
    return it == m_parameters.end() ? nullptr : it->second.get();
}

void CSnPData::CopyValues(const CSParameter& source, CSParameter& destination) {
    if (source.GetName() == destination.GetName())
        return;
    destination.values.Copy(source.values);
}

void CSnPData::Require(std::initializer_list<const char*> names) const {
    bool ok = GetSize() > 0;
    for (const char* name : names) {
        const CSParameter* p = ok ? Lookup(name) : nullptr;
        ok = p && p->values.GetSize() == GetSize();
        if (!ok)
            break;
    }
    if (!ok)
        throw TSParserException("Unable to read SnP file. Data may be incomplete.");
}

void CSnPData::RequireSingleEnded(int portCount) const {
    bool ok = GetSize() > 0 && portCount > 0;
    for (int a = 1; ok && a <= portCount; ++a) {
        for (int b = 1; ok && b <= portCount; ++b) {
            const CSParameter* p = Lookup(CSParameter::MakeName(a, b, ""));
            ok = p && p->values.GetSize() == GetSize();
        }
    }
    if (!ok)
        throw TSParserException("Unable to read SnP file. Data may be incomplete.");
}

void CSnPData::TakeFrom(CSnPData& source) {
    // Handing a set to itself would end with the clearing below and lose everything.
    if (&source == this)
        return;
    SetSize(source.GetSize());
    std::copy(source.begin(), source.end(), begin());
    m_parameters = std::move(source.m_parameters);
    // A moved-from map has unspecified content, so it is cleared explicitly.
    source.m_parameters.clear();
    references = std::move(source.references);
    source.references.clear();
    source.SetSize(0);
}
