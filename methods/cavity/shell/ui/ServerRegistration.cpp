/*
 * Writes and removes the registry entries through which automation clients find the program. The
 * ProgID and the class refer to each other, and the class also names the program file. Both
 * functions work on the store they are given and report the outcome as one flag.
 */
#include "methods/cavity/shell/ui/ServerRegistration.h"

#include "methods/cavity/shell/CavityShellIds.h"
#include "platform/com/ClassRegistry.h"

namespace cavity {
namespace {

namespace reg = velloran::registry;

std::string ClassesKey(const std::string& sub) {
    return std::string(velloran::com::kClassesKey) + "\\" + sub;
}

} // namespace

bool RegisterServer(const reg::Store& store, const std::string& programPath) {
    const std::string progId = ClassesKey(kDocumentProgId);
    const std::string clsid = ClassesKey(std::string("CLSID\\") + kDocumentClsid);
    bool ok = true;
    for (const std::string& key : {progId, progId + "\\CLSID", clsid, clsid + "\\LocalServer32",
                                   clsid + "\\ProgID"})
        ok = store.createKey(key) == reg::Status::Ok && ok;
    ok = store.setString(progId, "", kDocumentProgId) == reg::Status::Ok && ok;
    ok = store.setString(progId + "\\CLSID", "", kDocumentClsid) == reg::Status::Ok && ok;
    ok = store.setString(clsid, "", kDocumentProgId) == reg::Status::Ok && ok;
    ok = store.setString(clsid + "\\LocalServer32", "", programPath) == reg::Status::Ok && ok;
    ok = store.setString(clsid + "\\ProgID", "", kDocumentProgId) == reg::Status::Ok && ok;
    return ok;
}

bool UnregisterServer(const reg::Store& store) {
    const std::string progId = ClassesKey(kDocumentProgId);
    std::string named;
    // A ProgID that now names another class belongs to another registration and is left in place.
    if (store.getString(progId + "\\CLSID", "", named) == reg::Status::Ok && named == kDocumentClsid)
        store.removeKey(progId);
    store.removeKey(ClassesKey(std::string("CLSID\\") + kDocumentClsid));
    // Success means the class key is gone, so a program that was not registered also gives true;
    // the ProgID's removal does not count.
    return !store.keyExists(ClassesKey(std::string("CLSID\\") + kDocumentClsid));
}

} // namespace cavity
