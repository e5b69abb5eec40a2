#include "platform/registry/Store.h"

#include "platform/file/AtomicFile.h"
#include "platform/file/StaleTemporaries.h"
#include "platform/registry/StoreFormat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velloran::registry {
namespace {

thread_local std::string g_lastError;
// The damage kept aside and not yet told, of every thread.
std::mutex g_noticeMutex;
std::string g_setAsideNotice;

Status ioError(const std::filesystem::path& path, const char* what, int err) {
    g_lastError = path.string() + ": " + what + ": " + std::strerror(err);
    return Status::IoError;
}

// Closes a descriptor on every path out of a function.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

Status readText(const std::filesystem::path& path, std::string& text, bool& exists) {
    text.clear();
    exists = false;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return Status::Ok;
        return ioError(path, "cannot open", errno);
    }
    exists = true;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ioError(path, "cannot read", errno);
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return Status::Ok;
}

Status parseText(const std::filesystem::path& path, const std::string& text, Hive& out) {
    std::string why;
    if (parseStore(text, out, why) != Status::Ok) {
        g_lastError = path.string() + ": " + why;
        return Status::Corrupt;
    }
    return Status::Ok;
}

// The last parsed contents of each store file of this process. A read takes the
// file's bytes every time and parses them again only when they differ, so the
// answer is always that of the file as it is now.
struct Parsed {
    std::string text;
    std::shared_ptr<const Hive> hive;
};
std::mutex g_cacheMutex;
std::map<std::string, Parsed>& parsedFiles() {
    static auto* files = new std::map<std::string, Parsed>; // lives as long as the process
    return *files;
}

Status snapshot(const std::filesystem::path& path, std::shared_ptr<const Hive>& out) {
    std::string text;
    bool exists = false;
    if (Status s = readText(path, text, exists); s != Status::Ok)
        return s;
    if (!exists) {
        out = std::make_shared<const Hive>();
        return Status::Ok;
    }
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = parsedFiles().find(path.string());
        if (it != parsedFiles().end() && it->second.text == text) {
            out = it->second.hive;
            return Status::Ok;
        }
    }
    auto hive = std::make_shared<Hive>();
    if (Status s = parseText(path, text, *hive); s != Status::Ok)
        return s;
    std::lock_guard lock(g_cacheMutex);
    parsedFiles()[path.string()] = Parsed{std::move(text), hive};
    out = std::move(hive);
    return Status::Ok;
}

Status replaceFile(const std::filesystem::path& path, const std::string& text) {
    const file::WriteResult r = file::writeFileAtomically(path, text);
    if (r.ok())
        return Status::Ok;
    g_lastError = path.string() + ": " + r.what;
    return Status::IoError;
}

// A free name beside the store for a damaged file kept aside:
// "registry.txt.corrupt-20240131-142501", with "-2", "-3" ... when taken.
std::filesystem::path asideName(const std::filesystem::path& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path base = path;
    base += std::string(".corrupt-") + stamp;
    std::filesystem::path candidate = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
}

} // namespace

Store::Store(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path Store::defaultPath() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : "/";
        }
        base = std::filesystem::path(home) / ".config";
    }
    return base / "Corvane" / "Velloran" / "registry.txt";
}

Store Store::user() {
    return Store(defaultPath());
}

const std::string& Store::lastError() {
    return g_lastError;
}

std::string Store::takeSetAsideNotice() {
    std::lock_guard lock(g_noticeMutex);
    return std::exchange(g_setAsideNotice, std::string());
}

Status Store::read(Hive& out) const {
    std::shared_ptr<const Hive> hive;
    Status s = snapshot(file_, hive);
    out = s == Status::Ok ? *hive : Hive{};
    return s;
}

