#pragma once
// The document's instrument factory for tests: the analyzer object of a module library loaded
// by its path, as the class registry would create it.

#include "app/document/TamrixDoc.h"
#include "instruments/core/IMeas.h"
#include "platform/com/Creation.h"
#include "platform/com/Guid.h"

#include <string>

namespace doctest {

inline InstrumentFactory ModuleFactory(std::string library) {
    return [library = std::move(library)](const std::string& clsid) -> IMeas* {
        const auto guid = velloran::com::parseGuid(clsid);
        void* object = nullptr;
        if (!guid || velloran::com::createInstanceFromLibrary(library, *guid, nullptr, IMeas::iid,
                                                              &object) != velloran::com::S_OK) {
            return nullptr;
        }
        return static_cast<IMeas*>(object);
    };
}

} // namespace doctest
