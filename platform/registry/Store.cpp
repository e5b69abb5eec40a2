#include "platform/registry/Store.h"

#include "platform/registry/StoreFormat.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    int release() { return std::exchange(fd_, -1); }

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

Status readFile(const std::filesystem::path& path, Hive& out) {
    out = Hive{};
    std::string text;
    bool exists = false;
    if (Status s = readText(path, text, exists); s != Status::Ok || !exists)
        return s;
    return parseText(path, text, out);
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

Status writeAll(int fd, const std::string& text, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ioError(path, "cannot write", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return Status::Ok;
}

Status replaceFile(const std::filesystem::path& path, const std::string& text) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return ioError(temp, "cannot create", errno);
    Status s = writeAll(fd.get(), text, temp);
    if (s == Status::Ok && ::fsync(fd.get()) != 0)
        s = ioError(temp, "cannot flush", errno);
    int raw = fd.release();
    if (::close(raw) != 0 && s == Status::Ok)
        s = ioError(temp, "cannot close", errno);
    if (s == Status::Ok && ::rename(temp.c_str(), path.c_str()) != 0)
        s = ioError(path, "cannot replace", errno);
    if (s != Status::Ok)
        ::unlink(temp.c_str());
    return s;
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
    // The lock is released when the descriptor closes.
    Hive before;
    if (Status s = readFile(file_, before); s != Status::Ok)
        return s;
    Hive after = before;
    if (Status s = change(after); s != Status::Ok)
        return s;
    if (after == before)
        return Status::Ok;
    return replaceFile(file_, formatStore(after));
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