Status Store::update(const std::function<Status(Hive&)>& change) const {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) {
        g_lastError = file_.parent_path().string() + ": cannot create folder: " + ec.message();
        return Status::IoError;
    }
    std::filesystem::path lockPath = file_;
    lockPath += ".lock";
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock.get() < 0)
        return ioError(lockPath, "cannot open lock file", errno);
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return ioError(lockPath, "cannot lock", errno);
    }
    // The lock is released when the descriptor closes. Every writer renames or removes its
    // temporary before it lets go, so a temporary seen now belongs to a writer that died.
    file::removeStaleTemporaries(file_);

    std::string text;
    bool exists = false;
    if (Status s = readText(file_, text, exists); s != Status::Ok)
        return s;
    Hive before;
    std::string damage; // why the file cannot be read, when it cannot
    if (exists && parseText(file_, text, before) != Status::Ok) {
        // A later version's file may be sound: it is left for that version to read.
        if (isNewerStoreFormat(text))
            return Status::Corrupt;
        damage = g_lastError;
    }
    // On a damaged file the change starts from an empty store; when it fails or alters
    // nothing, the damage is the answer and the file stays as it is.
    Hive after = before;
    if (Status s = change(after); s != Status::Ok)
        return damage.empty() ? s : Status::Corrupt;
    if (after == before)
        return damage.empty() ? Status::Ok : Status::Corrupt;
    if (damage.empty())
        return replaceFile(file_, formatStore(after));

    // The damaged file is kept, byte for byte, before a new store takes its place.
    const std::filesystem::path aside = asideName(file_);
    if (Status s = replaceFile(aside, text); s != Status::Ok)
        return s;
    if (Status s = replaceFile(file_, formatStore(after)); s != Status::Ok)
        return s;
    g_lastError = damage + "; kept as " + aside.filename().string() + ", a new store was started";
    {
        std::lock_guard lock(g_noticeMutex);
        g_setAsideNotice = "The settings store could not be read (" + damage + "). It was kept as " +
                           aside.string() +
                           " and a new store was started: the settings it held are back at "
                           "their defaults.";
    }
    return Status::Ok;
}

bool Store::keyExists(std::string_view key) const {
    std::shared_ptr<const Hive> hive;
    return snapshot(file_, hive) == Status::Ok && hive->keyExists(key);
}

Status Store::getValue(std::string_view key, std::string_view name, Value& out) const {
    std::shared_ptr<const Hive> hive;
    if (Status s = snapshot(file_, hive); s != Status::Ok)
        return s;
    return hive->get(key, name, out);
}

Status Store::getString(std::string_view key, std::string_view name, std::string& out) const {
    Value v;
    if (Status s = getValue(key, name, v); s != Status::Ok)
        return s;
    if (v.type != ValueType::String)
        return Status::WrongType;
    out = std::move(v.text);
    return Status::Ok;
}

Status Store::getDword(std::string_view key, std::string_view name, std::uint32_t& out) const {
    Value v;
    if (Status s = getValue(key, name, v); s != Status::Ok)
        return s;
    if (v.type != ValueType::Dword)
        return Status::WrongType;
    out = v.dword;
    return Status::Ok;
}

Status Store::getBinary(std::string_view key, std::string_view name,
                        std::vector<std::uint8_t>& out) const {
    Value v;
    if (Status s = getValue(key, name, v); s != Status::Ok)
        return s;
    if (v.type != ValueType::Binary)
        return Status::WrongType;
    out = std::move(v.bytes);
    return Status::Ok;
}

Status Store::subkeys(std::string_view key, std::vector<std::string>& out) const {
    std::shared_ptr<const Hive> hive;
    if (Status s = snapshot(file_, hive); s != Status::Ok)
        return s;
    return hive->subkeys(key, out);
}

Status Store::values(std::string_view key, std::vector<Hive::NamedValue>& out) const {
    std::shared_ptr<const Hive> hive;
    if (Status s = snapshot(file_, hive); s != Status::Ok)
        return s;
    return hive->values(key, out);
}

Status Store::createKey(std::string_view key) const {
    return update([&](Hive& h) { return h.createKey(key); });
}

Status Store::setValue(std::string_view key, std::string_view name, Value value) const {
    return update([&](Hive& h) { return h.set(key, name, value); });
}

Status Store::setString(std::string_view key, std::string_view name, std::string_view text) const {
    return setValue(key, name, Value::ofString(std::string(text)));
}

Status Store::setDword(std::string_view key, std::string_view name, std::uint32_t number) const {
    return setValue(key, name, Value::ofDword(number));
}

Status Store::setBinary(std::string_view key, std::string_view name,
                        std::vector<std::uint8_t> bytes) const {
    return setValue(key, name, Value::ofBinary(std::move(bytes)));
}

Status Store::removeValue(std::string_view key, std::string_view name) const {
    return update([&](Hive& h) { return h.removeValue(key, name); });
}

Status Store::removeKey(std::string_view key) const {
    return update([&](Hive& h) { return h.removeKey(key); });
}

std::uint32_t dwordOr(const Store& store, std::string_view key, std::string_view name,
                      std::uint32_t fallback) {
    std::uint32_t value = 0;
    return store.getDword(key, name, value) == Status::Ok ? value : fallback;
}

} // namespace velloran::registry
