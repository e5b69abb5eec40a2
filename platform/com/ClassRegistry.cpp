#include "platform/com/ClassRegistry.h"

#include "platform/com/ClassStores.h"

#include <filesystem>
#include <map>

namespace velloran::com {

using registry::Hive;
using registry::Status;
using registry::Store;
using registry::Value;

namespace {

std::string join(std::string_view a, std::string_view b) {
    return std::string(a) + "\\" + std::string(b);
}

std::string categoryKey(const CATID& catid) {
    return join(join(kClassesKey, "Component Categories"), toString(catid));
}

Status setDefault(Hive& h, const std::string& key, const std::string& text) {
    return h.set(key, "", Value::ofString(text));
}

HRESULT readError(Status s) {
    return s == Status::KeyMissing || s == Status::ValueMissing || s == Status::WrongType
               ? REGDB_E_CLASSNOTREG
               : REGDB_E_READREGDB;
}

bool validProgId(std::string_view progId) {
    return !progId.empty() && progId.find('\\') == std::string_view::npos && progId.front() != '{';
}

} // namespace

std::string classKey(const CLSID& clsid) {
    return join(join(kClassesKey, "CLSID"), toString(clsid));
}

HRESULT registerClass(const Store& store, const ClassInfo& info, std::string_view libraryPath) {
    if (libraryPath.empty())
        return E_INVALIDARG;
    if ((!info.progId.empty() && !validProgId(info.progId)) ||
        (!info.versionIndependentProgId.empty() && !validProgId(info.versionIndependentProgId)))
        return E_INVALIDARG;
    const std::string clsidText = toString(info.clsid);
    const std::string key = classKey(info.clsid);
    Status s = store.update([&](Hive& h) {
        Status r = Status::Ok;
        auto step = [&](Status x) {
            if (r == Status::Ok)
                r = x;
        };
        for (const auto& cat : info.categories)
            step(h.set(categoryKey(cat.catid), "409", Value::ofString(cat.description)));
        if (!info.progId.empty()) {
            step(setDefault(h, join(kClassesKey, info.progId), info.progIdDescription));
            step(setDefault(h, join(join(kClassesKey, info.progId), "CLSID"), clsidText));
        }
        if (!info.versionIndependentProgId.empty()) {
            const std::string vi = join(kClassesKey, info.versionIndependentProgId);
            step(setDefault(h, vi, info.versionIndependentDescription));
            step(setDefault(h, join(vi, "CLSID"), clsidText));
            if (!info.progId.empty())
                step(setDefault(h, join(vi, "CurVer"), info.progId));
        }
        step(setDefault(h, key, info.description));
        if (!info.progId.empty())
            step(setDefault(h, join(key, "ProgID"), info.progId));
        if (!info.versionIndependentProgId.empty())
            step(setDefault(h, join(key, "VersionIndependentProgID"),
                            info.versionIndependentProgId));
        step(h.createKey(join(key, "Programmable")));
        for (const auto& cat : info.categories)
            step(h.createKey(join(join(key, "Implemented Categories"), toString(cat.catid))));
        const std::string server = join(key, "InprocServer32");
        step(setDefault(h, server, std::string(libraryPath)));
        step(h.set(server, "ThreadingModel", Value::ofString(info.threadingModel)));
        if (info.typeLib)
            step(setDefault(h, join(key, "TypeLib"), toString(*info.typeLib)));
        return r;
    });
    if (s == Status::InvalidArgument)
        return E_INVALIDARG;
    return s == Status::Ok ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT unregisterClass(const Store& store, const ClassInfo& info) {
    const std::string clsidText = toString(info.clsid);
    Status s = store.update([&](Hive& h) {
        h.removeKey(classKey(info.clsid));
        for (const std::string* progId : {&info.progId, &info.versionIndependentProgId}) {
            if (!validProgId(*progId))
                continue;
            // Only a ProgID that still names this class goes; another module may own it now.
            Value v;
            if (h.get(join(join(kClassesKey, *progId), "CLSID"), "", v) == Status::Ok &&
                v.type == registry::ValueType::String && v.text == clsidText)
                h.removeKey(join(kClassesKey, *progId));
        }
        return Status::Ok;
    });
    return s == Status::Ok ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT inprocServerPath(const Store& store, const CLSID& clsid, std::string& path) {
    const std::string key = join(classKey(clsid), "InprocServer32");
    std::string text;
    Status s = store.getString(key, "", text);
    if (s == Status::Ok && !text.empty()) {
        path = std::move(text);
        return S_OK;
    }
    for (const Store& machine : machineClassStores()) {
        std::string found;
        if (machine.getString(key, "", found) != Status::Ok || found.empty())
            continue;
        const std::filesystem::path library(found);
        path = library.is_relative()
                   ? (machine.path().parent_path() / library).lexically_normal().string()
                   : found;
        return S_OK;
    }
    return s == Status::Ok ? REGDB_E_CLASSNOTREG : readError(s);
}

HRESULT clsidFromProgId(const Store& store, std::string_view progId, CLSID& clsid) {
    if (!validProgId(progId))
        return CO_E_CLASSSTRING;
    const std::string key = join(join(kClassesKey, progId), "CLSID");
    std::string text;
    Status s = store.getString(key, "", text);
    if (s == Status::Ok) {
        auto g = parseGuid(text);
        if (!g)
            return CO_E_CLASSSTRING;
        clsid = *g;
        return S_OK;
    }
    for (const Store& machine : machineClassStores()) {
        std::string found;
        if (machine.getString(key, "", found) != Status::Ok)
            continue;
        auto g = parseGuid(found);
        if (!g)
            return CO_E_CLASSSTRING;
        clsid = *g;
        return S_OK;
    }
    if (s == Status::Corrupt || s == Status::IoError)
        return REGDB_E_READREGDB;
    return CO_E_CLASSSTRING;
}

HRESULT clsidFromString(const Store& store, std::string_view text, CLSID& clsid) {
    if (!text.empty() && text.front() == '{') {
        auto g = parseGuid(text);
        if (!g)
            return CO_E_CLASSSTRING;
        clsid = *g;
        return S_OK;
    }
    return clsidFromProgId(store, text, clsid);
}

std::vector<CLSID> classesInCategory(const Store& store, const CATID& catid) {
    // The user's classes and the machine's, each once, in the order of their CLSID text.
    std::map<std::string, CLSID> found;
    std::vector<Store> stores{store};
    for (const Store& machine : machineClassStores())
        stores.push_back(machine);
    const std::string catText = toString(catid);
    for (const Store& each : stores) {
        Hive hive;
        if (each.read(hive) != Status::Ok)
            continue;
        std::vector<std::string> clsids;
        hive.subkeys(join(kClassesKey, "CLSID"), clsids);
        for (const auto& text : clsids) {
            auto g = parseGuid(text);
            if (g && hive.keyExists(join(join(classKey(*g), "Implemented Categories"), catText)))
                found.emplace(registry::foldCase(toString(*g)), *g);
        }
    }
    std::vector<CLSID> out;
    for (const auto& [text, clsid] : found)
        out.push_back(clsid);
    return out;
}

namespace {

// A key's default text from the user's store, else from the first machine store holding it.
std::string defaultText(const Store& store, const std::string& key, std::string_view name) {
    std::string text;
    if (store.getString(key, name, text) == Status::Ok)
        return text;
    for (const Store& machine : machineClassStores()) {
        if (machine.getString(key, name, text) == Status::Ok)
            return text;
    }
    return {};
}

} // namespace

std::string categoryDescription(const Store& store, const CATID& catid) {
    return defaultText(store, categoryKey(catid), "409");
}

std::string classDescription(const Store& store, const CLSID& clsid) {
    return defaultText(store, classKey(clsid), "");
}

} // namespace velloran::com
