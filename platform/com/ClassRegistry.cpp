#include "platform/com/ClassRegistry.h"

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
    std::string text;
    Status s = store.getString(join(classKey(clsid), "InprocServer32"), "", text);
    if (s != Status::Ok)
        return readError(s);
    if (text.empty())
        return REGDB_E_CLASSNOTREG;
    path = std::move(text);
    return S_OK;
}

HRESULT clsidFromProgId(const Store& store, std::string_view progId, CLSID& clsid) {
    if (!validProgId(progId))
        return CO_E_CLASSSTRING;
    std::string text;
    Status s = store.getString(join(join(kClassesKey, progId), "CLSID"), "", text);
    if (s == Status::Corrupt || s == Status::IoError)
        return REGDB_E_READREGDB;
    if (s != Status::Ok)
        return CO_E_CLASSSTRING;
    auto g = parseGuid(text);
    if (!g)
        return CO_E_CLASSSTRING;
    clsid = *g;
    return S_OK;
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
    std::vector<CLSID> out;
    Hive hive;
    if (store.read(hive) != Status::Ok)
        return out;
    std::vector<std::string> clsids;
    hive.subkeys(join(kClassesKey, "CLSID"), clsids);
    const std::string catText = toString(catid);
    for (const auto& text : clsids) {
        auto g = parseGuid(text);
        if (!g)
            continue;
        if (hive.keyExists(join(join(classKey(*g), "Implemented Categories"), catText)))
            out.push_back(*g);
    }
    return out;
}

std::string categoryDescription(const Store& store, const CATID& catid) {
    std::string text;
    store.getString(categoryKey(catid), "409", text);
    return text;
}

} // namespace velloran::com
