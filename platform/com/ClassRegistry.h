#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/registry/Store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where in-process classes are found: keys under Software\Classes of the
// settings store, laid out as the platform's class registry is:
//   CLSID\{clsid}                     = description
//   CLSID\{clsid}\InprocServer32      = library path, ThreadingModel
//   CLSID\{clsid}\ProgID, \VersionIndependentProgID, \TypeLib, \Programmable
//   CLSID\{clsid}\Implemented Categories\{catid}
//   <ProgID>\CLSID = {clsid}         (<version-independent ProgID>\CurVer = ProgID)
//   Component Categories\{catid}      "409" = category name
// The reads look in the given store first and then in the machine stores (ClassStores.h);
// the writes change only the given store.
namespace velloran::com {

inline constexpr std::string_view kClassesKey = "Software\\Classes";

struct CategoryInfo {
    CATID catid;
    std::string description; // "Network analyzer"
};

struct ClassInfo {
    CLSID clsid;
    std::string description; // the CLSID key's default value
    std::string progId;      // "Trekmod.Meas.1"
    std::string progIdDescription;
    std::string versionIndependentProgId; // "Trekmod.Meas"
    std::string versionIndependentDescription;
    std::string threadingModel = "Apartment";
    std::optional<Guid> typeLib;
    std::vector<CategoryInfo> categories;
};

std::string classKey(const CLSID& clsid);

// Writes every entry of the class with `libraryPath` as its in-process server.
HRESULT registerClass(const registry::Store& store, const ClassInfo& info,
                      std::string_view libraryPath);
// Removes the class key and its ProgIDs (when they still name this class); the
// shared category names stay.
HRESULT unregisterClass(const registry::Store& store, const ClassInfo& info);

// REGDB_E_CLASSNOTREG when the class or its in-process server is not registered,
// REGDB_E_READREGDB when the store cannot be read.
HRESULT inprocServerPath(const registry::Store& store, const CLSID& clsid, std::string& path);
// CO_E_CLASSSTRING for an unknown ProgID.
HRESULT clsidFromProgId(const registry::Store& store, std::string_view progId, CLSID& clsid);
// Either a registered ProgID or the braced CLSID text itself.
HRESULT clsidFromString(const registry::Store& store, std::string_view text, CLSID& clsid);

// Classes registered as implementing the category, in the order of their CLSID text.
std::vector<CLSID> classesInCategory(const registry::Store& store, const CATID& catid);
std::string categoryDescription(const registry::Store& store, const CATID& catid);
// The class key's default value; empty when no store has it.
std::string classDescription(const registry::Store& store, const CLSID& clsid);

} // namespace velloran::com
