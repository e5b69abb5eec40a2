#include "platform/file/AtomicWriter.h"

#include "platform/file/RegularFile.h"
#include "platform/file/TemporaryFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velloran::file {
namespace {

// The file a chain of symbolic links ends at: a save through a link replaces the file it names
// and keeps the link, as editors do. A dangling link names the file to be made. A chain that
// still names a link after as many hops as the system follows is a loop: looped is set, and
// nothing may be renamed over the link.
std::filesystem::path throughLinks(std::filesystem::path path, bool& looped) {
    looped = false;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
            return path;
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec)
            return path;
        path = next.is_absolute() ? next : detail::folderOf(path) / next;
    }
    std::error_code ec;
    looped = std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
    return path;
}

} // namespace

AtomicWriter::AtomicWriter(std::filesystem::path target) {
    bool looped = false;
    target_ = throughLinks(target, looped);
    if (looped) {
        failure_.error = ELOOP;
        failure_.what = "cannot follow the symbolic links: they form a loop";
        failure_.cause = target.string() + " is a symbolic link that leads round in a loop";
        target_ = std::move(target);
        return;
    }
    // The permissions the operator gave the old file survive its replacement.
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    // A pipe, a device or a folder is never replaced by a file of the same name.
    if (exists && !S_ISREG(old.st_mode)) {
        failure_.error = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        failure_.what = std::string("cannot replace: it is ") + fileKind(old.st_mode);
        failure_.cause = notAFile(target_, old.st_mode);
        return;
    }
    const bool replacing = exists;
    fd_ = detail::openTemporary(target_, 0666, temp_, failure_);
    if (fd_ < 0)
        return;
    // Narrowed before the first byte, so a named temporary never shows the bytes wider.
    if (!replacing)
        return;
    keptMode_ = old.st_mode & 07777;
    if (::fchmod(fd_, keptMode_) != 0)
        abandon(errno, "cannot keep the file's permissions");
}

std::filesystem::path AtomicWriter::fillName() {
    if (!ok())
        return {};
    // A kept read-only mode would refuse the other writer's open.
    if (keptMode_ != 0 && (keptMode_ & S_IWUSR) == 0 && !widened_) {
        if (::fchmod(fd_, keptMode_ | S_IWUSR) != 0) {
            abandon(errno, "cannot open the temporary file for writing");
            return {};
        }
        widened_ = true;
    }
    if (!temp_.empty())
        return temp_;
    return "/proc/self/fd/" + std::to_string(fd_);
}

AtomicWriter::~AtomicWriter() {
    if (fd_ >= 0)
        abandon(0, {});
}

void AtomicWriter::abandon(int err, const std::string& step) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    if (err != 0) {
        const std::string name = temp_.empty() ? std::string("unnamed") : temp_.filename().string();
        failure_ = detail::failure(err, step + " (temporary file " + name + ")", target_);
    }
    temp_.clear();
}

bool AtomicWriter::write(const void* data, std::size_t size) {
    return writeAt(position_, data, size);
}

bool AtomicWriter::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok())
        return false;
    if (const int err = detail::writeAllAt(fd_, data, size, offset); err != 0) {
        abandon(err, "cannot write");
        return false;
    }
    position_ = offset + size;
    return true;
}

WriteResult AtomicWriter::commit() {
    if (!ok()) {
        if (failure_.ok())
            failure_ =
                detail::failure(EBADF, "cannot replace: the file was already written", target_);
        return failure_;
    }
    if (widened_ && ::fchmod(fd_, keptMode_) != 0) {
        abandon(errno, "cannot keep the file's permissions");
        return failure_;
    }
    if (::fsync(fd_) != 0) {
        abandon(errno, "cannot flush");
        return failure_;
    }
    if (temp_.empty()) {
        int err = 0;
        temp_ = detail::linkUnnamed(fd_, target_, err);
        if (temp_.empty()) {
            abandon(err, "cannot name the temporary file");
            return failure_;
        }
    }
    // close() reports late write errors of some file systems (NFS): that is a failure too.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        abandon(errno, "cannot close");
        return failure_;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        abandon(errno, "cannot replace");
        return failure_;
    }
    temp_.clear();
    const std::filesystem::path folder = detail::folderOf(target_);
    WriteResult result;
    if (const int err = detail::flushFolder(folder); err != 0)
        result = detail::failure(err, "replaced, but cannot flush the folder " + folder.string(),
                                 target_);
    result.replaced = true;
    return result;
}

} // namespace velloran::file
