/*
 * Records a program as the local server of a class in the registry store, looks it up again and
 * launches it. StartLocalServer relies on LocalServerPath, which reads the value that
 * RegisterLocalServer wrote under the class's LocalServer32 key. The store is passed in by the
 * caller, and nothing is cached between calls.
 */
#include "platform/automation/LocalServer.h"

#include "platform/com/ClassRegistry.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velloran::automation {

namespace reg = velloran::registry;

namespace {

std::string ClassesKey(std::string_view sub) {
    return std::string(com::kClassesKey) + "\\" + std::string(sub);
}

// Must give the same key as cls + "\\LocalServer32" in RegisterLocalServer, or a registered class
// would not be found.
std::string ServerKey(std::string_view clsid) {
    return ClassesKey("CLSID\\" + std::string(clsid)) + "\\LocalServer32";
}

} // namespace

bool RegisterLocalServer(const reg::Store& store, std::string_view clsid, std::string_view progId,
                         const std::string& programPath) {
    const std::string prog = ClassesKey(progId);
    const std::string cls = ClassesKey("CLSID\\" + std::string(clsid));
    bool ok = true;
    for (const std::string& key :
         {prog, prog + "\\CLSID", cls, cls + "\\LocalServer32", cls + "\\ProgID"}) {
        // The store call stands left of && ok so that it still runs after an earlier failure; a
        // false result can therefore leave some entries written.
        ok = store.createKey(key) == reg::Status::Ok && ok;
    }
    ok = store.setString(prog, "", std::string(progId)) == reg::Status::Ok && ok;
    ok = store.setString(prog + "\\CLSID", "", std::string(clsid)) == reg::Status::Ok && ok;
    ok = store.setString(cls, "", std::string(progId)) == reg::Status::Ok && ok;
    ok = store.setString(cls + "\\LocalServer32", "", programPath) == reg::Status::Ok && ok;
    ok = store.setString(cls + "\\ProgID", "", std::string(progId)) == reg::Status::Ok && ok;
    return ok;
}

com::HRESULT LocalServerPath(const reg::Store& store, std::string_view clsid, std::string& path) {
    path.clear();
    // An empty value counts as no registration, like a failed read.
    if (store.getString(ServerKey(clsid), "", path) != reg::Status::Ok || path.empty()) {
        path.clear();
        return com::REGDB_E_CLASSNOTREG;
    }
    return com::S_OK;
}

com::HRESULT StartLocalServer(const reg::Store& store, std::string_view clsid) {
    std::string path;
    if (const com::HRESULT hr = LocalServerPath(store, clsid, path); com::failed(hr)) {
        return hr;
    }
    QProcess server;
    // The whole stored value is taken as the program, so it must hold a path without arguments.
    server.setProgram(QString::fromStdString(path));
    server.setArguments({QStringLiteral("-Embedding")});
    server.setStandardInputFile(QProcess::nullDevice());
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    // S_OK means the process was launched, not that its object answers on the bus yet.
    return server.startDetached() ? com::S_OK : CO_E_SERVER_EXEC_FAILURE;
}

} // namespace velloran::automation
